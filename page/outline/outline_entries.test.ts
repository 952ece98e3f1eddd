// @vitest-environment jsdom
import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, it } from "vitest";
import { createEditor } from "../editor/create_editor";
import { loadMarkdown } from "../editor/load_markdown";
import { initialOutline, outlineEntries, outlineState } from "./outline_entries";

Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect = () => new DOMRect();

const mounted: Editor[] = [];
afterEach(() => mounted.splice(0).forEach((editor) => editor.destroy()));

function editorWith(markdown: string): Editor {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  mounted.push(editor);
  loadMarkdown(editor, markdown, "");
  return editor;
}

/** The kept list must always be what reading the whole document gives. */
function expectInStep(editor: Editor) {
  const kept = outlineState(editor.state);
  const read = initialOutline(editor.state.doc);
  expect(kept.items).toEqual(read.items);
  expect(kept.starts).toEqual(read.starts);
}

/** Position just after the first occurrence of `text` in the document. */
function after(editor: Editor, text: string): number {
  let found = -1;
  editor.state.doc.descendants((node, pos) => {
    if (found < 0 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text) + text.length;
  });
  if (found < 0) throw new Error(`no ${text}`);
  return found;
}

const SAMPLE = "# One\n\npara a\n\n## Two\n\n> ### Quoted\n\n- item\n\n  #### In list\n\n###### Six\n\n##### Five\n\npara b\n\n# One";

describe("outline entries", () => {
  it("lists levels 1 to 5 in document order with trimmed text and the position inside the heading", () => {
    const editor = editorWith(SAMPLE);
    const entries = outlineEntries(editor.state);
    expect(entries.map(({ level, text }) => [level, text])).toEqual([
      [1, "One"],
      [2, "Two"],
      [3, "Quoted"],
      [4, "In list"],
      [5, "Five"],
      [1, "One"],
    ]);
    for (const entry of entries) expect(editor.state.doc.resolve(entry.pos).parent.type.name).toBe("heading");
    expect(editor.state.doc.textBetween(entries[0].pos, entries[0].pos + 3)).toBe("One");
  });

  it.each<[string, (editor: Editor) => void]>([
    ["typing in a paragraph", (e) => e.chain().setTextSelection(after(e, "para a")).insertContent("xyz").run()],
    ["typing in a heading", (e) => e.chain().setTextSelection(after(e, "Two")).insertContent(" more").run()],
    ["typing in a quoted heading", (e) => e.chain().setTextSelection(after(e, "Quot")).insertContent("Q").run()],
    ["splitting a heading", (e) => e.chain().setTextSelection(after(e, "Tw")).splitBlock().run()],
    ["joining a paragraph into the heading before it", (e) => e.chain().setTextSelection(after(e, "para a") - 6).joinBackward().run()],
    ["joining a heading into the paragraph before it", (e) => e.chain().setTextSelection(after(e, "Two") - 3).joinBackward().run()],
    ["turning a paragraph into a heading", (e) => e.chain().setTextSelection(after(e, "para b")).setNode("heading", { level: 2 }).run()],
    ["turning a heading into a paragraph", (e) => e.chain().setTextSelection(after(e, "Five")).setParagraph().run()],
    ["changing a level by attribute", (e) => e.view.dispatch(e.state.tr.setNodeAttribute(after(e, "Two") - 4, "level", 6))],
    ["deleting across two headings", (e) => e.chain().setTextSelection({ from: after(e, "On"), to: after(e, "Tw") }).deleteSelection().run()],
    ["deleting everything", (e) => e.chain().selectAll().deleteSelection().run()],
    ["pasting headings", (e) => e.chain().setTextSelection(after(e, "para b")).insertContent("<h2>New</h2><h3>  Spaced  </h3>").run()],
    ["bolding part of a heading", (e) => e.chain().setTextSelection({ from: after(e, "Tw") - 2, to: after(e, "Tw") }).toggleBold().run()],
    ["loading another document", (e) => loadMarkdown(e, "## Other\n\ntext", "")],
    ["changing text far from the caret", (e) => e.view.dispatch(e.state.tr.setSelection(TextSelection.create(e.state.doc, 1)).insertText("far", after(e, "In li")))],
    [
      "changing two far places in one go",
      (e) => e.view.dispatch(e.state.tr.insertText("X", after(e, "Fiv")).insertText("Y", after(e, "On")).insertText("Z", after(e, "para a"))),
    ],
    ["wrapping a heading in a quote", (e) => e.chain().setTextSelection(after(e, "Two")).setBlockquote().run()],
    ["turning a list's heading into a paragraph", (e) => e.chain().setTextSelection(after(e, "In list")).setParagraph().run()],
  ])("stays in step after %s", (_what, edit) => {
    const editor = editorWith(SAMPLE);
    edit(editor);
    expectInStep(editor);
    editor.commands.undo();
    expectInStep(editor);
  });

  it("keeps the same list of items, only moved, while no heading changes", () => {
    const editor = editorWith(SAMPLE);
    const before = outlineState(editor.state);
    editor.chain().setTextSelection(after(editor, "para a")).insertContent("typed").run();
    const now = outlineState(editor.state);
    expect(now.items).toBe(before.items);
    expect(now.starts[0]).toBe(before.starts[0]);
    expect(now.starts[1]).toBe(before.starts[1] + 5);
    // A heading's text changing gives a new list.
    editor.chain().setTextSelection(after(editor, "Two")).insertContent("!").run();
    expect(outlineState(editor.state).items).not.toBe(before.items);
  });

  it("follows a run of random edits", () => {
    const editor = editorWith(SAMPLE);
    let seed = 7;
    const random = (n: number) => ((seed = (seed * 16807) % 2147483647) % n + n) % n;
    for (let step = 0; step < 120; step++) {
      const size = editor.state.doc.content.size;
      const from = random(size);
      const to = Math.min(size, from + random(6));
      const tr = editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, to));
      editor.view.dispatch(tr);
      const kind = random(5);
      try {
        const chain = editor.chain();
        if (kind === 0) chain.insertContent("w");
        else if (kind === 1) chain.deleteSelection();
        else if (kind === 2) chain.setNode("heading", { level: 1 + random(6) });
        else if (kind === 3) chain.splitBlock();
        else chain.joinBackward();
        chain.run();
      } catch {
        // an edit the commands refuse at this place changes nothing
      }
      expectInStep(editor);
    }
  });
});
