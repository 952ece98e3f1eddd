import { ChangeSet, Text } from "@codemirror/state";
import { describe, expect, test } from "vitest";
import { highlightCode, type Token } from "./highlighter";
import { LineHighlighter, PIECE_LINES } from "./line_highlighter";

/** Real code: a few grammars of highlight.js. */
const grammars = import.meta.glob(
  ["/node_modules/highlight.js/lib/languages/{javascript,python,xml,cpp,markdown}.js"],
  { query: "?raw", import: "default", eager: true },
) as Record<string, string>;
const javascript = Object.keys(grammars)
  .sort()
  .map((path) => grammars[path])
  .join("\n");

const lines = (count: number, line: (i: number) => string) => Array.from({ length: count }, (_, i) => line(i)).join("\n");
/** Constructs that span many lines, across the places where pieces are cut. */
const python = lines(400, (i) => (i % 90 === 50 ? 'doc = """start' : i % 90 === 60 + (i % 7) ? 'end"""' : `value_${i} = call(${i}, "text")  # note`));
const c = lines(400, (i) => (i % 150 === 40 ? "/* a comment" : i % 150 === 130 ? "   ends here */" : `int v${i} = f(${i}); // line`));
const css = lines(300, (i) => (i % 3 ? `  color: #${(i * 4099).toString(16).padStart(6, "0").slice(0, 6)};` : i % 6 ? "}" : `.item-${i} {`));

const wholeCache = new Map<string, Token[]>();
/** The whole text's tokens that overlap `from` to `to`. */
function wholeTokens(language: string, text: string, from: number, to: number): Token[] {
  const key = `${language}:${text}`;
  if (!wholeCache.has(key)) wholeCache.set(key, highlightCode(language, text).tokens);
  return wholeCache.get(key)!.filter(([start, end]) => end > from && start < to);
}

/** Offsets of a window of `count` lines from line `first` (1-based). */
function window(doc: Text, first: number, count: number): [number, number] {
  return [doc.line(first).from, doc.line(Math.min(doc.lines, first + count - 1)).to];
}

describe.each([
  ["javascript", javascript],
  ["python", python],
  ["c", c],
  ["css", css],
])("highlighting %s a few lines at a time", (language, text) => {
  const doc = Text.of(text.split("\n"));

  test("windows read from the top down have the tokens of the whole text", () => {
    const highlighter = new LineHighlighter(language, doc);
    for (let first = 1; first <= doc.lines; first += 37) {
      const [from, to] = window(doc, first, 50);
      expect(highlighter.tokensIn(from, to)).toEqual(wholeTokens(language, text, from, to));
    }
  });

  test("a window jumped to has them once the pieces before it are settled", () => {
    const highlighter = new LineHighlighter(language, doc);
    const [from, to] = window(doc, doc.lines - 60, 50);
    highlighter.tokensIn(from, to);
    expect(highlighter.settle(Infinity).done).toBe(true);
    expect(highlighter.tokensIn(from, to)).toEqual(wholeTokens(language, text, from, to));
  });
});

describe("edits", () => {
  const doc = Text.of(javascript.split("\n"));
  const settled = () => {
    const highlighter = new LineHighlighter("javascript", doc);
    highlighter.settle(Infinity);
    return highlighter;
  };

  test.each<[string, (doc: Text) => { from: number; to?: number; insert?: string }]>([
    ["a word typed mid-line", (d) => ({ from: d.line(700).from + 3, insert: "let" })],
    ["a line broken in two", (d) => ({ from: d.line(700).from + 5, insert: "\n" })],
    ["lines deleted across pieces", (d) => ({ from: d.line(650).from, to: d.line(720).from })],
    ["a comment opened", (d) => ({ from: d.line(700).from, insert: "/* " })],
    ["a comment opened and closed further down", (d) => ({ from: d.line(700).from, insert: "/* opened\n" })],
    ["a pasted block of lines", (d) => ({ from: d.line(700).from, insert: lines(300, (i) => `const x${i} = "${i}";`) + "\n" })],
    ["the first line", () => ({ from: 0, insert: "// " })],
    ["the whole text replaced", (d) => ({ from: 0, to: d.length, insert: "const one = 1;" })],
  ])("after %s the shown lines have the tokens of the whole new text", (_name, change) => {
    const highlighter = settled();
    const changes = ChangeSet.of(change(doc), doc.length);
    const next = changes.apply(doc);
    highlighter.update(changes, next);
    for (const first of [1, 640, 690, 700, Math.max(1, next.lines - 40)]) {
      if (first > next.lines) continue;
      const [from, to] = window(next, first, 40);
      highlighter.settle(Infinity);
      expect(highlighter.tokensIn(from, to)).toEqual(wholeTokens("javascript", next.toString(), from, to));
    }
  });

  test("typing on a line highlights only the lines near it again", () => {
    const highlighter = settled();
    const [from, to] = window(doc, 690, 30);
    highlighter.tokensIn(from, to);
    const before = highlighter.highlightedLines;
    let text = doc;
    for (const key of "value") {
      const at = text.line(700).to;
      const changes = ChangeSet.of({ from: at, insert: key }, text.length);
      text = changes.apply(text);
      highlighter.update(changes, text);
      highlighter.tokensIn(...window(text, 690, 30));
    }
    // each key: the piece holding the line (it ends where it did, so nothing after it is redone)
    expect(highlighter.highlightedLines - before).toBeLessThanOrEqual(5 * PIECE_LINES);
    expect(highlighter.tokensIn(...window(text, 690, 30))).toEqual(wholeTokens("javascript", text.toString(), ...window(text, 690, 30)));
  });
});
