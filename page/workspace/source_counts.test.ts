import { Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { countTextLines, countWords } from "./counting";
import { countDocument } from "./source_counts";

const docOf = (text: string) => Text.of(text.split("\n"));
const expected = (text: string) => ({ words: countWords(text), lines: countTextLines(text) });

/** Texts of many lines, so the document is a tree of several leaves; runs of blank lines cross leaf ends. */
function randomText(seed: number, lineCount: number): string {
  const pieces = ["", "", "", "\r", "a", "你好，世界", "word  two", "\u3000x", "- item", "\r\r"];
  let state = seed;
  const next = () => (state = (state * 1103515245 + 12345) % 2147483648);
  return Array.from({ length: lineCount }, () => pieces[next() % pieces.length]).join("\n");
}

describe("counting source text per leaf", () => {
  it.each(["", "\n", "a\nb", "a\n\nb", "a\n\n\nb", "a\n", "a\r\n\r\nb", "\r\n\n", "Markdown 编辑器"])(
    "%j counts as the whole-text rules do",
    (text) => expect(countDocument(docOf(text))).toEqual(expected(text)),
  );

  it("agrees with the whole-text rules on long texts and after edits anywhere", () => {
    for (const seed of [1, 2, 3, 4, 5]) {
      const text = randomText(seed, 3000);
      let doc = docOf(text);
      expect(doc.children).not.toBeNull();
      expect(countDocument(doc)).toEqual(expected(text));
      // Edits reuse the untouched leaves' counts: blank lines joined, split and typed into.
      for (const [at, insert] of [[0, "x"], [text.length >> 1, "\n\n"], [text.length >> 2, ""], [doc.length, "\n"]] as const) {
        doc = doc.replace(Math.min(at, doc.length), Math.min(at + 1, doc.length), docOf(insert));
        expect(countDocument(doc)).toEqual(expected(doc.toString()));
      }
    }
  });
});
