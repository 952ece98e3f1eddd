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

/** A file's modification time (ms since 1970) and size: two that differ mean the file was changed. */
export interface FileStamp {
  modified: number;
  size: number;
}

/** Buttons of a question that name its two choices; Enter answers the cancel one, the safe one. */
export interface Choices {
  ok: string;
  cancel: string;
}

export interface Host {
  readFile(path: string): Promise<string>;
  writeFile(path: string, content: DocumentText): Promise<void>;
  readBackup(): Promise<string | null>;
  writeBackup(content: string): Promise<void>;
  /** Native message box; not waited for. */
  message(text: string): void;
  /** Native OK/Cancel question. */
  ask(text: string, choices?: Choices): Promise<boolean>;
  /** The stamp of the file at the path, or null when there is no file there. */
  fileStamp(path: string): Promise<FileStamp | null>;
  /** The files whose changes on disk `onFileChanged` reports: the whole list each time. */
  watchFiles(paths: readonly string[]): Promise<void>;
  /** Subscribes to changes of the watched files; returns the function that ends it. */
  onFileChanged(listener: (path: string) => void): () => void;
  openDialog(filters: FileFilter[]): Promise<string | null>;
  saveDialog(filters: FileFilter[], defaultPath: string): Promise<string | null>;
  /** The file the program was started with, if any. */
  launchFile(): Promise<string | null>;
}

/** A document taken out of the editor, to be shown again later without parsing. */
export type ParkedDocument = { readonly parked: true };

/** How a document's file is read and written: as Markdown, or as plain text kept as typed. */
export type DocumentFormat = "markdown" | "plain";

export interface DocumentEditor {
  /**
   * The format of the file of the documents shown from now on. In "plain", `loadMarkdown`,
   * `markdown` and `markdownToDisplay` read and write plain text, a display form is read without
   * losing white space, and nothing typed or pasted turns into Markdown structure.
   */
  setFormat(format: DocumentFormat): void;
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
  /**
   * Whether the shown document is still being read, or its display form and Markdown prepared,
   * in the background: asked for now, they would be worked out whole at once.
   */
  reading?(): boolean;
}

/** Where the caret stands when an operation shows a document: at its start, or where it was left. */
export type ShownCaret = "start" | "kept";

/** The page's keyboard focus, as far as the workspace moves it. */
export interface KeyboardFocusPort {
  /** An operation showed a document (a new, opened or switched-to one): it takes the keyboard. */
  documentShown(caret: ShownCaret): void;
}
