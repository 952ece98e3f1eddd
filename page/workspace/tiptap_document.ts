// The workspace's document editor on top of the page's TipTap editor.
import type { Editor } from "@tiptap/core";
import type { EditorState } from "@tiptap/pm/state";
import { documentHTML, documentWords, prepareDocumentCaches } from "./document_cache";
import type { DocumentEditor, ParkedDocument } from "./ports";
import { VisualLineCounter } from "./visual_lines";

/** The editor core's functions that the workspace uses. */
export interface EditorCore {
  markdownToDisplay(markdown: string, currentDir: string): string;
  editorToMarkdown(editor: Editor): string;
  loadMarkdown(editor: Editor, markdown: string, currentDir: string): void;
  setCurrentDir(editor: Editor, dir: string): void;
  getCurrentDir(editor: Editor): string;
}

interface Parked extends ParkedDocument {
  state: EditorState;
}

const HISTORY_KEY = "history$";

export function tiptapDocument(editor: Editor, core: EditorCore): DocumentEditor {
  const lines = new VisualLineCounter(() => editor.view);
  // Fonts arriving late change how lines wrap.
  globalThis.document?.fonts?.addEventListener?.("loadingdone", () => lines.reset());

  /** Forgets the undo history, so that undo never brings back another document. */
  function freshHistory() {
    const state = editor.state;
    const plugins = state.plugins;
    const withoutHistory = state.reconfigure({ plugins: plugins.filter((plugin) => (plugin as unknown as { key: string }).key !== HISTORY_KEY) });
    editor.view.updateState(withoutHistory.reconfigure({ plugins }));
  }

  // The shown document's display form and Markdown are worked out ahead, block by block, so the
  // first backup or save of a big file does not pay for all of it at once.
  let stopPreparing = () => {};
  function prepareAhead() {
    stopPreparing();
    stopPreparing = prepareDocumentCaches(editor.state.doc, editor.schema, core.getCurrentDir(editor));
  }

  return {
    loadDisplay(displayForm) {
      editor.commands.setContent(displayForm);
      freshHistory();
      prepareAhead();
    },
    loadMarkdown(markdown, dir) {
      core.loadMarkdown(editor, markdown, dir);
      freshHistory();
      prepareAhead();
    },
    park() {
      return { parked: true, state: editor.state } as Parked;
    },
    unpark(document) {
      let { state } = document as Parked;
      // Plugins registered since the document was parked join its state.
      if (state.plugins !== editor.state.plugins) state = state.reconfigure({ plugins: editor.state.plugins });
      // A page selection left in the outgoing document is moved by the engine with every element
      // removed, and read back at a cost; an editor without focus does not need it.
      if (!editor.view.hasFocus()) editor.view.dom.ownerDocument.getSelection()?.removeAllRanges();
      editor.view.updateState(state);
      prepareAhead();
    },
    setDir: (dir) => core.setCurrentDir(editor, dir),
    displayForm: (document) => documentHTML(document ? (document as Parked).state.doc : editor.state.doc, editor.schema),
    markdown: () => core.editorToMarkdown(editor),
    markdownToDisplay: (markdown, dir) => core.markdownToDisplay(markdown, dir),
    countWords: () => documentWords(editor.state.doc),
    countVisualLines: () => lines.count(),
    onLineCountSettled: (listener) => lines.onSettled(listener),
  };
}

