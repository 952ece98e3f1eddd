// Keeps the open documents in step with their files when another program changes them (a git
// pull, a sync client, a second editor). Every read and write of a document records the file's
// stamp (modification time and size); the host watches the files of the open tabs and reports a
// change, and every save compares the stamp on disk with the recorded one first. A file changed
// on disk reloads quietly into a tab without unsaved changes; a tab with unsaved changes asks
// which version wins, and nothing is written over the file before that answer.
import type { FileStamp, Host } from "./ports";
import type { Workspace } from "./workspace";

export const CHANGED_ON_DISK_QUESTION = "文件已在外部被修改。重新载入（放弃本地修改）还是保留本地版本？";
export const CHANGED_ON_DISK_CHOICES = { ok: "重新载入", cancel: "保留本地版本" };

/** Who writes: a save by hand recreates a deleted file, autosave leaves it deleted. */
export type WriteKind = "save" | "autosave";

const sameStamp = (a: FileStamp | null, b: FileStamp | null) =>
  a === b || (a !== null && b !== null && a.modified === b.modified && a.size === b.size);

export class DiskChanges {
  /** The stamp each file had when this page last read or wrote it; null when it had no file. */
  private readonly known = new Map<string, FileStamp | null>();
  /** Files being written by this page, with the number of writes under way. */
  private readonly writing = new Map<string, number>();
  /** Files whose change was reported while this page wrote them: looked at once the write ends. */
  private readonly deferred = new Set<string>();
  /** The open question about each file. */
  private readonly questions = new Map<string, Promise<boolean>>();
  /** Files gone from disk while their tab had no unsaved changes, with the tab's edit count then. */
  private readonly deletedClean = new Map<string, number>();
  /** The files the host watches, and the tab list they were taken from. */
  private watched: readonly string[] = [];
  private followedTabs: unknown = null;
  /** Files whose present stamp is being asked for, to serve as their reference. */
  private readonly baselines = new Set<string>();

  constructor(
    private readonly workspace: Workspace,
    private readonly host: Host,
  ) {}

  /**
   * Reads a document's file and records its stamp. The stamp is asked for first (the host answers
   * in order): a change between the two then shows as a change later, never as none.
   */
  async read(path: string): Promise<string> {
    const stamp = this.stampOf(path);
    const text = await this.host.readFile(path);
    this.record(path, await stamp);
    return text;
  }

  /**
   * Writes a document to its file, unless the file changed on disk since this page last read or
   * wrote it and the user chose the version on disk. Resolves false when nothing was written (the
   * tab was reloaded, or autosave met a deleted file); rejects with the host's error text.
   */
  async write(path: string, content: Parameters<Host["writeFile"]>[1], kind: WriteKind): Promise<boolean> {
    this.writing.set(path, (this.writing.get(path) ?? 0) + 1);
    try {
      if (!(await this.mayOverwrite(path, kind))) return false;
      await this.writeAndRecord(path, content);
      return true;
    } finally {
      this.writeEnded(path);
    }
  }

  /** Writes to a file the user chose in the save dialog (which asked about replacing it). */
  async writeChosen(path: string, content: Parameters<Host["writeFile"]>[1]): Promise<void> {
    this.writing.set(path, (this.writing.get(path) ?? 0) + 1);
    try {
      await this.writeAndRecord(path, content);
    } finally {
      this.writeEnded(path);
    }
  }

  /**
   * Starts following the open tabs: the host watches their files, and each reported change is
   * looked at. Returns the function that stops it.
   */
  start(): () => void {
    const stopEvents = this.host.onFileChanged((path) => void this.changed(path));
    const stopWatching = this.workspace.subscribe(() => this.follow());
    this.follow();
    return () => {
      stopEvents();
      stopWatching();
    };
  }

  /** A file of an open tab changed on disk, or was reported to. */
  async changed(path: string): Promise<void> {
    if (!this.fileTab(path)) return;
    if (this.writing.has(path)) return void this.deferred.add(path);
    const edits = this.workspace.editCount(path);
    const stamp = await this.stampOf(path);
    const tab = this.fileTab(path);
    if (!tab || stamp === undefined) return;
    if (this.writing.has(path)) return void this.deferred.add(path);
    const known = this.known.get(path);
    if (known === undefined) return this.record(path, stamp);
    if (sameStamp(stamp, known)) return;
    if (stamp === null) {
      // The text stays, marked modified: a save by hand writes the file again.
      if (!tab.isModified) this.deletedClean.set(path, edits);
      this.workspace.markChangedOnDisk(path);
      return;
    }
    const cleanSince = this.deletedClean.get(path);
    const untouched = !tab.isModified || (cleanSince !== undefined && cleanSince === this.workspace.editCount(path));
    if (untouched && edits === this.workspace.editCount(path) && !this.questions.has(path)) {
      await this.reload(path, edits);
    } else {
      await this.ask(path);
    }
  }

  private async mayOverwrite(path: string, kind: WriteKind): Promise<boolean> {
    // The question may be open already (the watch reported the change); its answer decides.
    const open = this.questions.get(path);
    if (open) return !(await open);
    const known = this.known.get(path);
    if (known === undefined) return true; // never read from disk: nothing to compare with
    const stamp = await this.stampOf(path);
    if (stamp === undefined || sameStamp(stamp, known)) return true;
    if (stamp === null) return kind === "save";
    return !(await this.ask(path));
  }

  private async writeAndRecord(path: string, content: Parameters<Host["writeFile"]>[1]): Promise<void> {
    const written = this.host.writeFile(path, content);
    // Asked right behind the write, so that the host answers with the stamp of this very write.
    const stamp = this.stampOf(path);
    await written;
    this.record(path, await stamp);
    this.deletedClean.delete(path);
  }

  private writeEnded(path: string): void {
    const left = (this.writing.get(path) ?? 1) - 1;
    if (left > 0) return void this.writing.set(path, left);
    this.writing.delete(path);
    if (this.deferred.delete(path)) void this.changed(path);
  }

  /**
   * Asks whether the version on disk replaces the tab's; one question per file at a time.
   * Resolves true when the tab was reloaded, false when the local version stays (and the file's
   * present stamp is taken as known, so that the next save goes ahead).
   */
  private ask(path: string): Promise<boolean> {
    let question = this.questions.get(path);
    if (question) return question;
    question = (async () => {
      const stamp = await this.stampOf(path);
      if (!(await this.host.ask(CHANGED_ON_DISK_QUESTION, CHANGED_ON_DISK_CHOICES))) {
        if (stamp !== undefined) this.record(path, stamp);
        return false;
      }
      return this.reload(path, null);
    })().finally(() => this.questions.delete(path));
    this.questions.set(path, question);
    return question;
  }

  /**
   * Puts the file's text into its tab. `edits`: the tab's edit count when the reload was decided
   * without asking; an edit made meanwhile turns the reload into the question.
   */
  private async reload(path: string, edits: number | null): Promise<boolean> {
    let text: string;
    try {
      text = await this.read(path);
    } catch (error) {
      // Gone again, or no longer text: the tab keeps what it shows; a later change is heard.
      console.error("重新载入失败:", error);
      return false;
    }
    if (!this.fileTab(path)) return false;
    if (edits !== null && edits !== this.workspace.editCount(path)) return this.ask(path);
    this.deletedClean.delete(path);
    this.workspace.reloadFromDisk(path, text);
    return true;
  }

  /** Keeps the host's watch on the files of the open tabs, and a stamp for each of them. */
  private follow(): void {
    const { tabs } = this.workspace.state;
    if (tabs === this.followedTabs) return; // a keystroke in a modified tab keeps the list
    this.followedTabs = tabs;
    const paths = [...new Set(tabs.filter((tab) => !tab.isNew).map((tab) => tab.path))];
    if (paths.length === this.watched.length && paths.every((path, i) => path === this.watched[i])) return;
    // A closed file's stamp is of no use: opened again, it is read again.
    for (const path of this.watched) if (!paths.includes(path)) this.known.delete(path);
    this.watched = paths;
    this.host.watchFiles(paths).catch((error) => console.error("监视文件失败:", error));
    // Tabs that came without a read (restored, renamed): their file as it is now is the reference.
    for (const path of paths) {
      if (this.known.has(path) || this.baselines.has(path)) continue;
      this.baselines.add(path);
      void this.stampOf(path).then((stamp) => {
        this.baselines.delete(path);
        if (!this.known.has(path)) this.record(path, stamp);
      });
    }
  }

  private fileTab(path: string) {
    return this.workspace.state.tabs.find((tab) => tab.path === path && !tab.isNew);
  }

  /** The file's stamp; undefined when the host could not tell. */
  private stampOf(path: string): Promise<FileStamp | null | undefined> {
    return this.host.fileStamp(path).catch((error) => {
      console.error("读取文件时间失败:", error);
      return undefined;
    });
  }

  private record(path: string, stamp: FileStamp | null | undefined): void {
    if (stamp === undefined) this.known.delete(path);
    else this.known.set(path, stamp);
  }
}
