import { Editor, type Mark } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { Table, TableCell, TableHeader, TableRow } from "@tiptap/extension-table";
import StarterKit from "@tiptap/starter-kit";
import { BlockSource } from "./extensions/block_source";
import { HighlightedCodeBlock } from "./extensions/code_block";
import { FocusMode } from "./extensions/focus_mode";
import { BlockImage } from "./extensions/image";
import { Markdown } from "./extensions/markdown";
import { installOffscreenViews, OffscreenBlocks } from "./extensions/offscreen_blocks";
import { MdContext } from "./extensions/md_context";
import { Placeholder } from "./extensions/placeholder";
import { SafeLink } from "./extensions/safe_link";
import { InlineMath, MathBlock } from "./math/math_nodes";
import { dropDataImages, handleEditorPaste } from "./paste";
import { insertTypedCharacter } from "./typed_text";
import { OutlineHeadings } from "../outline/outline_entries";
import { FindMatches } from "../find/find_plugin";

export const EDITOR_CLASS = "tiptap focus:outline-none min-h-full p-4";

/**
 * The starter kit, except that other marks may stand on code text: Markdown puts links and
 * emphasis around code spans ("[`x`](url)", "**`x`**"), and a code mark that took them off lost
 * the link on the next save.
 */
const EditorStarterKit = StarterKit.extend({
  addExtensions() {
    return (this.parent?.() ?? []).map((extension) =>
      extension.name === "code" ? (extension as Mark).extend({ excludes: "code" }) : extension,
    );
  },
});

/** The editor's extensions, in their fixed order. */
export function editorExtensions() {
  return [
    EditorStarterKit.configure({ codeBlock: false, link: false, undoRedo: { depth: 100, newGroupDelay: 500 } }),
    Placeholder,
    HighlightedCodeBlock,
    SafeLink,
    Table.configure({ resizable: true, handleWidth: 5, cellMinWidth: 25, lastColumnResizable: true }),
    TableRow,
    TableCell,
    TableHeader,
    BlockImage,
    MdContext,
    MathBlock,
    InlineMath,
    Markdown,
    FocusMode,
    BlockSource,
    OffscreenBlocks,
    FindMatches,
    OutlineHeadings,
  ];
}

export interface CreateEditorOptions {
  onUpdate?: (editor: Editor) => void;
  element?: HTMLElement;
}

/** The page's one editor: empty, editable, not focused. */
export function createEditor(options: CreateEditorOptions = {}): Editor {
  const editor = new Editor({
    element: options.element,
    extensions: editorExtensions(),
    content: "",
    autofocus: false,
    editable: true,
    // Pasted text stays as it was written; only pasted web addresses become links.
    enablePasteRules: ["link"],
    // Nothing listens for deleted nodes, and finding them after every change re-applies its steps
    // to a copy of the document.
    enableCoreExtensions: { delete: false },
    editorProps: {
      attributes: { class: EDITOR_CLASS },
      handlePaste: (_view, event) => handleEditorPaste(event),
      handleKeyPress: insertTypedCharacter,
      transformPastedHTML: dropDataImages,
    },
    onUpdate: ({ editor }) => options.onUpdate?.(editor),
  });
  if (options.element) installOffscreenViews(editor.view);
  if (options.element && typeof requestIdleCallback === "function") requestIdleCallback(() => prepareAddressRecognition(editor));
  return editor;
}

/**
 * The link extension builds its recognizer of web addresses on the first word typed, which made
 * that keystroke 15 ms slower. A word typed into the editor's document and dropped builds it
 * ahead: the transaction is applied, never dispatched.
 */
export function prepareAddressRecognition(editor: Editor): void {
  if (editor.isDestroyed) return;
  const { state } = editor;
  const start = TextSelection.findFrom(state.doc.resolve(0), 1, true);
  if (start) state.apply(state.tr.insertText("a ", start.from));
}
