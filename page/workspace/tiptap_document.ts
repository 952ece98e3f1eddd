// The workspace's document editor on top of the page's TipTap editor.
import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { EditorState } from "@tiptap/pm/state";
import { resetBlockSource } from "../editor/extensions/block_source";
import type { PendingBlocks } from "../editor/load_markdown";
import { displayToPlainDoc, docToPlainText, plainTextPlugin, plainTextToDisplay, plainTextToDoc } from "../editor/plain_text";
import { afterNextPaint, nextTask } from "./background";
import { documentHTML, documentWords, prepareDocumentCaches } from "./document_cache";
import type { DocumentEditor, DocumentFormat, ParkedDocument } from "./ports";
import { VisualLineCounter } from "./visual_lines";

/** The editor core's functions that the workspace uses. */
export interface EditorCore {
  markdownToDisplay(markdown: string, currentDir: string): string;
  editorMarkdownParts(editor: Editor, options?: { normalise?: boolean }): readonly string[];
  loadMarkdown(editor: Editor, markdown: string, currentDir: string): PendingBlocks | null;
  setCurrentDir(editor: Editor, dir: string): void;
  getCurrentDir(editor: Editor): string;
}

interface Parked extends ParkedDocument {
  state: EditorState;
}

const HISTORY_KEY = "history$";
/** Length of one slice of reading the rest of a long file, in milliseconds. */
const READING_SLICE = 12;
/**
 * Input that finishes reading a long file first, so that every command of a menu, and every edit
 * but typing and placing the caret (see `keyNeedsWholeDocument`), meets the whole document. A
 * press of the mouse does not: the blocks added and the spacers measured again could move what
 * lies under the pointer while it places the caret. Its click finishes the reading instead, or,
 * when it ends somewhere else, the task after its release; a click in the document's text does
 * not.
 */
const FINISHING_EVENTS = ["click", "paste", "dragenter", "drop", "compositionstart", "beforeprint"];
const FINISHING_AFTER_EVENTS = ["mouseup"];

/**
 * Keys that need only the blocks already read: typing, deleting, breaking a line and moving the
 * caret by a character or a line land there while the reading goes on, since the rest is added
 * after them. Any other key, and any key with Ctrl, Alt or Meta (shortcuts, menus, jumps),
 * finishes the reading first.
 */
const LOCAL_KEYS = new Set(["Backspace", "Delete", "Enter", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"]);
const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "Meta"]);
export function keyNeedsWholeDocument(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "altKey" | "metaKey">): boolean {
  if (MODIFIER_KEYS.has(event.key)) return false;
  if (event.ctrlKey || event.altKey || event.metaKey) return true;
  return !LOCAL_KEYS.has(event.key) && [...event.key].length !== 1;
}

export function tiptapDocument(editor: Editor, core: EditorCore): DocumentEditor {
  let format: DocumentFormat = "markdown";
  const plain = () => format === "plain";
  // First, so that its paste comes before the other extensions' handling.
  editor.registerPlugin(plainTextPlugin(plain), (plugin, plugins) => [plugin, ...plugins]);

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
  let preparing = false;
  function prepareAhead() {
    stopPreparing();
    preparing = true;
    const onDone = () => void (preparing = false);
    stopPreparing = prepareDocumentCaches(editor.state.doc, editor.schema, core.getCurrentDir(editor), { onDone });
  }

  // The rest of a long file being read after its first blocks are shown. Reading goes on in
  // background slices; any input, and anything that reads or parks the whole document, finishes
  // it first. The counters are recounted once it is done.
  let pending: PendingBlocks | null = null;
  let stopReading = () => {};
  const loadedListeners = new Set<() => void>();
  /**
   * A click in the document's text places the caret among the blocks read, as typing lands there:
   * the reading goes on, unless the click is in blocks it has not reached.
   */
  const clickInText = (event: Event) => event.target instanceof Node && editor.view.dom.contains(event.target) && !pending?.partial;
  const finishForInput = (event: Event) => {
    if (event.type !== "click" || !clickInText(event)) finishReading();
  };
  const finishSoon = (event: Event) => {
    if (!clickInText(event)) setTimeout(finishReading, 0);
  };
  const finishForKey = (event: KeyboardEvent) => {
    if (pending?.partial || keyNeedsWholeDocument(event)) finishReading();
  };
  function finishReading() {
    if (!pending) return;
    const reading = pending;
    stopReadingAhead();
    reading.finish();
    afterReading();
  }
  function readAhead(blocks: PendingBlocks | null) {
    stopReadingAhead();
    if (!blocks) return prepareAhead();
    pending = blocks;
    for (const type of FINISHING_EVENTS) window.addEventListener(type, finishForInput, true);
    for (const type of FINISHING_AFTER_EVENTS) window.addEventListener(type, finishSoon, true);
    window.addEventListener("keydown", finishForKey, true);
    const slice = () => {
      if (pending !== blocks || editor.isDestroyed) return;
      if (!blocks.step(READING_SLICE)) return void (stopReading = nextTask(slice));
      stopReadingAhead();
      afterReading();
    };
    stopReading = afterNextPaint(slice);
  }
  function stopReadingAhead() {
    stopReading();
    if (!pending) return;
    pending = null;
    for (const type of FINISHING_EVENTS) window.removeEventListener(type, finishForInput, true);
    for (const type of FINISHING_AFTER_EVENTS) window.removeEventListener(type, finishSoon, true);
    window.removeEventListener("keydown", finishForKey, true);
  }
  function afterReading() {
    prepareAhead();
    for (const listener of loadedListeners) listener();
  }

  function loadPlain(doc: ProseMirrorNode, dir: string) {
    resetBlockSource(editor);
    stopReadingAhead();
    core.setCurrentDir(editor, dir);
    editor.commands.setContent(doc.content);
    freshHistory();
    prepareAhead();
    markWhenPainted();
  }

  return {
    setFormat(next) {
      format = next;
    },
    loadDisplay(displayForm, dir) {
      if (plain()) return loadPlain(displayToPlainDoc(displayForm, editor.schema), dir);
      resetBlockSource(editor);
      stopReadingAhead();
      editor.commands.setContent(displayForm);
      freshHistory();
      prepareAhead();
      markWhenPainted();
    },
    loadMarkdown(markdown, dir) {
      if (plain()) return loadPlain(plainTextToDoc(markdown, editor.schema), dir);
      resetBlockSource(editor);
      stopReadingAhead();
      const rest = core.loadMarkdown(editor, markdown, dir);
      freshHistory();
      readAhead(rest);
      markWhenPainted();
    },
    park() {
      finishReading();
      return { parked: true, state: editor.state } as Parked;
    },
    unpark(document) {
      // A block revealed when the document was parked is shown as a block again.
      resetBlockSource(editor);
      stopReadingAhead();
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
    displayForm: (document) => {
      if (!document) finishReading();
      return documentHTML(document ? (document as Parked).state.doc : editor.state.doc, editor.schema);
    },
    markdown: (options) => {
      finishReading();
      if (plain()) return docToPlainText(editor.state.doc);
      return core.editorMarkdownParts(editor, options);
    },
    markdownToDisplay: (markdown, dir) => (plain() ? plainTextToDisplay(markdown) : core.markdownToDisplay(markdown, dir)),
    countWords: () => documentWords(editor.state.doc),
    countVisualLines: () => lines.count(),
    reading: () => pending !== null || preparing,
    onLineCountSettled: (listener) => {
      lines.onSettled(listener);
      loadedListeners.add(listener);
    },
  };
}

/**
 * Leaves the mark "document-painted" in the page's performance timeline once a load was first
 * drawn, for tools that time opening a document; only the latest is kept.
 */
function markWhenPainted(): void {
  if (typeof requestAnimationFrame !== "function" || typeof performance?.mark !== "function") return;
  // A task posted from the frame's callbacks runs once that frame is painted, ahead of the
  // reading that goes on at background priority.
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      performance.clearMarks("document-painted");
      performance.mark("document-painted");
    };
    channel.port2.postMessage(null);
  });
}
