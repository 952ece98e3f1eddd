// @vitest-environment jsdom
import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { editorToMarkdown } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";
import { CHILD_WINDOW_ATTRIBUTE, childWindowsKey, containerRules, hiddenRuns, joined, LONG_CHILDREN, SHOWN_CHILD_ATTRIBUTE, shownRanges, windowOf } from "./child_windows";

const editors: Editor[] = [];
afterEach(() => editors.splice(0).forEach((editor) => editor.destroy()));

function editorWith(markdown: string): Editor {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  editors.push(editor);
  loadMarkdown(editor, markdown, "");
  return editor;
}

const items = (count: number, marker = "-") => Array.from({ length: count }, (_, i) => `${marker} item ${i}`).join("\n");
const windows = (editor: Editor) => childWindowsKey.getState(editor.state)!.windows.find().map((d) => ({ from: d.from, ...windowOf(d)! }));
const ruleText = () => Array.from(document.head.querySelectorAll("style")).map((style) => style.textContent).join("\n");

describe("windows of long containers", () => {
  test("index ranges: joined, clamped, and their complement", () => {
    expect(joined([[5, 9], [-3, 2], [3, 4], [20, 40]], 30)).toEqual([[0, 9], [20, 29]]);
    expect(joined([[40, 50]], 30)).toEqual([]);
    expect(hiddenRuns([[0, 9], [20, 24]], 30)).toEqual([[10, 19], [25, 29]]);
    expect(hiddenRuns([[3, 29]], 30)).toEqual([[0, 2]]);
    expect(hiddenRuns([], 3)).toEqual([[0, 2]]);
  });

  test("rules hide each run, keep its height after it, keep list numbers, and leave the last run open", () => {
    const rules = containerRules(7, false, [[10, 19]], 100, ([a, b]) => (b - a + 1) * 10);
    expect(rules).toContain(`[${CHILD_WINDOW_ATTRIBUTE}="7"] > :nth-child(n+1):nth-child(-n+10):not([data-child-shown]){display:none!important}`);
    expect(rules).toContain(`[${CHILD_WINDOW_ATTRIBUTE}="7"] > :nth-child(11){margin-top:100px!important;counter-increment:list-item 11!important}`);
    expect(rules).toContain(`[${CHILD_WINDOW_ATTRIBUTE}="7"] > :nth-child(n+21):not([data-child-shown]){display:none!important}`);
    expect(rules).toContain(`[${CHILD_WINDOW_ATTRIBUTE}="7"]{padding-bottom:800px!important}`);
    const spacers = new Map<number, number>();
    const table = containerRules(2, true, [[50, 60], [80, 85]], 100, ([a, b]) => (b - a + 1) * 3, spacers);
    expect(table).toContain(`[${CHILD_WINDOW_ATTRIBUTE}="2"] tbody > :nth-child(n+1):nth-child(-n+50):not([data-child-shown]){display:none!important}`);
    expect(table).toContain(`[${CHILD_WINDOW_ATTRIBUTE}="2"] table{margin-top:150px!important}`);
    // a run between shown rows: a block at the top of the next row's first cell
    expect(table).toContain(`[${CHILD_WINDOW_ATTRIBUTE}="2"] tbody > :nth-child(81)>:first-child::before{content:"";display:block;height:57px}`);
    expect([...spacers]).toEqual([[80, 57]]);
  });

  test("a long list, quote or table gets a window with its first children; short ones and text blocks none", () => {
    const long = LONG_CHILDREN + 50;
    const quote = Array.from({ length: long }, (_, i) => `> para ${i}\n>`).join("\n");
    const table = ["| a | b |", "| - | - |", ...Array.from({ length: long }, (_, i) => `| ${i} | x |`)].join("\n");
    const editor = editorWith([items(long), items(10, "1."), quote, table].join("\n\n"));
    const found = windows(editor);
    expect(found.map((w) => editor.state.doc.nodeAt(w.from)!.type.name).sort()).toEqual(["blockquote", "bulletList", "table"]);
    for (const w of found) expect(w.window[0][0]).toBe(0);
    expect(new Set(found.map((w) => w.id)).size).toBe(3);
    const list = editor.view.dom.querySelector("ul")!;
    expect(list.getAttribute(CHILD_WINDOW_ATTRIBUTE)).toBe(String(found.find((w) => editor.state.doc.nodeAt(w.from)!.type.name === "bulletList")!.id));
    expect(editor.view.dom.querySelector("ol")!.hasAttribute(CHILD_WINDOW_ATTRIBUTE)).toBe(false);
    // every child stays in the document and the DOM: only rules hide them
    expect(list.children).toHaveLength(long);
    expect(editorToMarkdown(editor)).toContain(`- item ${long - 1}`);
  });

  test("the children at the selection's ends are shown wherever the window is, and the rules follow the caret", () => {
    const count = LONG_CHILDREN * 3;
    const editor = editorWith(items(count));
    const [w] = windows(editor);
    const list = editor.state.doc.child(0);
    let pos = 0;
    editor.state.doc.descendants((node, at) => {
      if (node.isText && node.text === `item ${count - 10}`) pos = at + 3;
      return pos === 0;
    });
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos)));
    const shown = shownRanges(editor.state, w.from, list, w.window);
    expect(shown).toEqual([w.window[0], [count - 12, count - 8]]);
    expect(ruleText()).toContain(`:nth-child(${count - 11}){margin-top:`);
    // marked in the DOM as well, before any rule is written
    const marked = Array.from(editor.view.dom.querySelectorAll(`li[${SHOWN_CHILD_ATTRIBUTE}]`)).map((li) => li.textContent);
    expect(marked).toEqual([12, 11, 10, 9, 8].map((k) => `item ${count - k}`));
  });

  test("a list that grows long gets a window; one that shrinks loses it; a placed window is kept through edits", () => {
    const editor = editorWith(items(LONG_CHILDREN - 1));
    expect(windows(editor)).toHaveLength(0);
    const list = editor.state.doc.child(0);
    editor.view.dispatch(editor.state.tr.insert(list.nodeSize - 1, list.lastChild!.copy(list.lastChild!.content)));
    expect(windows(editor)).toHaveLength(1);
    const [w] = windows(editor);
    editor.view.dispatch(editor.state.tr.setMeta(childWindowsKey, { id: w.id, window: [[50, 80]] }));
    editor.commands.setTextSelection(5);
    editor.commands.insertContent("typed ");
    expect(windows(editor)[0]).toMatchObject({ id: w.id, window: [[50, 80]] });
    editor.view.dispatch(editor.state.tr.delete(1, 1 + editor.state.doc.child(0).child(0).nodeSize));
    expect(windows(editor)).toHaveLength(0);
  });
});
