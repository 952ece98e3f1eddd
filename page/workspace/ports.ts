// What the workspace needs from its neighbours: the host and the one editor. Small interfaces,
// so that the workspace's logic runs in tests with fakes and in the page with the real ones.

export interface FileFilter {
  name: string;
  extensions: string[];
}

/**
 * A document's text, whole or as the pieces it is made of, in order. A long document goes to its
 * file in pieces rather than being joined into one multi-megabyte string first.
 */
export type DocumentText = string | readonly string[];

/** The text as one string, for the places that need it so. */
export const wholeText = (text: DocumentText): string => (typeof text === "string" ? text : text.join(""));

export interface Host {
  readFile(path: string): Promise<string>;
  writeFile(path: string, content: DocumentText): Promise<void>;
  readBackup(): Promise<string | null>;
  writeBackup(content: string): Promise<void>;
  /** Native message box; not waited for. */
  message(text: string): void;
  /** Native OK/Cancel question. */
  ask(text: string): Promise<boolean>;
  openDialog(filters: FileFilter[]): Promise<string | null>;
  saveDialog(filters: FileFilter[], defaultPath: string): Promise<string | null>;
  /** The file the program was started with, if any. */
  launchFile(): Promise<string | null>;
}

/** A document taken out of the editor, to be shown again later without parsing. */
export type ParkedDocument = { readonly parked: true };

export interface DocumentEditor {
  /** Shows a document given in display form, with a fresh undo history. */
  loadDisplay(displayForm: string, dir: string): void;
  /** Shows a file's Markdown text: the same document as loadDisplay of its display form. */
  loadMarkdown(markdown: string, dir: string): void;
  /** Takes the shown document with its undo history, for `unpark`. */
  park(): ParkedDocument;
  unpark(document: ParkedDocument, dir: string): void;
  /** Sets the folder that image paths are written relative to. */
  setDir(dir: string): void;
  /** The display form of the shown document, or of a parked one. */
  displayForm(document?: ParkedDocument): string;
  /**
   * The shown document as Markdown: blocks the user did not touch as they were read, or, with
   * `normalise`, every block as the writer spells it.
   */
  markdown(options?: { normalise?: boolean }): DocumentText;
  markdownToDisplay(markdown: string, dir: string): string;
  countWords(): number;
  countVisualLines(): number;
  /** Calls `listener` when a line count given as an estimate can now be read exactly. */
  onLineCountSettled?(listener: () => void): void;
}
