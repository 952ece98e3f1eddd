// @vitest-environment jsdom
import type { Editor } from "@tiptap/core";
import { undoDepth } from "@tiptap/pm/history";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { editorToMarkdown } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";
import {
  MIN_BLOCKS,
  PLACEHOLDER_CLASS,
  SPACER_CLASS,
  WINDOWED_CLASS,
  laidOutRanges,
  offscreenKey,
} from "./offscreen_blocks";

const editors: Editor[] = [];
afterEach(() => editors.splice(0).forEach((editor) => editor.destroy()));

function editorWith(paragraphs: number): Editor {
  const editor = createEditor({ element: document.createElement("div") });
  editors.push(editor);
  loadMarkdown(editor, Array.from({ length: paragraphs }, (_, i) => `paragraph ${i}`).join("\n\n"), "");
  return editor;
}

/** Indices of the top-level blocks that are laid out: drawn with their content, not as stand-ins. */
function laidOutIndices(editor: Editor): number[] {
  const blocks = Array.from(editor.view.dom.children).filter((child) => !child.classList.contains(SPACER_CLASS));
  return blocks.flatMap((block, index) => (block.classList.contains(PLACEHOLDER_CLASS) ? [] : [index]));
}

const blocks = (editor: Editor) => Array.from(editor.view.dom.children).filter((child) => !child.classList.contains(SPACER_CLASS));
const spacers = (editor: Editor) => editor.view.dom.querySelectorAll(`:scope > .${SPACER_CLASS}`);
const positionOfBlock = (editor: Editor, index: number) => {
  let pos = 0;
  for (let i = 0; i < index; i++) pos += editor.state.doc.child(i).nodeSize;
  return pos;
};

describe("blocks far off screen", () => {
  test("a short document is laid out whole", () => {
    const editor = editorWith(MIN_BLOCKS - 2);
    expect(editor.view.dom.classList.contains(WINDOWED_CLASS)).toBe(false);
    expect(laidOutRanges(editor.state)).toBeNull();
    expect(spacers(editor)).toHaveLength(0);
  });

  test("a long document lays out its start and the caret's block; one spacer stands in for each hidden run", () => {
    const editor = editorWith(1000);
    expect(editor.view.dom.classList.contains(WINDOWED_CLASS)).toBe(true);
    const shown = laidOutIndices(editor);
    expect(shown[0]).toBe(0);
    expect(shown.length).toBeLessThan(300);
    const hidden = (index: number) => !shown.includes(index);
    const runs = Array.from({ length: editor.state.doc.childCount }, (_, i) => i).filter((i) => hidden(i) && (i === 0 || !hidden(i - 1)));
    expect(spacers(editor)).toHaveLength(runs.length);
    expect(laidOutRanges(editor.state)!.flatMap(([from, to]) => [from, to])[0]).toBe(0);
    // the model holds every block: saving and counting see the whole document
    expect(editorToMarkdown(editor)).toContain("paragraph 999");
  });

  test("the caret's block and its neighbours are laid out wherever it goes, the block made by Enter too", () => {
    const editor = editorWith(1000);
    const pos = positionOfBlock(editor, 700) + 3;
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos)));
    expect(laidOutIndices(editor)).toEqual(expect.arrayContaining([698, 699, 700, 701, 702]));
    editor.commands.splitBlock();
    editor.commands.insertContent("new");
    expect(laidOutIndices(editor)).toEqual(expect.arrayContaining([700, 701, 702]));
    expect(editor.view.dom.children.length).toBeGreaterThan(1000);
  });

  test("moving the window lays out other blocks, without an undo step or a change of the document", () => {
    const editor = editorWith(1000);
    const before = editor.state.doc;
    const undoSteps = undoDepth(editor.state);
    const window = { from: positionOfBlock(editor, 400), to: positionOfBlock(editor, 450) };
    editor.view.dispatch(editor.state.tr.setMeta(offscreenKey, window).setMeta("addToHistory", false));
    expect(editor.state.doc).toBe(before);
    expect(laidOutIndices(editor)).toEqual(expect.arrayContaining(Array.from({ length: 50 }, (_, i) => 400 + i)));
    expect(laidOutIndices(editor)).not.toContain(300);
    expect(undoDepth(editor.state)).toBe(undoSteps);
  });

  test("a block outside layout has no DOM for its content until it comes in, and loses it when it leaves", () => {
    const editor = editorWith(1000);
    const block = (index: number) => blocks(editor)[index];
    expect(block(500).classList.contains(PLACEHOLDER_CLASS)).toBe(true);
    expect(block(500).textContent).toBe("");
    expect(block(5).textContent).toBe("paragraph 5");
    editor.view.dispatch(editor.state.tr.setMeta(offscreenKey, { from: positionOfBlock(editor, 490), to: positionOfBlock(editor, 510) }));
    expect(block(500).textContent).toBe("paragraph 500");
    expect(block(5).classList.contains(PLACEHOLDER_CLASS)).toBe(true);
    // the document is unchanged by all this
    expect(editorToMarkdown(editor).split("\n\n")[5]).toBe("paragraph 5");
  });

  test("a print leaves the far blocks out of layout: it prints a copy of its own", () => {
    const editor = editorWith(1000);
    const before = laidOutIndices(editor);
    window.dispatchEvent(new Event("beforeprint"));
    window.dispatchEvent(new Event("afterprint"));
    expect(laidOutIndices(editor)).toEqual(before);
    expect(before.length).toBeLessThan(200);
  });

  test("a document that gets short again shows every block with its content", () => {
    const editor = editorWith(MIN_BLOCKS + 20);
    editor.commands.deleteRange({ from: positionOfBlock(editor, 10), to: positionOfBlock(editor, 60) });
    expect(editor.view.dom.classList.contains(WINDOWED_CLASS)).toBe(false);
    expect(editor.view.dom.querySelectorAll(`.${PLACEHOLDER_CLASS}`)).toHaveLength(0);
    expect(blocks(editor)[blocks(editor).length - 1].textContent).toBe(`paragraph ${MIN_BLOCKS + 19}`);
  });

  test("Ctrl+End and Ctrl+Home reach the document's ends, laid out", () => {
    const editor = editorWith(1000);
    const press = (key: string, shift = false) =>
      editor.view.dom.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey: true, shiftKey: shift, bubbles: true }));
    press("End");
    expect(editor.state.selection.$head.index(0)).toBe(editor.state.doc.childCount - 1);
    expect(laidOutIndices(editor)).toContain(editor.state.doc.childCount - 1);
    press("Home", true);
    expect(editor.state.selection.from).toBe(1);
    expect(editor.state.selection.to).toBe(editor.state.doc.content.size - 1);
  });

  test("a short document that grows long hides its far blocks, but none it had when blocks come after them", () => {
    const more = Array.from({ length: 200 }, (_, i) => ({ type: "paragraph", content: [{ type: "text", text: `more ${i}` }] }));
    const appended = editorWith(MIN_BLOCKS - 1);
    appended.commands.insertContentAt(appended.state.doc.content.size, more);
    expect(appended.view.dom.classList.contains(WINDOWED_CLASS)).toBe(true);
    expect(laidOutIndices(appended)).toEqual(expect.arrayContaining(Array.from({ length: MIN_BLOCKS - 1 }, (_, i) => i)));
    expect(blocks(appended)[450].classList.contains(PLACEHOLDER_CLASS)).toBe(true);
    expectViewsToFollowState(appended);

    const inserted = editorWith(MIN_BLOCKS - 1);
    inserted.commands.insertContentAt(0, more);
    expect(blocks(inserted)[350].classList.contains(PLACEHOLDER_CLASS)).toBe(true);
    expectViewsToFollowState(inserted);
  });
});

/** Every top-level block is a stand-in exactly when the state says it is not laid out, and shows its own text otherwise. */
function expectViewsToFollowState(editor: Editor): void {
  const ranges = laidOutRanges(editor.state) ?? [[0, editor.state.doc.content.size]];
  const elements = blocks(editor);
  expect(elements).toHaveLength(editor.state.doc.childCount);
  const wrong: string[] = [];
  editor.state.doc.forEach((block, offset, index) => {
    const laidOut = ranges.some(([from, to]) => from < offset + block.nodeSize && to > offset);
    const element = elements[index];
    const isPlaceholder = element.classList.contains(PLACEHOLDER_CLASS);
    if (laidOut === isPlaceholder || (laidOut && element.textContent !== block.textContent)) wrong.push(`${index}: ${element.outerHTML.slice(0, 60)}`);
  });
  expect(wrong).toEqual([]);
}

describe("the views of a long document follow its state through every kind of change", () => {
  const at = (editor: Editor, index: number) => positionOfBlock(editor, index);
  const changes: [string, (editor: Editor) => void][] = [
    ["typing in a laid-out block", (editor) => editor.chain().setTextSelection(at(editor, 3) + 2).insertContent("typed").run()],
    ["Enter and Backspace at the caret", (editor) => editor.chain().setTextSelection(at(editor, 5) + 4).splitBlock().joinBackward().splitBlock().run()],
    ["a caret moved far away", (editor) => editor.commands.setTextSelection(at(editor, 700) + 1)],
    [
      "a paragraph split at the window's last block",
      (editor) => {
        const window = offscreenKey.getState(editor.state)!.window;
        editor.view.dispatch(editor.state.tr.split(window.to - 3).insertText("more", window.to - 1));
      },
    ],
    [
      "a block far away edited without the caret",
      (editor) => editor.view.dispatch(editor.state.tr.insertText("far", at(editor, 600) + 1)),
    ],
    [
      "blocks deleted across the window's edge",
      (editor) => {
        const window = offscreenKey.getState(editor.state)!.window;
        editor.commands.deleteRange({ from: window.to - 30, to: window.to + 40 });
      },
    ],
    ["the whole document replaced", (editor) => loadMarkdown(editor, Array.from({ length: 900 }, (_, i) => `new ${i}`).join("\n\n"), "")],
    [
      "a deletion taken back",
      (editor) => {
        editor.commands.deleteRange({ from: at(editor, 2), to: at(editor, 800) });
        editor.commands.undo();
      },
    ],
    [
      "the window moved, then back",
      (editor) => {
        editor.view.dispatch(editor.state.tr.setMeta(offscreenKey, { from: at(editor, 400), to: at(editor, 440) }));
        editor.view.dispatch(editor.state.tr.setMeta(offscreenKey, { from: 0, to: at(editor, 40) }));
      },
    ],
    ["everything selected and deleted", (editor) => editor.chain().selectAll().deleteSelection().run()],
  ];

  test.each(changes)("%s", (_name, change) => {
    const editor = editorWith(1000);
    expectViewsToFollowState(editor);
    change(editor);
    expectViewsToFollowState(editor);
    // and the next keystroke still lands in a drawn block
    editor.commands.insertContent("x");
    expectViewsToFollowState(editor);
  });

  test("a window whose blocks are all replaced by the same text keeps its place", () => {
    // as when a long file read in parts is read again whole
    const editor = editorWith(2000);
    const window = () => offscreenKey.getState(editor.state)!.window;
    const before = window();
    const { doc } = editor.state;
    editor.view.dispatch(editor.state.tr.replaceWith(0, doc.content.size, doc.copy(doc.content).content));
    expect(window()).toEqual(before);
    expect(blocks(editor)[1500].classList.contains(PLACEHOLDER_CLASS)).toBe(true);
    expectViewsToFollowState(editor);
  });
});
