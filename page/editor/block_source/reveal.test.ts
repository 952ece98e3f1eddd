// @vitest-environment jsdom
import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { editorToMarkdown } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";
import { blockSourceKey, liveReveal } from "./reveal_plugin";
import { resetBlockSource, toggleBlockSource } from "./toggle";

// jsdom lays nothing out: the editor's own press handling asks for the element at a point.
if (!document.elementFromPoint) document.elementFromPoint = () => null;

const editors: Editor[] = [];
afterEach(() => {
  while (editors.length) editors.pop()!.destroy();
  document.body.innerHTML = "";
});

function editorWith(markdown: string): Editor {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  editors.push(editor);
  loadMarkdown(editor, markdown, "");
  return editor;
}

/** Puts the caret in the first text block holding `text`, at its end. */
function caretIn(editor: Editor, text: string): number {
  let at = -1;
  editor.state.doc.descendants((node, pos) => {
    if (at < 0 && node.isTextblock && node.textContent.includes(text)) at = pos + 1 + node.content.size;
    return at < 0;
  });
  if (at < 0) throw new Error(`no block holds ${text}`);
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, at)));
  return at;
}

const labels = (editor: Editor) =>
  [...editor.view.dom.querySelectorAll(".block-type-label")].map((label) => ({ label: label.getAttribute("data-label"), pos: Number(label.getAttribute("data-pos")) }));
const box = (editor: Editor) => editor.view.dom.querySelector<HTMLElement>("pre.block-source");
const applyLabel = (editor: Editor) => editor.view.dom.querySelector<HTMLElement>(".block-source-wrap > .block-type-label")!;
const press = (element: Element) => element.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true }));

/** Types into the box as the engine would: its text changes, then an input event. */
function typeIntoBox(editor: Editor, text: string) {
  const element = box(editor)!;
  element.textContent = text;
  element.dispatchEvent(new InputEvent("input", { bubbles: true }));
}

/** Reveals the caret's block by a press on its label. */
function reveal(editor: Editor) {
  const label = editor.view.dom.querySelector(".block-type-label")!;
  press(label);
  expect(box(editor)).not.toBeNull();
}

describe("the label", () => {
  test.each([
    ["a paragraph", "Plain words", []],
    ["a list item's paragraph", "listed", []],
    ["a table cell", "cell", []],
    ["a heading", "Title", ["h2"]],
    ["a code block", "let a", ["```"]],
    ["a heading in a quote", "Quoted", ["h3"]],
    ["a heading in a list item", "Nested", ["h4"]],
    ["a code block in a list item", "nested code", ["```"]],
  ])("with the caret in %s: %j", (_what, text, expected) => {
    const editor = editorWith(
      "## Title\n\nPlain words\n\n- listed\n\n  #### Nested\n\n  ```\n  nested code\n  ```\n\n> ### Quoted\n\n| head |\n| --- |\n| cell |\n\n```js\nlet a = 1;\n```",
    );
    const caret = caretIn(editor, text);
    expect(labels(editor).map(({ label }) => label)).toEqual(expected);
    if (expected.length) {
      expect(labels(editor)[0].pos).toBe(editor.state.doc.resolve(caret).start());
      expect(editor.view.dom.querySelector(".block-type-label")!.getAttribute("title")).toBe("点击切换源码显示");
      // The label's text is drawn, not part of the document's text.
      expect(editor.view.dom.textContent).not.toContain("h2");
    }
  });
});

describe("revealing and applying", () => {
  test("a level-2 heading made level 3 in its box keeps its text, the caret at its start", () => {
    const editor = editorWith("Intro\n\n## Title **bold**\n\nAfter");
    caretIn(editor, "Title");
    reveal(editor);
    expect(box(editor)!.textContent).toBe("## Title bold");
    expect(box(editor)!.getAttribute("spellcheck")).toBe("false");
    expect(editor.view.dom.querySelector("h2")!.classList.contains("block-source-hidden")).toBe(true);
    expect(labels(editor)).toEqual([{ label: "h2", pos: liveReveal(editor.state)!.pos }]);
    expect(applyLabel(editor).getAttribute("title")).toBe("点击应用源码并恢复");

    typeIntoBox(editor, "### Title bold");
    press(applyLabel(editor));
    expect(box(editor)).toBeNull();
    expect(editorToMarkdown(editor)).toBe("Intro\n\n### Title bold\n\nAfter");
    const { $head } = editor.state.selection;
    expect([$head.parent.type.name, $head.parentOffset]).toEqual(["heading", 0]);
    expect(liveReveal(editor.state)).toBeNull();
  });

  test.each([
    ["all number signs removed", "Title"],
    ["seven number signs", "####### Title"],
    ["a number sign right before the text", "#Title"],
    ["an emptied box", ""],
  ])("%s: a paragraph as typed", (_what, typed) => {
    const editor = editorWith("Intro\n\n## Title\n\nAfter");
    caretIn(editor, "Title");
    reveal(editor);
    typeIntoBox(editor, typed);
    press(applyLabel(editor));
    expect(editor.state.doc.child(1).type.name).toBe("paragraph");
    expect(editor.state.doc.child(1).textContent).toBe(typed);
    expect(editor.state.doc.childCount).toBe(3);
  });

  test("a code block's fenced source comes back as a code block; other text as a paragraph", () => {
    const editor = editorWith("```js\nlet a = 1;\n```\n\nAfter");
    caretIn(editor, "let a");
    reveal(editor);
    expect(box(editor)!.textContent).toBe("```js\nlet a = 1;\n```");
    typeIntoBox(editor, "```ts\nlet a: number = 1;\n```");
    press(applyLabel(editor));
    expect(editor.state.doc.firstChild!.attrs.language).toBe("ts");
    expect(editor.state.doc.firstChild!.textContent).toBe("let a: number = 1;");

    reveal(editor);
    typeIntoBox(editor, "no fences\nnow");
    press(applyLabel(editor));
    expect(editorToMarkdown(editor)).toBe("no fences\\\nnow\n\nAfter");
  });

  test("typing above the revealed heading keeps the box on it, with the text typed into the box", () => {
    const editor = editorWith("Intro\n\n## Title\n\nAfter");
    caretIn(editor, "Title");
    reveal(editor);
    typeIntoBox(editor, "### Title");
    const element = box(editor);
    const at = caretIn(editor, "Intro");
    editor.view.dispatch(editor.state.tr.insertText(" more", at));
    expect(box(editor)).toBe(element);
    expect(box(editor)!.textContent).toBe("### Title");
    expect(liveReveal(editor.state)!.pos).toBe(editor.state.doc.child(0).nodeSize);
    expect(applyLabel(editor).getAttribute("data-pos")).toBe(String(editor.state.doc.child(0).nodeSize));
    press(applyLabel(editor));
    expect(editorToMarkdown(editor)).toBe("Intro more\n\n### Title\n\nAfter");
  });

  test("a change of the revealed block itself shows its new source", () => {
    const editor = editorWith("## Title\n\nAfter");
    caretIn(editor, "Title");
    reveal(editor);
    typeIntoBox(editor, "edits");
    editor.view.dispatch(editor.state.tr.insertText("d", 1 + "Title".length));
    expect(box(editor)!.textContent).toBe("## Titled");
  });

  test("keys and presses inside the box do not reach the editor", () => {
    const editor = editorWith("## Title\n\nAfter");
    caretIn(editor, "Title");
    reveal(editor);
    const before = editor.state;
    box(editor)!.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    box(editor)!.dispatchEvent(new KeyboardEvent("keydown", { key: "Backspace", bubbles: true, cancelable: true }));
    const pressBeside = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    box(editor)!.parentElement!.dispatchEvent(pressBeside);
    expect(pressBeside.defaultPrevented).toBe(true);
    expect(editor.state.doc.eq(before.doc)).toBe(true);
    expect(editor.state.selection.eq(before.selection)).toBe(true);
  });

  test("another heading's label moves the reveal there, the first unchanged", () => {
    const editor = editorWith("## First\n\n### Second");
    caretIn(editor, "First");
    reveal(editor);
    typeIntoBox(editor, "# dropped");
    caretIn(editor, "Second");
    expect(labels(editor).map(({ label }) => label)).toEqual(["h2", "h3"]);
    press(editor.view.dom.querySelector("h3 .block-type-label")!);
    expect(box(editor)!.textContent).toBe("### Second");
    expect(editor.view.dom.querySelectorAll("pre.block-source")).toHaveLength(1);
    expect(editorToMarkdown(editor)).toBe("## First\n\n### Second");
  });

  test("a reset or a load ends the reveal, unapplied; a parked state's reveal does not come back", () => {
    const editor = editorWith("## Title");
    caretIn(editor, "Title");
    reveal(editor);
    const parked = editor.state;
    resetBlockSource(editor);
    expect(box(editor)).toBeNull();
    expect(editor.view.dom.querySelector(".block-source-hidden")).toBeNull();
    reveal(editor);
    resetBlockSource(editor);
    editor.view.updateState(parked);
    expect(box(editor)).toBeNull();
    expect(toggleBlockSource(editor, 1)).toBe(true);
    expect(box(editor)!.textContent).toBe("## Title");
    resetBlockSource(editor);
    loadMarkdown(editor, "## Other", "");
    expect(box(editor)).toBeNull();
    expect(blockSourceKey.getState(editor.state)!.reveal).toBeNull();
  });

  test("a press with no text block at its position reveals nothing", () => {
    const editor = editorWith("---\n\n## Title");
    expect(toggleBlockSource(editor, 0)).toBe(false);
    expect(box(editor)).toBeNull();
  });
});
