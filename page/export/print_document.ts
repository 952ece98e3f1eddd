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
 * Prints the shown document through the print dialog; without a document nothing is printed.
 *
 * `print()` only asks the program for its dialog and returns; the print itself is laid out when
 * the user confirms the dialog, as a task of this page, and a task starts only after the one
 * running has ended. So the dialog is asked for first, and the copy, which takes seconds to
 * write for a long document (every code block highlighted, every formula typeset), is written
 * in one task as soon as the engine is done with the `print()` call (a print asked for before
 * that would find the engine still in the call's print): the dialog shows at once, and whatever
 * the user does in it comes after a complete copy. The copy's pictures and formula fonts are
 * loaded before, so that the copy has them as soon as it is written. The copy stays until the
 * program says the print is over.
 */
export async function printDocument(workspace: PrintedWorkspace, editor: Editor, page: Document = globalThis.document): Promise<void> {
  if (underWay) return;
  const document = shownDocument(workspace, editor);
  if (!document) return;
  underWay = true;
  const over = () => {
    stopListening();
    removePrintCopy(page);
    underWay = false;
  };
  const stopListening = events.onPrintOver(over);
  try {
    const copy = placePrintCopy(page);
    const assets = await loadPrintedAssets(document, page);
    const window = page.defaultView!;
    const callOver = printCallOver(window);
    window.print();
    await callOver;
    writePrintCopy(copy, document, editor.schema);
    // (held until here: loaded pictures stay in the engine's memory while something holds them)
    assets.length = 0;
  } catch (error) {
    over();
    throw error;
  }
}
