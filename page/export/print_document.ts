// Export to PDF: the web view's print, of a still copy of the shown document laid out whole.
import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { events } from "../bridge";
import { markdownToDoc } from "../editor/markdown/doc_builder";
import { plainTextToDoc } from "../editor/plain_text";
import { documentFormat } from "../workspace/document_format";
import type { Workspace } from "../workspace/workspace";
import { addPrintCopy, copyReady, removePrintCopy } from "./print_copy";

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

/**
 * Lays the shown document out whole in a copy, waits for its images and fonts, and prints. The
 * print dialog comes after `print()` has returned, and the print itself after the dialog: the
 * copy stays until the program says the print is over. Without a document nothing is printed.
 */
export async function printDocument(workspace: PrintedWorkspace, editor: Editor): Promise<void> {
  if (underWay) return;
  const document = shownDocument(workspace, editor);
  if (!document) return;
  underWay = true;
  const over = () => {
    stopListening();
    removePrintCopy();
    underWay = false;
  };
  const stopListening = events.onPrintOver(over);
  try {
    await copyReady(addPrintCopy(document, editor.schema));
    window.print();
  } catch (error) {
    over();
    throw error;
  }
}
