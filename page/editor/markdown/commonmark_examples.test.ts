// @vitest-environment jsdom
import { tests as examples } from "commonmark-spec";
import { describe, expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { editorToMarkdown } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";
import { markdownToDisplay } from "./markdown_to_display";

const editor = createEditor();

/** One load and save through the editor, every block written by the writer. */
function saved(markdown: string): string {
  loadMarkdown(editor, markdown, "");
  return editorToMarkdown(editor);
}

/**
 * What the reader renders, with the white space the editor collapses collapsed: soft line breaks
 * become spaces and nothing stands between block tags.
 */
function meaning(markdown: string): string {
  return markdownToDisplay(markdown)
    .split(/(<pre[\s\S]*?<\/pre>)/)
    .map((part, index) =>
      index % 2 ? part : part.replace(/\s+/g, " ").replace(/ ?(<\/?(?:p|li|ul|ol|h\d|blockquote|hr|table|thead|tbody|tr|th|td|section|pre)\b[^>]*>) ?/g, "$1"),
    )
    .join("")
    .trim();
}

/** Constructs the editor's document cannot hold as written, with the examples they excuse. */
const EXCUSED: Record<string, number[]> = {
  "raw HTML is read by the element rules: comments and elements without a rule go, elements with one become Markdown": [
    21, 31, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170,
    171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 201, 308, 309,
    344, 475, 476, 477, 491, 494, 524, 536, 613, 614, 615, 616, 617, 623, 625, 626, 627, 628, 629, 630, 631, 642, 643,
  ],
  "emphasis inside emphasis of the same kind is one mark": [
    369, 373, 389, 407, 408, 409, 417, 418, 419, 425, 426, 427, 432, 461, 463, 464, 465, 466, 468,
  ],
  "white space is collapsed outside code blocks, in code spans too": [138, 331, 332, 334, 336],
  "an image in a line of text becomes a block of its own, and a link around it goes": [517, 531, 579, 587],
  "a link whose scheme the link mark refuses stays text": [596, 598, 599, 601],
};
const excuses = new Map(Object.entries(EXCUSED).flatMap(([construct, numbers]) => numbers.map((number) => [number, construct])));

describe("CommonMark examples", () => {
  test.each(examples)("example $number ($section)", ({ markdown, number }) => {
    const once = saved(markdown);
    expect(saved(once), "a second load and save changes nothing").toBe(once);
    const excuse = excuses.get(number);
    if (excuse) expect(meaning(once), `excused as "${excuse}" but kept`).not.toBe(meaning(markdown));
    else expect(meaning(once)).toBe(meaning(markdown));
  });
});
