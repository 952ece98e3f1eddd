// Stand-ins for the host and the editor in unit tests of the workspace.
import { vi } from "vitest";
import { wholeText, type DocumentEditor, type DocumentText, type Host, type ParkedDocument } from "./ports";
import { Workspace } from "./workspace";
import { MemoryStorage } from "./memory_storage";

/** An editor whose document is its display form as a string; Markdown is that string prefixed. */
export class FakeEditor implements DocumentEditor {
  doc = "";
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
    return `md:${this.doc}`;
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
  async writeFile(path: string, content: DocumentText) {
    if (this.holdWrites) await new Promise<void>((resolve) => this.held.push(resolve));
    if (this.failWrites !== null) throw this.failWrites;
    this.files.set(path, wholeText(content));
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
  async ask(text: string) {
    this.questions.push(text);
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
  for (let i = 0; i < 5; i++) await Promise.resolve();
}
