// The title bar's five menus as data: each menu is a label and a function from the current
// editor and workspace flags to its entries, built afresh whenever the title bar is drawn.
// Adding an entry is one line.
import type { Editor } from "@tiptap/core";
import { insertInlineMath, insertMathBlock, insertNode } from "../editor";
import type { Theme } from "../workspace/theme";

export type MenuEntry =
  | { separator: true }
  | { separator?: false; label: string; shortcut?: string; onClick: () => void; disabled?: boolean };

/** What the menus act on; `editor` is null while the editor is being created. */
export interface MenuScope {
  editor: Editor | null;
  typingMode: boolean;
  focusMode: boolean;
  theme: Theme;
  toggleTheme(): void;
  onOpenFile(): void;
  onOpenDir(): void;
  onSave(): void;
  onSaveAs(): void;
  onNewFile(): void;
  onCloseFile(): void;
  onFindReplace(): void;
  onInsertImage(): void;
  onToggleSourceMode(): void;
  onExportHtml(): void;
  onExportPdf(): void;
  onToggleTypingMode(): void;
  onToggleFocusMode(): void;
  onOpenSettings(): void;
  onFeedback(): void;
  onUserManual(): void;
  onAboutProduct(): void;
  onAboutMaker(): void;
  closeWindow(): void;
  zoomIn(): void;
  zoomOut(): void;
  resetZoom(): void;
  /** A text prompt; null when cancelled. */
  ask(message: string): string | null;
}

export interface Menu {
  label: string;
  entries(scope: MenuScope): MenuEntry[];
}

const separator: MenuEntry = { separator: true };

type Chain = ReturnType<Editor["chain"]>;

/** An entry that runs an editor command after giving the editor the focus. */
function editorEntry(scope: MenuScope, label: string, command: (chain: Chain) => Chain, shortcut?: string): MenuEntry {
  return { label, shortcut, onClick: () => scope.editor && command(scope.editor.chain().focus()).run() };
}

/** An entry that asks for a text and runs the command with a non-empty answer. */
function promptEntry(scope: MenuScope, label: string, question: string, command: (chain: Chain, answer: string) => Chain, shortcut?: string): MenuEntry {
  return {
    label,
    shortcut,
    onClick: () => {
      const answer = scope.ask(question);
      if (answer && scope.editor) command(scope.editor.chain().focus(), answer).run();
    },
  };
}

export const LINK_PROMPT = "输入链接地址:";
const IMAGE_URL_PROMPT = "输入图片地址:";

/** Sets a link with the answer's address on the editor's selection; nothing on empty or cancel. */
export function insertLink(scope: Pick<MenuScope, "editor" | "ask">): void {
  const href = scope.ask(LINK_PROMPT);
  if (href && scope.editor) scope.editor.chain().focus().setLink({ href }).run();
}

const mark = (on: boolean) => (on ? "✓" : "");

export const MENUS: readonly Menu[] = [
  {
    label: "文件",
    entries: (s) => [
      { label: "新建文件", shortcut: "Ctrl+N", onClick: s.onNewFile },
      { label: "打开文件", shortcut: "Ctrl+O", onClick: s.onOpenFile },
      { label: "打开目录", shortcut: "Ctrl+Shift+O", onClick: s.onOpenDir },
      separator,
      { label: "保存", shortcut: "Ctrl+S", onClick: s.onSave },
      { label: "另存为", shortcut: "Ctrl+Shift+S", onClick: s.onSaveAs },
      separator,
      { label: "导出为 HTML", onClick: s.onExportHtml },
      { label: "导出为 PDF", onClick: s.onExportPdf },
      separator,
      { label: "关闭文件", shortcut: "Ctrl+W", onClick: s.onCloseFile },
      separator,
      { label: "退出", onClick: s.closeWindow },
    ],
  },
  {
    label: "编辑",
    entries: (s) => [
      { ...editorEntry(s, "撤销", (c) => c.undo(), "Ctrl+Z"), disabled: !s.editor?.can().undo() },
      { ...editorEntry(s, "重做", (c) => c.redo(), "Ctrl+Y"), disabled: !s.editor?.can().redo() },
      separator,
      { label: "全选", shortcut: "Ctrl+A", onClick: () => s.editor?.commands.selectAll() },
      separator,
      { label: "查找", shortcut: "Ctrl+F", onClick: s.onFindReplace },
      { label: "替换", shortcut: "Ctrl+H", onClick: s.onFindReplace },
    ],
  },
  {
    label: "插入",
    entries: (s) => [
      ...([1, 2, 3, 4, 5, 6] as const).map((level) => editorEntry(s, `标题 ${level}`, (c) => c.toggleHeading({ level }))),
      separator,
      editorEntry(s, "引用", (c) => c.toggleBlockquote()),
      editorEntry(s, "无序列表", (c) => c.toggleBulletList()),
      editorEntry(s, "有序列表", (c) => c.toggleOrderedList()),
      editorEntry(s, "代码块", (c) => c.toggleCodeBlock()),
      separator,
      { label: "链接", shortcut: "Ctrl+K", onClick: () => insertLink(s) },
      { label: "本地图片…", onClick: s.onInsertImage },
      promptEntry(s, "图片链接…", IMAGE_URL_PROMPT, (c, src) => insertNode(c, { type: "image", attrs: { src } })),
      editorEntry(s, "表格", (c) => c.insertTable({ rows: 3, cols: 3, withHeaderRow: true })),
      editorEntry(s, "水平分割线", (c) => c.setHorizontalRule()),
      { label: "数学公式（块级）", onClick: () => s.editor && insertMathBlock(s.editor, s.ask) },
      { label: "行内公式", onClick: () => s.editor && insertInlineMath(s.editor, s.ask) },
      separator,
      editorEntry(s, "粗体", (c) => c.toggleBold(), "Ctrl+B"),
      editorEntry(s, "斜体", (c) => c.toggleItalic(), "Ctrl+I"),
      editorEntry(s, "下划线", (c) => c.toggleUnderline(), "Ctrl+U"),
      editorEntry(s, "删除线", (c) => c.toggleStrike()),
      editorEntry(s, "行内代码", (c) => c.toggleCode()),
      separator,
      editorEntry(s, "清除格式", (c) => c.clearNodes().unsetAllMarks()),
    ],
  },
  {
    label: "视图",
    entries: (s) => [
      { label: "源码模式", shortcut: "Ctrl+/", onClick: s.onToggleSourceMode },
      { label: `打字机模式 ${mark(s.typingMode)}`, onClick: s.onToggleTypingMode },
      { label: `焦点模式 ${mark(s.focusMode)}`, onClick: s.onToggleFocusMode },
      { label: s.theme === "light" ? "深色主题" : "浅色主题", onClick: s.toggleTheme },
      separator,
      { label: "放大", shortcut: "Ctrl+=", onClick: s.zoomIn },
      { label: "缩小", shortcut: "Ctrl+-", onClick: s.zoomOut },
      { label: "重置缩放", shortcut: "Ctrl+0", onClick: s.resetZoom },
    ],
  },
  {
    label: "帮助",
    entries: (s) => [
      { label: "设置", onClick: s.onOpenSettings },
      separator,
      { label: "意见反馈", onClick: s.onFeedback },
      { label: "用户手册", onClick: s.onUserManual },
      { label: "关于 Tolve", onClick: s.onAboutProduct },
      { label: "关于 Quorvel", onClick: s.onAboutMaker },
    ],
  },
];
