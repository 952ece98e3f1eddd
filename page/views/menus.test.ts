// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Editor } from "@tiptap/core";
import { createEditor, editorToMarkdown } from "../editor";
import { MENUS, type MenuEntry, type MenuScope } from "./menus";

Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect = () => new DOMRect();

// Editors are destroyed after each test: a live view's pending selection timer would otherwise fire
// after the DOM environment is gone.
const editors: Editor[] = [];
function newEditor(): Editor {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  editors.push(editor);
  return editor;
}
afterEach(() => editors.splice(0).forEach((editor) => editor.destroy()));

function scope(patch: Partial<MenuScope> = {}): MenuScope {
  const calls = new Proxy({} as MenuScope, { get: () => vi.fn() });
  return Object.assign(Object.create(calls), { editor: null, typingMode: false, focusMode: false, theme: "dark", ask: () => null }, patch);
}

const menu = (label: string, s: MenuScope) => MENUS.find((m) => m.label === label)!.entries(s);
const entry = (entries: MenuEntry[], label: string) =>
  entries.find((e): e is Exclude<MenuEntry, { separator: true }> => !e.separator && e.label === label)!;
const labels = (entries: MenuEntry[]) => entries.map((e) => (e.separator ? "—" : e.label));

/** Types as the keyboard does: the text replaces the selection. */
const type = (editor: Editor, text: string) => editor.view.dispatch(editor.state.tr.insertText(text));

describe("menu entries", () => {
  it("stand in order with their separators", () => {
    expect(MENUS.map((m) => m.label)).toEqual(["文件", "编辑", "插入", "视图", "帮助"]);
    expect(labels(menu("文件", scope()))).toEqual([
      "新建文件", "打开文件", "打开目录", "—", "保存", "另存为", "—", "导出为 HTML", "导出为 PDF", "—", "关闭文件", "—", "退出",
    ]);
    expect(labels(menu("插入", scope()))).toHaveLength(27);
    expect(labels(menu("帮助", scope()))).toEqual(["设置", "—", "意见反馈", "用户手册", "关于 Tolve", "关于 Quorvel"]);
  });

  it("disable only undo and redo, while there is nothing to undo or redo", () => {
    const editor = newEditor();
    const disabled = (s: MenuScope) =>
      MENUS.flatMap((m) => m.entries(s)).flatMap((e) => (!e.separator && e.disabled ? [e.label] : []));
    expect(disabled(scope())).toEqual(["撤销", "重做"]);
    expect(disabled(scope({ editor }))).toEqual(["撤销", "重做"]);
    editor.commands.insertContent("typed");
    expect(disabled(scope({ editor }))).toEqual(["重做"]);
    entry(menu("编辑", scope({ editor })), "撤销").onClick();
    expect(disabled(scope({ editor }))).toEqual(["撤销"]);
  });

  it("mark the modes that are on and name the theme a click switches to", () => {
    const view = (s: MenuScope) => labels(menu("视图", s)).slice(1, 4);
    expect(view(scope())).toEqual(["打字机模式 ", "焦点模式 ", "浅色主题"]);
    expect(view(scope({ typingMode: true, focusMode: true, theme: "light" }))).toEqual(["打字机模式 ✓", "焦点模式 ✓", "深色主题"]);
  });

  it("insert from prompts only with a non-empty answer", () => {
    const editor = newEditor();
    const answers = ["", null, "E = mc^2", "https://example.org"];
    const s = scope({ editor, ask: () => answers.shift() ?? null });
    const insert = menu("插入", s);
    entry(insert, "数学公式（块级）").onClick();
    entry(insert, "行内公式").onClick();
    expect(editorToMarkdown(editor)).toBe("");
    entry(insert, "数学公式（块级）").onClick();
    expect(editorToMarkdown(editor)).toContain("$$\nE = mc^2\n$$");
    editor.commands.setContent("<p>site</p>");
    editor.commands.selectAll();
    entry(insert, "链接").onClick();
    expect(editorToMarkdown(editor)).toBe("[site](https://example.org)");
  });

  it.each([
    ["数学公式（块级）", "", "x^2", "$$\nx^2\n$$\n\ntyped"],
    ["数学公式（块级）", "<p>ab</p>", "x^2", "ab\n\n$$\nx^2\n$$\n\ntyped"],
    ["行内公式", "<p>ab</p>", "x^2", "ab$x^2$typed"],
    ["图片链接…", "", "a.png", "![](a.png)\n\ntyped"],
    ["图片链接…", "<p>ab</p>", "a.png", "ab\n\n![](a.png)\n\ntyped"],
  ])("%s into %j leaves the caret after the inserted node", (label, content, answer, expected) => {
    const editor = newEditor();
    editor.commands.setContent(content);
    editor.commands.focus("end");
    entry(menu("插入", scope({ editor, ask: () => answer })), label).onClick();
    type(editor, "typed");
    expect(editorToMarkdown(editor)).toBe(expected);
  });
});
