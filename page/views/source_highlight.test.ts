import { markdownLanguage } from "@codemirror/lang-markdown";
import { DocInput, HighlightStyle } from "@codemirror/language";
import { ChangeSet, Text } from "@codemirror/state";
import { highlightTree, tags } from "@lezer/highlight";
import { describe, expect, it } from "vitest";
import { FenceLines, blockStart, parsedRanges } from "./source_highlight";

const style = HighlightStyle.define([
  { tag: tags.heading, fontWeight: "700" },
  { tag: tags.emphasis, fontStyle: "italic" },
  { tag: tags.strong, fontWeight: "800" },
  { tag: [tags.processingInstruction, tags.contentSeparator], color: "gray" },
  { tag: [tags.link, tags.url], color: "blue" },
  { tag: [tags.monospace, tags.quote, tags.labelName, tags.string], color: "green" },
]);

const text = [
  "# Title *one*",
  "",
  "Some **bold** text and `code`.",
  "",
  "```js",
  "# not a heading",
  "",
  "*not emphasis*",
  "  ```  not a close (info after the marks)",
  "``",
  "```",
  "",
  "~~~~",
  "```",
  "# still code in a tilde fence",
  "~~~",
  "",
  "# inside, since three tildes do not close four",
  "~~~~~",
  "",
  "``` info with ` backtick",
  "",
  "## A heading after a line that opens nothing",
  "",
  "- item *one*",
  "  - nested [link](https://example.com)",
  "",
  "    indented continuation",
  "",
  "> quote with **strong**",
  "> more",
  "",
  "| a | b |",
  "|---|---|",
  "| *c* | d |",
  "",
  "    indented code",
  "",
  "---",
  "",
  "```",
  "unclosed code to the end",
  "",
  "# not a heading either",
].join("\n");

/** The highlighted spans of `doc` from `from` on, cut at `from`, each as "from-to:classes". */
function spans(doc: Text, ranges: { from: number; to: number }[], from: number): string[] {
  const tree = markdownLanguage.parser.parse(new DocInput(doc), [], ranges);
  const offset = ranges[0].from;
  const found: string[] = [];
  highlightTree(tree, style, (start, end, classes) => {
    if (end + offset > from) found.push(`${Math.max(from, start + offset)}-${end + offset}:${classes}`);
  });
  return found;
}

describe("window highlighting", () => {
  it("highlights the lines from any line on as a parse of the whole text does", () => {
    const doc = Text.of(text.split("\n"));
    const fences = FenceLines.of(doc);
    for (let n = 1; n <= doc.lines; n++) {
      const from = doc.line(n).from;
      const expected = spans(doc, [{ from: 0, to: doc.length }], from);
      const got = spans(doc, parsedRanges(doc, fences, from, doc.length), from);
      expect({ line: n, spans: got }).toEqual({ line: n, spans: expected });
    }
  });

  it("highlights rows deep inside a long table as rows of that table", () => {
    const rows = Array.from({ length: 1200 }, (_, i) => `| *${i}* | b${i} |`);
    const doc = Text.of(["para", "", "| head | two |", "|:---|---:|", ...rows, "", "after | the | table"]);
    const fences = FenceLines.of(doc);
    for (const n of [900, doc.lines - 2, doc.lines]) {
      const from = doc.line(n).from;
      expect(spans(doc, parsedRanges(doc, fences, from, doc.length), from)).toEqual(spans(doc, [{ from: 0, to: doc.length }], from));
    }
  });

  it("starts parsing at an unindented line after a blank one, looking a bounded way up", () => {
    const doc = Text.of(["para", "", "- a", "  - b", "    - c", "- d", "", "    code"]);
    expect(blockStart(doc, doc.line(5).from)).toBe(doc.line(3).from);
    expect(blockStart(doc, doc.line(6).from)).toBe(doc.line(3).from);
    expect(blockStart(doc, doc.line(8).from)).toBe(doc.line(3).from);
    const long = Text.of(Array.from({ length: 2000 }, (_, i) => `| row ${i} |`));
    const start = blockStart(long, long.line(1500).from);
    expect(long.lineAt(start).number).toBeGreaterThan(1000);
  });
});

describe("fence lines", () => {
  const doc = Text.of(text.split("\n"));
  const at = (line: number, column = 0) => doc.line(line).from + column;
  it.each([
    ["typing inside a line", [{ from: at(6, 2), insert: "x" }]],
    ["a new fence line", [{ from: at(3), insert: "```\n" }]],
    ["a fence line broken", [{ from: at(5, 1), insert: " " }]],
    ["a fence line deleted with its break", [{ from: at(11), to: at(12) }]],
    ["lines joined across fences", [{ from: at(4), to: at(14, 2) }]],
    ["two changes at once", [{ from: at(1), insert: "~~~\n" }, { from: at(40), to: at(41) }]],
    ["typing at the end of a fence line", [{ from: at(13) + 4, insert: "~" }]],
    ["everything replaced", [{ from: 0, to: doc.length, insert: "```\nx\n```" }]],
  ])("follow %s as a fresh scan finds them", (_, edits) => {
    const changes = ChangeSet.of(edits, doc.length);
    const next = changes.apply(doc);
    const mapped = FenceLines.of(doc).map(changes, next);
    const fresh = FenceLines.of(next);
    expect({ starts: mapped.starts, lines: mapped.lines }).toEqual({ starts: fresh.starts, lines: fresh.lines });
  });
});
