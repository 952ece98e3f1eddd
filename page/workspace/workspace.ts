// The page's state of open documents and every operation on them. Views only read the state
// and call operations; timers (autosave, backup) watch the state from outside.
//
// Speed: a keystroke only flips flags and bumps counters. The display form of a document and the
// counters are produced when something needs them (a backup, a switch back, the status bar after
// typing pauses), and a document left by a switch keeps its editor state, so that returning to it
// parses nothing.
import { separatorOf, type PathStyle } from "../bridge/path_style";
import { unrepresentable } from "../editor/markdown/unrepresentable";
import {
  wholeText,
  type DocumentEditor,
  type DocumentFormat,
  type DocumentText,
  type FileFilter,
  type Host,
  type KeyboardFocusPort,
  type ParkedDocument,
  type ShownCaret,
} from "./ports";
import { baseName, parentDir } from "./paths";
import { readRecent, withRecent, withoutRecent, writeRecent } from "./recent_files";
import { readSettings, writeSettings, type Settings } from "./settings";
import { fileFrameOf, framedText, type FileFrame } from "./file_frame";
import { plainSourceText, type SourceText } from "./source_text";
import { DiskChanges } from "./disk_changes";
import { documentFormat } from "./document_format";
import type { BackedUpTab } from "./restore_plan";
import type { VersionAnswer } from "../service/requests";
import { textPrint } from "./text_print";

export interface DocumentTab {
  path: string;
  /** Display form; for the shown tab and for edited tabs it may lag behind (see `tabsForBackup`). */
  content: string;
  isModified: boolean;
  isNew: boolean;
}

export interface DirEntry {
  path: string;
  is_dir: boolean;
}

export interface WorkspaceState {
  tabs: readonly DocumentTab[];
  currentFile: string | null;
  currentModified: boolean;
  isNewDocument: boolean;
  wordCount: number;
  lineCount: number;
  lastSaved: Date | null;
  recentFiles: readonly string[];
  openedDir: string | null;
  dirFiles: readonly DirEntry[];
  findReplaceVisible: boolean;
  sourceMode: boolean;
  /** The source text at the moment source mode was entered or saved; the text itself is `sourceText()`. */
  sourceSnapshot: string;
  typingMode: boolean;
  focusMode: boolean;
  settings: Settings;
  settingsOpen: boolean;
  feedbackOpen: boolean;
  errorReportOpen: boolean;
  /** The newer version the update check found, while its dialog is shown. */
  updateInfo: VersionAnswer | null;
  /** The About box shown, if any. */
  aboutBox: AboutBox | null;
  dragOver: boolean;
  loadingContent: boolean;
  /** Bumps on every change of the shown document's content, loads included. */
  revision: number;
  /** Bumps whenever the tab list changes, every edit included. */
  tabsVersion: number;
}

export type AboutBox = "product" | "maker";

export interface WorkspaceOptions {
  host: Host;
  editor: DocumentEditor;
  storage: Storage;
  pathStyle: PathStyle;
  /** Gives a document shown by an operation the keyboard; none in tests that do not look at it. */
  keyboard?: KeyboardFocusPort;
  now?: () => Date;
  /** Delay of the counters after the last change, in ms. */
  countDelay?: number;
}

export const MARKDOWN_OPEN_FILTER: FileFilter = { name: "Markdown", extensions: ["md", "markdown", "txt"] };
export const MARKDOWN_SAVE_FILTER: FileFilter = { name: "Markdown", extensions: ["md"] };

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function untitledName(tabs: readonly DocumentTab[]): string {
  const taken = new Set(tabs.map((tab) => tab.path));
  let name = "未命名.md";
  for (let n = 1; taken.has(name); n++) name = `未命名${n}.md`;
  return name;
}

type Listener = () => void;

/**
 * Saved source text longer than this gets its display form from the editor when source mode is
 * left, rather than being converted at each save: converting megabytes takes seconds, and an
 * autosave would freeze typing that long.
 */
const CONVERTED_AT_SAVE = 256 * 1024;

export class Workspace {
  state: WorkspaceState;
  private readonly host: Host;
  private readonly editor: DocumentEditor;
  private readonly storage: Storage;
  private readonly keyboard: KeyboardFocusPort | null;
  readonly pathStyle: PathStyle;
  private readonly now: () => Date;
  private readonly countDelay: number;
  private readonly listeners = new Set<Listener>();
  /** Editor states of documents switched away from. */
  private readonly parked = new Map<string, ParkedDocument>();
  /** Tabs whose `content` lags behind their document (shown and edited, or loaded from Markdown). */
  private readonly stale = new Set<string>();
  /** Edits per tab, so that a save only clears the changes it wrote. */
  private readonly edits = new Map<string, number>();
  /** What each file had around its text when read (byte order mark, line ends), to write it back alike. */
  private readonly frames = new Map<string, FileFrame>();
  /** Fingerprint of the file text each tab's document was read from or last saved as (see `tabsForBackup`). */
  private readonly bases = new Map<string, string>();
  /** Texts of background tabs that were read again from disk, shown from there when switched to. */
  private readonly reloaded = new Map<string, string>();
  private countTimer: ReturnType<typeof setTimeout> | null = null;
  /** Reads and writes of documents, kept in step with changes other programs make to the files. */
  readonly disk: DiskChanges;
  /** Source mode's text: a string until the source editor takes it over. */
  private source: SourceText = plainSourceText("");

  constructor(options: WorkspaceOptions) {
    this.host = options.host;
    this.editor = options.editor;
    this.storage = options.storage;
    this.keyboard = options.keyboard ?? null;
    this.pathStyle = options.pathStyle;
    this.now = options.now ?? (() => new Date());
    this.countDelay = options.countDelay ?? 150;
    this.disk = new DiskChanges(this, options.host);
    this.state = {
      tabs: [],
      currentFile: null,
      currentModified: false,
      isNewDocument: false,
      wordCount: 0,
      lineCount: 0,
      lastSaved: null,
      recentFiles: readRecent(this.storage),
      openedDir: null,
      dirFiles: [],
      findReplaceVisible: false,
      sourceMode: false,
      sourceSnapshot: "",
      typingMode: false,
      focusMode: this.storage.getItem("focusMode") === "1",
      settings: readSettings(this.storage),
      settingsOpen: false,
      feedbackOpen: false,
      errorReportOpen: false,
      updateInfo: null,
      aboutBox: null,
      dragOver: false,
      loadingContent: false,
      revision: 0,
      tabsVersion: 0,
    };
    this.editor.onLineCountSettled?.(() => this.refreshCounts());
  }

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<WorkspaceState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  private setTabs(tabs: readonly DocumentTab[], patch: Partial<WorkspaceState> = {}): void {
    this.set({ ...patch, tabs, tabsVersion: this.state.tabsVersion + 1 });
  }

  dirOf(path: string | null): string {
    return path === null ? "" : parentDir(path, this.pathStyle);
  }

  private tabOf(path: string): DocumentTab | undefined {
    return this.state.tabs.find((tab) => tab.path === path);
  }

  // ---- the editor's change notification

  /** Called by the editor after every change of its document. */
  onEditorUpdate = (): void => {
    const { currentFile, loadingContent, tabs } = this.state;
    if (loadingContent || currentFile === null) return;
    this.edits.set(currentFile, (this.edits.get(currentFile) ?? 0) + 1);
    this.stale.add(currentFile);
    const nextTabs = tabs.some((tab) => tab.path === currentFile && !tab.isModified)
      ? tabs.map((tab) => (tab.path === currentFile ? { ...tab, isModified: true } : tab))
      : tabs;
    this.setTabs(nextTabs, { currentModified: true, revision: this.state.revision + 1 });
    this.scheduleCounts();
  };

  private scheduleCounts(): void {
    if (this.countTimer !== null) clearTimeout(this.countTimer);
    this.countTimer = setTimeout(() => {
      this.countTimer = null;
      this.refreshCounts();
    }, this.countDelay);
  }

  /** Recounts words and visual lines of the editor's document. */
  refreshCounts(): void {
    if (this.state.sourceMode) return this.countSourceText();
    const wordCount = this.editor.countWords();
    const lineCount = this.editor.countVisualLines();
    if (wordCount !== this.state.wordCount || lineCount !== this.state.lineCount) this.set({ wordCount, lineCount });
  }

  // ---- loading documents into the editor

  private load(run: () => void, patch: Partial<WorkspaceState>): void {
    this.editor.setFormat(this.formatOf(patch.currentFile !== undefined ? patch.currentFile : this.state.currentFile));
    this.state = { ...this.state, loadingContent: true };
    try {
      run();
    } finally {
      this.state = { ...this.state, loadingContent: false };
    }
    this.set({ ...patch, revision: this.state.revision + 1 });
    this.scheduleCounts();
  }

  /** Keeps the shown document's editor state for a later switch back. */
  private parkShown(): void {
    const { currentFile } = this.state;
    if (currentFile !== null && this.tabOf(currentFile)) this.parked.set(currentFile, this.editor.park());
  }

  /** Shows a tab of the list: its parked editor state, or its stored content. */
  private show(tab: DocumentTab, tabs: readonly DocumentTab[]): void {
    const dir = this.dirOf(tab.path);
    const parked = this.parked.get(tab.path);
    this.parked.delete(tab.path);
    const reloaded = this.reloaded.get(tab.path);
    this.reloaded.delete(tab.path);
    this.editor.setDir(dir);
    const load = parked
      ? () => this.editor.unpark(parked, dir)
      : reloaded !== undefined
        ? () => this.editor.loadMarkdown(reloaded, dir)
        : () => this.editor.loadDisplay(tab.content, dir);
    this.load(load, {
      tabs,
      tabsVersion: this.state.tabsVersion + 1,
      isNewDocument: tab.isNew,
      currentFile: tab.path,
      currentModified: tab.isModified,
      lastSaved: null,
    });
    this.focusShown("kept");
  }

  /** The document an operation just showed takes the keyboard. */
  private focusShown(caret: ShownCaret): void {
    this.keyboard?.documentShown(caret);
  }

  private showNothing(tabs: readonly DocumentTab[]): void {
    this.editor.setDir("");
    this.load(() => this.editor.loadDisplay("", ""), {
      tabs,
      tabsVersion: this.state.tabsVersion + 1,
      isNewDocument: false,
      currentFile: null,
      currentModified: false,
      wordCount: 0,
      lineCount: 0,
      lastSaved: null,
    });
  }

  // ---- source mode

  toggleSourceMode(): void {
    if (this.state.sourceMode) this.leaveSourceMode();
    else this.enterSourceMode();
  }

  private enterSourceMode(markdown = wholeText(this.editor.markdown(this.writing()))): void {
    this.source = plainSourceText(markdown);
    this.set({ sourceMode: true, sourceSnapshot: markdown });
  }

  /** The text of source mode, as typed. */
  sourceText(): string {
    return this.source.text();
  }

  /**
   * Lets the source editor hold the text from now on; it reports each change with `sourceEdited`.
   * Returns the function that takes the text back when the editor goes away.
   */
  attachSourceEditor(editor: SourceText): () => void {
    this.source = editor;
    return () => {
      if (this.source === editor) this.source = plainSourceText(this.state.sourceMode ? editor.text() : "");
    };
  }

  /** Replaces the whole source text, as one change of it. */
  setSourceText(sourceText: string): void {
    this.source.replace(sourceText);
    this.sourceEdited();
  }

  /** One change of the source text; any edit counts, also one undone by hand later. */
  sourceEdited(): void {
    const { currentFile, tabs } = this.state;
    if (currentFile === null) return;
    this.edits.set(currentFile, (this.edits.get(currentFile) ?? 0) + 1);
    const patch = { currentModified: true, revision: this.state.revision + 1 };
    if (tabs.some((tab) => tab.path === currentFile && !tab.isModified)) {
      this.setTabs(
        tabs.map((tab) => (tab.path === currentFile ? { ...tab, isModified: true } : tab)),
        patch,
      );
    } else {
      this.set(patch);
    }
    this.scheduleCounts();
  }

  private countSourceText(): void {
    const { words, lines } = this.source.counts();
    if (words !== this.state.wordCount || lines !== this.state.lineCount) this.set({ wordCount: words, lineCount: lines });
  }

  /**
   * Ends source mode by making the text, as typed, the shown document. Every way out (the toggle,
   * a switch, an opening, a new document) goes through here, so typed text is never dropped.
   * The text is read as a file is opened: a long one shows its first blocks at once and the rest
   * follows in slices; the tab's display form is taken from the editor when it is needed.
   */
  private leaveSourceMode(): void {
    if (!this.state.sourceMode) return;
    const { currentFile, sourceSnapshot } = this.state;
    const text = this.source.text();
    const { words, lines } = this.source.counts();
    this.source = plainSourceText("");
    const dir = this.dirOf(currentFile);
    const changed = text !== sourceSnapshot;
    if (currentFile !== null) this.stale.add(currentFile);
    const tabs = this.state.tabs.map((tab) => (tab.path === currentFile && changed && !tab.isModified ? { ...tab, isModified: true } : tab));
    this.load(() => this.editor.loadMarkdown(text, dir), {
      tabs,
      tabsVersion: this.state.tabsVersion + 1,
      currentModified: this.state.currentModified || changed,
      sourceMode: false,
      sourceSnapshot: "",
      wordCount: words,
      lineCount: lines,
    });
    this.focusShown("start");
  }

  // ---- modes and panels

  setTypingMode(typingMode: boolean): void {
    this.set({ typingMode });
  }

  setFocusMode(focusMode: boolean): void {
    this.storage.setItem("focusMode", focusMode ? "1" : "0");
    this.set({ focusMode });
  }

  /** Shows the find bar; an open one stays open. */
  showFindReplace(): void {
    if (!this.state.findReplaceVisible) this.set({ findReplaceVisible: true });
  }

  /** The find bar's close. */
  hideFindReplace(): void {
    if (this.state.findReplaceVisible) this.set({ findReplaceVisible: false });
  }

  setDragOver(dragOver: boolean): void {
    if (dragOver !== this.state.dragOver) this.set({ dragOver });
  }

  // ---- operations

  async openFileDialog(): Promise<void> {
    const path = await this.host.openDialog([MARKDOWN_OPEN_FILTER]);
    if (path !== null) await this.openPath(path);
  }

  async openPath(path: string): Promise<void> {
    if (path === this.state.currentFile) return;
    if (!this.tabOf(path)) {
      let text: string;
      try {
        text = await this.disk.read(path);
      } catch (error) {
        this.host.message(`打开失败: ${errorText(error)}`);
        return;
      }
      // Another opening of the same file may have finished while this one read it.
      if (!this.tabOf(path)) return this.showOpened(path, text);
      if (path === this.state.currentFile) return;
    }
    this.switchTab(path);
    this.addRecent(path);
  }

  private showOpened(path: string, fileText: string): void {
    const text = this.takeFileText(path, fileText);
    this.leaveSourceMode();
    this.parkShown();
    const dir = this.dirOf(path);
    this.stale.add(path);
    this.edits.set(path, 0);
    this.editor.setDir(dir);
    this.load(() => this.editor.loadMarkdown(text, dir), {
      tabs: [...this.state.tabs, { path, content: "", isModified: false, isNew: false }],
      tabsVersion: this.state.tabsVersion + 1,
      isNewDocument: false,
      currentFile: path,
      currentModified: false,
      lastSaved: null,
    });
    this.focusShown("start");
    // A text the editor cannot show as it stands is opened as source: a save then writes it back whole.
    const reason = this.formatOf(path) === "markdown" ? unrepresentable(text) : null;
    if (reason) {
      this.enterSourceMode(text);
      this.host.message(`${reason}，已在源码模式中打开。`);
    }
    this.addRecent(path);
  }

  switchTab(path: string): void {
    if (path === this.state.currentFile) return;
    this.leaveSourceMode();
    const tab = this.tabOf(path);
    if (!tab) return;
    this.parkShown();
    this.show(tab, this.state.tabs);
  }

  newFile(): void {
    this.leaveSourceMode();
    this.parkShown();
    const path = untitledName(this.state.tabs);
    this.edits.set(path, 0);
    this.stale.delete(path);
    this.editor.setDir("");
    this.load(() => this.editor.loadDisplay("", ""), {
      tabs: [...this.state.tabs, { path, content: "", isModified: false, isNew: true }],
      tabsVersion: this.state.tabsVersion + 1,
      isNewDocument: true,
      currentFile: path,
      currentModified: false,
      wordCount: 0,
      lineCount: 1,
      lastSaved: null,
    });
    this.focusShown("start");
  }

  async closeTab(path: string): Promise<void> {
    const tab = this.tabOf(path);
    if (!tab) return;
    if (tab.isModified && !(await this.host.ask(`「${baseName(path, this.pathStyle)}」未保存，是否关闭？`))) return;
    const index = this.state.tabs.findIndex((candidate) => candidate.path === path);
    if (index < 0) return;
    this.removeTab(path, index);
  }

  async closeCurrent(): Promise<void> {
    if (this.state.currentFile !== null) await this.closeTab(this.state.currentFile);
  }

  private removeTab(path: string, index: number): void {
    const tabs = this.state.tabs.filter((tab) => tab.path !== path);
    this.forget(path);
    if (path === this.state.currentFile) this.activateAfterClose(tabs, index);
    else this.setTabs(tabs);
  }

  private forget(path: string): void {
    this.frames.delete(path);
    this.bases.delete(path);
    this.reloaded.delete(path);
    this.parked.delete(path);
    this.stale.delete(path);
    this.edits.delete(path);
  }

  private activateAfterClose(tabs: readonly DocumentTab[], index: number): void {
    // The text belonged to the closed document: nothing is left to apply it to.
    if (this.state.sourceMode) {
      this.source = plainSourceText("");
      this.set({ sourceMode: false, sourceSnapshot: "" });
    }
    const next = tabs[Math.min(index, tabs.length - 1)];
    if (next) this.show(next, tabs);
    else this.showNothing(tabs);
  }

  /** Writes the shown document to its file; an untitled one goes through `saveAs`. */
  async save(): Promise<void> {
    const { currentFile, isNewDocument } = this.state;
    if (currentFile === null) return; // nothing is shown: nothing to save
    if (isNewDocument) return this.saveAs();
    const { markdown, edits } = this.takeMarkdown(currentFile);
    try {
      // Not written when the file changed on disk and the user took that version instead.
      if (!(await this.disk.write(currentFile, this.fileText(currentFile, markdown), "save"))) return;
    } catch (error) {
      this.host.message(`保存失败: ${errorText(error)}`);
      return;
    }
    this.markSaved(currentFile, markdown, edits);
  }

  /**
   * Writes the shown document to a chosen file and renames its tab there. The document folder
   * moves first, so that image links are written relative to where the file lands. A tab that
   * held the chosen file is closed: its content is no longer what the file holds.
   */
  async saveAs(): Promise<void> {
    const oldPath = this.state.currentFile;
    if (oldPath === null) return;
    const newPath = await this.host.saveDialog([MARKDOWN_SAVE_FILTER], oldPath);
    if (newPath === null || this.state.currentFile !== oldPath) return;
    this.editor.setDir(this.dirOf(newPath));
    // Written in the chosen file's format (a .txt as plain text); the tab takes it when it moves.
    this.editor.setFormat(this.formatOf(newPath));
    const { markdown, edits } = this.takeMarkdown(oldPath);
    this.editor.setFormat(this.formatOf(oldPath));
    try {
      await this.disk.writeChosen(newPath, this.fileText(oldPath, markdown));
    } catch (error) {
      if (this.state.currentFile === oldPath) this.editor.setDir(this.dirOf(oldPath));
      this.host.message(`保存失败: ${errorText(error)}`);
      return;
    }
    if (this.state.currentFile === oldPath) {
      this.renameTab(oldPath, newPath, markdown, edits);
    } else {
      // The user moved on while the file was written; the file is saved, the tab keeps its state.
      this.addRecent(newPath);
    }
  }

  private renameTab(oldPath: string, newPath: string, markdown: DocumentText, edits: number): void {
    this.editor.setFormat(this.formatOf(newPath));
    const unchanged = (this.edits.get(oldPath) ?? 0) === edits;
    if (newPath !== oldPath) {
      const held = this.state.tabs.find((tab) => tab.path === newPath);
      if (held) this.forget(newPath);
      this.moveTracking(oldPath, newPath);
    }
    this.bases.set(newPath, textPrint(this.fileText(newPath, markdown)));
    const sourceDisplay = this.state.sourceMode ? this.savedSourceDisplay(markdown, this.dirOf(newPath)) : null;
    if (sourceDisplay === null) this.stale.add(newPath);
    const tabs = this.state.tabs
      .filter((tab) => tab.path !== newPath || newPath === oldPath)
      .map((tab) =>
        tab.path === oldPath
          ? { path: newPath, content: sourceDisplay ?? tab.content, isModified: tab.isModified && !unchanged, isNew: false }
          : tab,
      );
    this.setTabs(tabs, {
      isNewDocument: false,
      currentFile: newPath,
      currentModified: this.state.currentModified && !unchanged,
      lastSaved: this.now(),
      ...this.savedSourceText(unchanged, markdown),
    });
    this.addRecent(newPath);
  }

  private moveTracking(from: string, to: string): void {
    const parked = this.parked.get(from);
    this.parked.delete(from);
    if (parked) this.parked.set(to, parked);
    if (this.stale.delete(from)) this.stale.add(to);
    this.edits.set(to, this.edits.get(from) ?? 0);
    this.edits.delete(from);
    const frame = this.frames.get(from);
    this.frames.delete(from);
    if (frame) this.frames.set(to, frame);
    const base = this.bases.get(from);
    this.bases.delete(from);
    if (base !== undefined) this.bases.set(to, base);
    const reloaded = this.reloaded.get(from);
    this.reloaded.delete(from);
    if (reloaded !== undefined) this.reloaded.set(to, reloaded);
  }

  /**
   * Records a successful write of `markdown` to `path`. Changes made since the Markdown was taken
   * (`edits` is the tab's edit count at that moment) keep the document modified.
   */
  markSaved(path: string, markdown: DocumentText, edits: number): void {
    const tab = this.tabOf(path);
    const shown = path === this.state.currentFile;
    const unchanged = (this.edits.get(path) ?? 0) === edits;
    if (tab) this.bases.set(path, textPrint(this.fileText(path, markdown)));
    let content = tab?.content ?? "";
    const sourceDisplay = shown && this.state.sourceMode ? this.savedSourceDisplay(markdown, this.dirOf(path)) : null;
    if (sourceDisplay !== null) {
      content = sourceDisplay;
      this.stale.delete(path);
    }
    const tabs = this.state.tabs.map((candidate) =>
      candidate.path === path ? { ...candidate, content, isModified: candidate.isModified && !unchanged } : candidate,
    );
    this.setTabs(tabs, {
      ...(shown ? { currentModified: this.state.currentModified && !unchanged, lastSaved: this.now() } : {}),
      ...this.savedSourceText(shown && unchanged, markdown),
    });
  }

  /** The display form of source text just written, or null for a long one (see `CONVERTED_AT_SAVE`). */
  private savedSourceDisplay(markdown: DocumentText, dir: string): string | null {
    const text = wholeText(markdown);
    return text.length > CONVERTED_AT_SAVE ? null : this.editor.markdownToDisplay(text, dir);
  }

  /** Saved source text is the new reference for leaving source mode: it is no longer a change. */
  private savedSourceText(savedAsShown: boolean, markdown: DocumentText): Partial<WorkspaceState> {
    return savedAsShown && this.state.sourceMode ? { sourceSnapshot: wholeText(markdown) } : {};
  }

  /** How the editor writes Markdown: untouched blocks as read, unless the settings ask otherwise. */
  private writing(): { normalise: boolean } {
    return { normalise: this.state.settings.normalizeMarkdown === true };
  }

  /** The text a write of `markdown` puts in the file read as `path`: with its byte order mark and line ends. */
  fileText(path: string, markdown: DocumentText): DocumentText {
    const frame = this.frames.get(path);
    return frame ? framedText(markdown, frame) : markdown;
  }

  /** The shown document's Markdown as a write takes it, with the edit count it holds. */
  takeMarkdown(path: string): { markdown: DocumentText; edits: number } {
    const markdown = this.state.sourceMode ? this.source.text() : this.editor.markdown(this.writing());
    return { markdown, edits: this.edits.get(path) ?? 0 };
  }

  /**
   * The tab list with every display form brought up to date, as the backup holds it. A parked
   * tab's refreshed form is kept in the list; the shown tab's is made anew each time, since the
   * editor holds its document anyway and a long document's form is a string of many megabytes.
   *
   * Each file tab carries the fingerprint of the file text its content started from, and the
   * shown modified tab also that of the text a save of it writes now: a restore tells by them
   * whether the file moved on after this record was taken (see `restoreChoice`).
   */
  tabsForBackup(): BackedUpTab[] {
    const { currentFile } = this.state;
    const stored = this.state.tabs.map((tab) => {
      const parked = this.parked.get(tab.path);
      if (!parked || !this.stale.delete(tab.path)) return tab;
      return { ...tab, content: this.editor.displayForm(parked) };
    });
    // Refreshed contents are the same documents: no new tab-list version, no new backup countdown.
    this.state = { ...this.state, tabs: stored };
    return stored.map((tab): BackedUpTab => {
      if (tab.isNew) return tab.path === currentFile ? { ...tab, content: this.shownForBackup(tab).content } : tab;
      const basePrint = this.bases.get(tab.path);
      const withBase = basePrint === undefined ? tab : { ...tab, basePrint };
      if (tab.path !== currentFile) return withBase;
      const { content, saves } = this.shownForBackup(tab);
      if (saves === undefined) return { ...tab, content };
      if (saves === null || !tab.isModified) return { ...withBase, content };
      return { ...withBase, content, textPrint: textPrint(this.fileText(tab.path, saves)) };
    });
  }

  /**
   * The shown tab's content for the backup, with the text a save of it writes (null where the
   * tab is unmodified and that text is not needed). In source mode the content is made from the
   * text as typed; a text too long to convert at each backup leaves the document as it was when
   * source mode began, whose file text is not known any more (`saves` undefined).
   */
  private shownForBackup(tab: DocumentTab): { content: string; saves?: DocumentText | null } {
    if (this.state.sourceMode) {
      const text = this.source.text();
      if (text.length > CONVERTED_AT_SAVE) return { content: this.editor.displayForm() };
      return { content: this.editor.markdownToDisplay(text, this.dirOf(tab.path)), saves: text };
    }
    const content = this.stale.has(tab.path) ? this.editor.displayForm() : tab.content;
    return { content, saves: tab.isModified && !tab.isNew ? this.takeMarkdown(tab.path).markdown : null };
  }

  /** Whether the shown document is still being read in or prepared (a long file just opened, or source text just left). */
  readingShown(): boolean {
    return this.editor.reading?.() ?? false;
  }

  /** The shown document's display form, up to date. */
  currentContent(): string {
    const { currentFile } = this.state;
    if (currentFile === null) return "";
    return this.tabsForBackup().find((tab) => tab.path === currentFile)?.content ?? "";
  }

  /**
   * Puts back the tabs of a backup; the first one is shown. `fileTexts`: the tabs shown from their
   * file as it is now rather than from the backup; `bases`: the fingerprints of the file texts
   * that the other tabs started from.
   */
  restoreTabs(
    tabs: readonly DocumentTab[],
    fileTexts: ReadonlyMap<string, string> = new Map(),
    bases: ReadonlyMap<string, string> = new Map(),
  ): void {
    if (tabs.length === 0) return;
    for (const tab of tabs) this.edits.set(tab.path, 0);
    for (const [path, print] of bases) this.bases.set(path, print);
    const [first] = tabs;
    const firstText = fileTexts.get(first.path);
    if (firstText !== undefined) {
      // Shown from its file at once, rather than from the backup and then again from the file.
      this.reloaded.set(first.path, this.takeFileText(first.path, firstText));
      this.stale.add(first.path);
    }
    this.show(first, tabs);
    for (const [path, text] of fileTexts) if (path !== first.path) this.reloadFromDisk(path, text);
  }

  /** Fingerprint of the file text the tab's document was read from or last saved as, if known. */
  basePrintOf(path: string): string | undefined {
    return this.bases.get(path);
  }

  /** Records what a file text read into a tab holds around its Markdown, and its fingerprint; returns the Markdown. */
  private takeFileText(path: string, fileText: string): string {
    const { text, frame } = fileFrameOf(fileText);
    this.frames.set(path, frame);
    this.bases.set(path, textPrint(fileText));
    return text;
  }

  // ---- changes other programs made to the files

  /** How the file at `path` is read and written: a .txt as plain text, the rest as Markdown. */
  private formatOf(path: string | null): DocumentFormat {
    return documentFormat(path, this.pathStyle);
  }

  /** Edits made to a tab's document so far; a different count later means it was edited since. */
  editCount(path: string): number {
    return this.edits.get(path) ?? 0;
  }

  /**
   * Puts a file's new text into its tab, as an opening would: unmodified, with a fresh undo
   * history. The shown tab shows it at once (in source mode as its text); another tab keeps it
   * until it is switched to, with its display form ready for the backup.
   */
  reloadFromDisk(path: string, fileText: string): void {
    if (!this.tabOf(path)) return;
    const text = this.takeFileText(path, fileText);
    // A write already under way no longer saves what the tab shows.
    this.edits.set(path, this.editCount(path) + 1);
    this.parked.delete(path);
    const dir = this.dirOf(path);
    const reloadedTabs = (content: string) =>
      this.state.tabs.map((tab) => (tab.path === path ? { ...tab, content, isModified: false } : tab));
    if (path !== this.state.currentFile) {
      this.reloaded.set(path, text);
      this.stale.delete(path);
      this.editor.setFormat(this.formatOf(path));
      const content = this.editor.markdownToDisplay(text, dir);
      this.editor.setFormat(this.formatOf(this.state.currentFile));
      return this.setTabs(reloadedTabs(content));
    }
    const { sourceMode } = this.state;
    this.stale.add(path);
    this.editor.setDir(dir);
    this.load(() => this.editor.loadMarkdown(text, dir), {
      tabs: reloadedTabs(""),
      tabsVersion: this.state.tabsVersion + 1,
      currentModified: false,
      ...(sourceMode ? { sourceSnapshot: text } : {}),
    });
    if (sourceMode) {
      // The hidden editor holds the new text too: the tab's display form can come from it now.
      this.source.replace(text);
      this.stale.delete(path);
      this.setTabs(reloadedTabs(this.editor.displayForm()));
    }
  }

  /** The file of a tab is gone from disk: its text stays, marked as not saved. */
  markChangedOnDisk(path: string): void {
    const tab = this.tabOf(path);
    if (!tab || tab.isModified) return;
    this.setTabs(
      this.state.tabs.map((candidate) => (candidate === tab ? { ...candidate, isModified: true } : candidate)),
      path === this.state.currentFile ? { currentModified: true } : {},
    );
  }

  // ---- recent files

  addRecent(path: string): void {
    const recentFiles = withRecent(this.state.recentFiles, path);
    if (recentFiles === this.state.recentFiles) return;
    writeRecent(this.storage, recentFiles);
    this.set({ recentFiles });
  }

  removeRecent(path: string): void {
    const recentFiles = withoutRecent(this.state.recentFiles, path);
    writeRecent(this.storage, recentFiles);
    this.set({ recentFiles });
  }

  // ---- the sidebar's folder and the effects of its rename and delete

  /** A successful listing of `openedDir`: the folder and its entries change together. */
  setListing(openedDir: string, dirFiles: readonly DirEntry[]): void {
    this.set({ openedDir, dirFiles });
  }

  /** `path` itself, or a path below it when it is a folder. */
  private within(path: string, folder: string): boolean {
    return path === folder || path.startsWith(folder + separatorOf(this.pathStyle));
  }

  /**
   * A file or folder was renamed from `from` to `to`: the recent entries, tabs and listing entries
   * of it and of everything below it take the new path; a tab keeps its content and modified flag.
   */
  renamePath(from: string, to: string): void {
    const moved = (path: string) => (this.within(path, from) ? to + path.slice(from.length) : path);
    const recentFiles = this.state.recentFiles.map(moved);
    writeRecent(this.storage, recentFiles);
    for (const tab of this.state.tabs) if (this.within(tab.path, from)) this.moveTracking(tab.path, moved(tab.path));
    const { currentFile } = this.state;
    const newCurrent = currentFile === null ? null : moved(currentFile);
    if (newCurrent !== currentFile && newCurrent !== null) this.editor.setDir(this.dirOf(newCurrent));
    this.setTabs(
      this.state.tabs.map((tab) => (this.within(tab.path, from) ? { ...tab, path: moved(tab.path) } : tab)),
      {
        recentFiles,
        dirFiles: this.state.dirFiles.map((entry) => (this.within(entry.path, from) ? { ...entry, path: moved(entry.path) } : entry)),
        currentFile: newCurrent,
      },
    );
  }

  /**
   * `path` went to the recycle bin. Its own tab closes without a question; tabs of files below a
   * deleted folder stay open with their text, marked modified, so that nothing unsaved is lost.
   */
  deletePath(path: string): void {
    const gone = (candidate: string) => this.within(candidate, path);
    const recentFiles = this.state.recentFiles.filter((entry) => !gone(entry));
    writeRecent(this.storage, recentFiles);
    this.set({ recentFiles, dirFiles: this.state.dirFiles.filter((entry) => !gone(entry.path)) });
    for (const tab of this.state.tabs) if (tab.path !== path && gone(tab.path)) this.markChangedOnDisk(tab.path);
    const index = this.state.tabs.findIndex((tab) => tab.path === path);
    if (index >= 0) this.removeTab(path, index);
  }

  // ---- export

  /** An export of `path` was written: the status bar shows the time, as after a save; nothing else changes. */
  markExported(path: string): void {
    if (path === this.state.currentFile) this.set({ lastSaved: this.now() });
  }

  // ---- settings and dialogs

  saveSettings(settings: Settings): void {
    writeSettings(this.storage, settings);
    this.set({ settings });
  }

  setSettingsOpen(settingsOpen: boolean): void {
    this.set({ settingsOpen });
  }

  setFeedbackOpen(feedbackOpen: boolean): void {
    this.set({ feedbackOpen });
  }

  setErrorReportOpen(errorReportOpen: boolean): void {
    this.set({ errorReportOpen });
  }

  setUpdateInfo(updateInfo: VersionAnswer | null): void {
    this.set({ updateInfo });
  }

  setAboutBox(aboutBox: AboutBox | null): void {
    this.set({ aboutBox });
  }
}
