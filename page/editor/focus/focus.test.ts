// @vitest-environment jsdom
import type { Editor } from "@tiptap/core";
import { NodeSelection, Selection, TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, test, vi } from "vitest";
import { createEditor } from "../create_editor";
import { loadMarkdown } from "../load_markdown";
import { redrawBlocks } from "../offscreen/views";
import { topLevelElements } from "../top_level_dom";
import { focusModeActive, setFocusModeActive } from "./focused_block";
import { centerCaret, centredScrollTop, setTypingMode } from "./typewriter";

const editors: Editor[] = [];
afterEach(() => {
  while (editors.length) editors.pop()!.destroy();
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

function editorWith(markdown: string): Editor {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  editors.push(editor);
  loadMarkdown(editor, markdown, "");
  return editor;
}

function caretIn(editor: Editor, text: string) {
  let at = -1;
  editor.state.doc.descendants((node, pos) => {
    if (at < 0 && node.isTextblock && node.textContent.includes(text)) at = pos + 1;
    return at < 0;
  });
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, at)));
}

/** The top-level blocks' texts, the lit one in brackets. */
const lit = (editor: Editor) =>
  [...editor.view.dom.children].map((element) => (element.classList.contains("focused-block") ? `[${element.textContent}]` : element.textContent));

const DOC = "First\n\nSecond\n\nThird\n\n- item one\n- item two\n\n> quoted\n\n| a |\n| --- |\n| cell |\n\n$$\nx^2\n$$\n\nLast";

describe("focus mode", () => {
  test("off: no class on the root, no block lit", () => {
    const editor = editorWith(DOC);
    caretIn(editor, "Third");
    expect(editor.view.dom.classList.contains("focus-mode")).toBe(false);
    expect(editor.view.dom.querySelector(".focused-block")).toBeNull();
  });

  test("on: the caret's top-level block is lit, and the light follows the caret", () => {
    const editor = editorWith(DOC);
    caretIn(editor, "Third");
    setFocusModeActive(editor, true);
    expect(focusModeActive(editor)).toBe(true);
    expect(editor.view.dom.classList.contains("focus-mode")).toBe(true);
    expect(lit(editor).slice(0, 3)).toEqual(["First", "Second", "[Third]"]);
    caretIn(editor, "Second");
    expect(lit(editor).slice(0, 3)).toEqual(["First", "[Second]", "Third"]);
    editor.view.dispatch(editor.state.tr.insertText("typed "));
    expect(lit(editor).slice(0, 3)).toEqual(["First", "[typed Second]", "Third"]);
    expect(editor.view.dom.querySelectorAll(".focused-block")).toHaveLength(1);

    setFocusModeActive(editor, false);
    expect(editor.view.dom.classList.contains("focus-mode")).toBe(false);
    expect(editor.view.dom.querySelector(".focused-block")).toBeNull();
  });

  test.each([
    ["a list item", "item two", "ul"],
    ["a quote", "quoted", "blockquote"],
    ["a table cell", "cell", "table"],
  ])("the caret in %s lights the whole top-level block around it", (_what, text, tag) => {
    const editor = editorWith(DOC);
    setFocusModeActive(editor, true);
    caretIn(editor, text);
    const focused = editor.view.dom.querySelectorAll(".focused-block");
    expect(focused).toHaveLength(1);
    expect(focused[0].parentElement).toBe(editor.view.dom);
    expect(focused[0].tagName.toLowerCase() === tag || focused[0].querySelector(tag) !== null).toBe(true);
  });

  test("a whole display formula selected leaves every block dimmed", () => {
    const editor = editorWith(DOC);
    setFocusModeActive(editor, true);
    let formula = -1;
    editor.state.doc.forEach((node, offset) => {
      if (node.type.name === "mathBlock") formula = offset;
    });
    editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, formula)));
    expect(editor.view.dom.querySelector(".focused-block")).toBeNull();
  });

  test("the switch belongs to the editor: a document shown again from an earlier state follows it", () => {
    const editor = editorWith(DOC);
    caretIn(editor, "First");
    const parked = editor.state;
    setFocusModeActive(editor, true);
    loadMarkdown(editor, "Other", "");
    editor.view.updateState(parked);
    expect(editor.view.dom.classList.contains("focus-mode")).toBe(true);
    expect(lit(editor)[0]).toBe("[First]");
  });
});

/** Moves of the caret, each from where the one before left it. */
const MOVES: [string, (editor: Editor) => void][] = [
  ["within the same block", (editor) => editor.commands.setTextSelection(editor.state.selection.from + 2)],
  ["to the next block", (editor) => caretIn(editor, "Second")],
  ["into a nested item", (editor) => caretIn(editor, "nested deep")],
  ["typing there", (editor) => editor.commands.insertContent("typed ")],
  ["Enter there, making an item", (editor) => editor.commands.splitListItem("listItem")],
  ["out of the list into a quote", (editor) => caretIn(editor, "quoted")],
  ["the quote made a heading: its element drawn anew", (editor) => editor.commands.setNode("heading", { level: 2 })],
  ["into a table cell", (editor) => caretIn(editor, "cell")],
  ["into a code block", (editor) => caretIn(editor, "code line")],
  ["to the last text block", (editor) => caretIn(editor, "Last")],
  ["out of the document's end, onto its closing formula", (editor) => editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, editor.state.doc.content.size - editor.state.doc.lastChild!.nodeSize)))],
  ["back to the start", (editor) => editor.view.dispatch(editor.state.tr.setSelection(Selection.atStart(editor.state.doc)))],
  ["every block drawn anew", (editor) => redrawBlocks(editor.view)],
];

/** The element focus mode must light, worked out from the whole document: the caret's top-level block holding a text block. */
function expectedLit(editor: Editor): Element | null {
  const { $from } = editor.state.selection;
  if ($from.depth === 0 || !$from.parent.isTextblock) return null;
  return topLevelElements(editor.view)![$from.index(0)];
}

describe("focus mode's lit block after each move", () => {
  const NESTED = "First\n\nSecond\n\n- item one\n  - nested deep\n- item two\n\n> quoted\n\n| a |\n| --- |\n| cell |\n\n```js\ncode line\n```\n\nLast\n\n$$\nx^2\n$$";

  test("is the one block the caret's place calls for, and the class change is not read back as an edit", async () => {
    const editor = editorWith(NESTED);
    caretIn(editor, "First");
    setFocusModeActive(editor, true);
    // edits and selections made, as a DOM change read back would make (the highlighter's own come too)
    let transactions = 0;
    editor.on("transaction", ({ transaction }) => (transactions += transaction.docChanged || transaction.selectionSet ? 1 : 0));
    for (const [move, run] of MOVES) {
      run(editor);
      const expected = expectedLit(editor);
      expect([...editor.view.dom.querySelectorAll(".focused-block")], move).toEqual(expected ? [expected] : []);
      expect(expected === null, move).toBe(move.startsWith("out of the document's end"));
    }
    const made = transactions;
    await new Promise((done) => setTimeout(done, 50)); // the view's observer reads DOM changes after 20 ms
    expect(transactions).toBe(made);
  });

  test("in a long document with blocks out of layout, far moves light the caret's block", () => {
    const editor = editorWith(Array.from({ length: 1200 }, (_, i) => (i % 50 === 7 ? `- item ${i}\n  - deep ${i}` : `paragraph ${i}`)).join("\n\n"));
    setFocusModeActive(editor, true);
    expect(editor.view.dom.querySelector(".offscreen-placeholder")).not.toBeNull();
    for (const text of ["paragraph 900", "deep 507", "paragraph 3", "paragraph 1199", "deep 57"]) {
      caretIn(editor, text);
      const lit = editor.view.dom.querySelectorAll(".focused-block");
      expect(lit, text).toHaveLength(1);
      expect(lit[0], text).toBe(expectedLit(editor));
      expect(lit[0].textContent, text).toContain(text);
    }
    setFocusModeActive(editor, false);
    expect(editor.view.dom.querySelector(".focused-block")).toBeNull();
  });
});

describe("typewriter mode", () => {
  test.each([
    ["the caret in the middle of a long document", { top: 100, scrollTop: 1000, clientHeight: 600, scrollHeight: 5000 }, 700, 1300],
    ["near the top: no further than the start", { top: 100, scrollTop: 0, clientHeight: 600, scrollHeight: 5000 }, 200, 0],
    ["near the end: no further than the end", { top: 100, scrollTop: 4300, clientHeight: 600, scrollHeight: 5000 }, 650, 4400],
    ["a document shorter than the area", { top: 0, scrollTop: 0, clientHeight: 600, scrollHeight: 400 }, 300, 0],
  ])("%s", (_what, area, caretTop, expected) => {
    expect(centredScrollTop(area, caretTop)).toBe(expected);
  });

  test("on, the editor leaves scrolling to the selection alone; centerCaret scrolls the caret's line to the middle at the next frame", () => {
    const editor = editorWith(DOC);
    const scrolls = () => editor.view.someProp("handleScrollToSelection", (handle) => handle(editor.view));
    const area = document.body.appendChild(document.createElement("div"));
    area.id = "editor-scroll";
    Object.defineProperties(area, { clientHeight: { value: 600 }, scrollHeight: { value: 5000 } });
    area.getBoundingClientRect = () => ({ top: 100 }) as DOMRect;
    // The caret's place in the scrolled content; blocks laid out after a scroll may move it.
    let caretInContent = 900;
    editor.view.coordsAtPos = () => ({ top: 100 + caretInContent - area.scrollTop, bottom: 0, left: 0, right: 0 });
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));

    centerCaret(editor);
    expect(frames).toHaveLength(0); // off: nothing
    expect(scrolls()).toBeFalsy();

    setTypingMode(editor, true);
    expect(scrolls()).toBe(true);
    centerCaret(editor);
    centerCaret(editor);
    expect(frames).toHaveLength(1); // one frame for any number of edits before it
    frames.shift()!(0);
    expect(area.scrollTop).toBe(900 - 300);
    // The blocks scrolled to were measured taller than estimated: the next frame centres again.
    caretInContent = 1100;
    frames.shift()!(0);
    expect(area.scrollTop).toBe(1100 - 300);
    frames.shift()!(0);
    expect(frames).toHaveLength(0); // settled: no more frames

    setTypingMode(editor, false);
    expect(scrolls()).toBeFalsy();
  });
});
