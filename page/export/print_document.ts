// Export to PDF: the web view's print, of a still copy of the shown document laid out whole.
import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { events } from "../bridge";
import { markdownToDoc } from "../editor/markdown/doc_builder";
import { plainTextToDoc } from "../editor/plain_text";
import { documentFormat } from "../workspace/document_format";
import type { Workspace } from "../workspace/workspace";
import { loadPrintedAssets } from "./print_assets";
import { placePrintCopy, removePrintCopy, writePrintCopy } from "./print_copy";

export type PrintedWorkspace = Pick<Workspace, "state" | "pathStyle" | "sourceText" | "dirOf">;

/**
 * The document as the user sees it: the editor's, or in source mode the source as typed, read
 * as the editor would read it on leaving source mode.
 */
export function shownDocument(workspace: PrintedWorkspace, editor: Editor): ProseMirrorNode | null {
  const { currentFile, sourceMode } = workspace.state;
  if (currentFile === null) return null;
  if (!sourceMode) return editor.state.doc;
  const text = workspace.sourceText();
  return documentFormat(currentFile, workspace.pathStyle) === "plain"
    ? plainTextToDoc(text, editor.schema)
    : markdownToDoc(text, workspace.dirOf(currentFile), editor.schema);
}

let underWay = false;

/** Resolves when the engine is done with the `print()` call: its "afterprint" event, which comes right after it. */
function printCallOver(window: Window): Promise<void> {
  return new Promise((done) => {
    const timer = window.setTimeout(done, 1000);
    window.addEventListener("afterprint", () => (window.clearTimeout(timer), done()), { once: true });
  });
}

/**
 * How long after the `print()` call the copy is written, in milliseconds, unless a print starts
 * first. The request for the dialog leaves the page some time after the call (seconds, for a long
 * document just read), and a copy being written then would hold the dialog back.
 */
const WRITE_AFTER = 3000;

/**
 * Prints the shown document through the print dialog; without a document nothing is printed.
 *
 * `print()` only asks the program for its dialog and returns; the print itself is laid out when
 * the user confirms the dialog. The copy takes seconds to write for a long document (every code
 * block highlighted, every formula typeset), so it is written after the dialog was asked for,
 * while the dialog is open: the dialog shows at once. A print that starts before the copy is
 * written finds it written by its "beforeprint" event, and one confirmed while it is being
 * written waits for it: the print is a task of this page too. The copy's pictures and formula
 * fonts are loaded before the dialog, so that the copy has them the moment it is written. The
 * copy stays until the program says the print is over.
 */
export async function printDocument(workspace: PrintedWorkspace, editor: Editor, page: Document = globalThis.document): Promise<void> {
  if (underWay) return;
  const document = shownDocument(workspace, editor);
  if (!document) return;
  underWay = true;
  const window = page.defaultView!;
  let assets: HTMLImageElement[] = [];
  let copy: HTMLElement | null = null;
  let timer: number | undefined;
  const write = () => {
    window.clearTimeout(timer);
    window.removeEventListener("beforeprint", write, { capture: true });
    if (copy?.isConnected && !copy.hasChildNodes()) writePrintCopy(copy, document, editor.schema);
    // (held until here: loaded pictures stay in the engine's memory while something holds them)
    assets.length = 0;
  };
  const over = () => {
    stopListening();
    window.clearTimeout(timer);
    window.removeEventListener("beforeprint", write, { capture: true });
    removePrintCopy(page);
    underWay = false;
  };
  const stopListening = events.onPrintOver(over);
  try {
    copy = placePrintCopy(page);
    assets = await loadPrintedAssets(document, page);
    const callOver = printCallOver(window);
    window.print();
    await callOver;
    // before the events of the print the dialog starts run (at the target, capturing listeners come first)
    window.addEventListener("beforeprint", write, { capture: true });
    timer = window.setTimeout(write, WRITE_AFTER);
  } catch (error) {
    over();
    throw error;
  }
}
