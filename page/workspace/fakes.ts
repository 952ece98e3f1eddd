// Stand-ins for the host and the editor in unit tests of the workspace.
import { vi } from "vitest";
import {
  wholeText,
  type Choices,
  type DocumentEditor,
  type DocumentFormat,
  type DocumentText,
  type FileStamp,
  type Host,
  type ParkedDocument,
} from "./ports";
import { Workspace } from "./workspace";
import { MemoryStorage } from "./memory_storage";

/**
 * An editor whose document is its display form as a string; its file text is that string prefixed
 * with "md:", or "txt:" in the plain format.
 */
export class FakeEditor implements DocumentEditor {
  doc = "";
  format: DocumentFormat = "markdown";
  dir = "";
  /** The folder in effect when the Markdown was last taken. */
  dirAtMarkdown = "";
  loads = 0;
  onUpdate: () => void = () => {};
  costly = { displayForm: 0, markdown: 0, countWords: 0, countVisualLines: 0 };

  private replace(doc: string) {
    this.doc = doc;
    this.onUpdate(); // like the real editor, a load raises the change notification
  }
  loadDisplay(displayForm: string) {
    this.loads++;
    this.replace(displayForm);
  }
  loadMarkdown(markdown: string, dir: string) {
    this.loads++;
    this.replace(this.markdownToDisplay(markdown, dir));
  }
  park(): ParkedDocument {
    return { parked: true, doc: this.doc } as ParkedDocument;
  }
  unpark(document: ParkedDocument) {
    this.doc = (document as unknown as { doc: string }).doc;
  }
  setDir(dir: string) {
    this.dir = dir;
  }
  setFormat(format: DocumentFormat) {
    this.format = format;
  }
  displayForm(document?: ParkedDocument) {
    this.costly.displayForm++;
    return document ? (document as unknown as { doc: string }).doc : this.doc;
  }
  /** The options of the last `markdown` call. */
  markdownOptions: { normalise?: boolean } | undefined;
  markdown(options?: { normalise?: boolean }) {
    this.markdownOptions = options;
    this.costly.markdown++;
    this.dirAtMarkdown = this.dir;
    return `${this.format === "plain" ? "txt" : "md"}:${this.doc}`;
  }
  markdownToDisplay(markdown: string, _dir?: string) {
    return `<p>${markdown}</p>`;
  }
  countWords() {
    this.costly.countWords++;
    return this.doc.length;
  }
  countVisualLines() {
    this.costly.countVisualLines++;
    return 7;
  }
  /** The user types: the document changes and the notification runs. */
  type(text: string) {
    this.replace(this.doc + text);
  }
}

export class FakeHost implements Host {
  files = new Map<string, string>();
  /** Modification times of the files, moved on by every write. */
  private times = new Map<string, number>();
  private clock = 0;
  private fileListeners = new Set<(path: string) => void>();
  /** The paths of the last `watchFiles`. */
  watched: readonly string[] = [];
  /** The choices of each question asked, beside `questions`. */
  choices: (Choices | undefined)[] = [];
  backup: string | null = null;
  messages: string[] = [];
  answers: boolean[] = [];
  questions: string[] = [];
  nextOpen: string | null = null;
  nextSave: string | null = null;
  saveProposals: string[] = [];
  failWrites: string | null = null;
  failBackup: string | null = null;
  /** When set, writes wait until `release` is called. */
  holdWrites = false;
  private held: (() => void)[] = [];
  reads = 0;
  launch: string | null = null;
  failLaunch: string | null = null;

  readFile = vi.fn(async (path: string) => {
    this.reads++;
    const text = this.files.get(path);
    if (text === undefined) throw "文件不存在";
    return text;
  });
  /** The writes under way: like the real host's, a later call is answered after them. */
  private writes: Promise<unknown> = Promise.resolve();
  writeFile(path: string, content: DocumentText) {
    const write = this.write(path, content);
    this.writes = Promise.allSettled([this.writes, write]);
    return write;
  }
  private async write(path: string, content: DocumentText) {
    if (this.holdWrites) await new Promise<void>((resolve) => this.held.push(resolve));
    if (this.failWrites !== null) throw this.failWrites;
    this.files.set(path, wholeText(content));
    this.times.set(path, ++this.clock);
    // The watch hears this page's own writes too, here before the write is answered.
    for (const listener of this.fileListeners) listener(path);
  }
  async fileStamp(path: string): Promise<FileStamp | null> {
    await this.writes;
    const text = this.files.get(path);
    return text === undefined ? null : { modified: this.times.get(path) ?? 0, size: text.length };
  }
  async watchFiles(paths: readonly string[]) {
    this.watched = [...paths];
  }
  onFileChanged(listener: (path: string) => void) {
    this.fileListeners.add(listener);
    return () => void this.fileListeners.delete(listener);
  }
  /** Another program writes the file (or deletes it, with null); the watch reports it. */
  changeOnDisk(path: string, text: string | null) {
    if (text === null) this.files.delete(path);
    else this.files.set(path, text);
    this.times.set(path, ++this.clock);
    for (const listener of this.fileListeners) listener(path);
  }
  release() {
    for (const resolve of this.held.splice(0)) resolve();
  }
  async readBackup() {
    return this.backup;
  }
  async writeBackup(content: string) {
    if (this.failBackup !== null) throw this.failBackup;
    this.backup = content;
  }
  message(text: string) {
    this.messages.push(text);
  }
  async ask(text: string, choices?: Choices) {
    this.questions.push(text);
    this.choices.push(choices);
    return this.answers.shift() ?? true;
  }
  async openDialog() {
    return this.nextOpen;
  }
  async launchFile() {
    if (this.failLaunch !== null) throw this.failLaunch;
    return this.launch;
  }
  async saveDialog(_filters: unknown, defaultPath: string) {
    this.saveProposals.push(defaultPath);
    return this.nextSave;
  }
}

export function makeWorkspace(storage: Storage = new MemoryStorage()) {
  const host = new FakeHost();
  const editor = new FakeEditor();
  const workspace = new Workspace({ host, editor, storage, pathStyle: "posix", now: () => new Date(1000) });
  editor.onUpdate = workspace.onEditorUpdate;
  return { host, editor, workspace, storage };
}

/** Lets pending promise callbacks run. */
export async function settle(): Promise<void> {
  // Enough turns for a chain of host answers (a save asks for the stamp, writes, asks again).
  for (let i = 0; i < 50; i++) await Promise.resolve();
}
