// Keeps the open tabs in the host's backup store, and puts them back at the next start.
import { watchCountdown } from "./countdown";
import type { Host } from "./ports";
import { planRestore, type BackedUpTab, type FileOnDisk } from "./restore_plan";
import { whenShownRead } from "./when_shown_read";
import { errorText, type Workspace } from "./workspace";

export const BACKUP_DELAY = 2000;
export const OLD_BACKUP_KEY = "tolve_backup";

/**
 * Writes the tab list 2 seconds after its last change, and at once after a change of which
 * tabs there are, of their flags or of the file text they stand on (a save, a reload): the
 * record never describes a file older than the one on disk for longer than that write takes.
 * Returns the function that stops it.
 */
export function startBackup(workspace: Workspace, host: Host): () => void {
  let failing = false;
  /** The standing of the tabs in the last record sent; null when it may not have been written. */
  let written: string | null = null;
  /** The write under way, and whether another is due once it is done. */
  let writing: Promise<void> | null = null;
  let again = false;
  // The last record stands until a long shown document is read in whole.
  const writer = whenShownRead(workspace, () => void write());

  // One write at a time: the host writes on worker threads, where an older record could land last.
  function write(): Promise<void> {
    if (writing) {
      again = true;
      return writing;
    }
    writing = (async () => {
      do {
        again = false;
        await writeOnce();
      } while (again);
    })().finally(() => (writing = null));
    return writing;
  }

  async function writeOnce() {
    // The shown tab is refreshed from the editor first, or typing since the last switch is lost.
    const tabs = workspace.tabsForBackup();
    const standing = standingOf(workspace);
    const record = JSON.stringify(
      tabs.map(({ path, content, isModified, isNew, basePrint, textPrint }) => ({ path, content, isModified, isNew, basePrint, textPrint })),
    );
    // Taken as written as soon as it is sent, so that edits meanwhile wait for the delay again.
    written = standing;
    try {
      await host.writeBackup(record);
      failing = false;
    } catch (error) {
      if (written === standing) written = null;
      console.error("备份写入失败:", error);
      if (!failing) host.message(`自动备份失败，未保存内容可能无法恢复: ${errorText(error)}`);
      failing = true;
    }
  }

  const stop = watchCountdown(
    workspace,
    ({ tabsVersion, settings }) => [tabsVersion, settings.autoBackup],
    ({ tabs, settings }) =>
      !settings.autoBackup || tabs.length === 0
        ? null
        : { delay: standingOf(workspace) === written ? BACKUP_DELAY : 0, run: writer.run },
  );
  return () => {
    stop();
    writer.cancel();
  };
}

/** Which tabs are open, with their flags and the file text each stands on; not their contents. */
function standingOf(workspace: Workspace): string {
  return JSON.stringify(workspace.state.tabs.map(({ path, isModified, isNew }) => [path, isModified, isNew, workspace.basePrintOf(path)]));
}

/**
 * The tabs of a backup record; entries without a usable path are dropped, and repeated paths.
 * Fields of the wrong type count as missing.
 */
export function parseBackupRecord(text: string): BackedUpTab[] {
  const list: unknown = JSON.parse(text);
  if (!Array.isArray(list)) throw new Error("备份内容不是标签列表");
  const seen = new Set<string>();
  const tabs: BackedUpTab[] = [];
  for (const entry of list) {
    if (entry === null || typeof entry !== "object") continue;
    const { path, content, isModified, isNew, basePrint, textPrint } = entry as Record<string, unknown>;
    if (typeof path !== "string" || path === "" || seen.has(path)) continue;
    seen.add(path);
    const tab: BackedUpTab = { path, content: typeof content === "string" ? content : "", isModified: isModified === true, isNew: isNew === true };
    if (typeof basePrint === "string") tab.basePrint = basePrint;
    if (typeof textPrint === "string") tab.textPrint = textPrint;
    tabs.push(tab);
  }
  return tabs;
}

/**
 * Restores the tabs of the last backup: the host's store first, the old local-storage key second.
 * Each file is read before anything is shown, so that no tab shows backed-up text over a file
 * that moved on since (see `restoreChoice`).
 */
export async function restoreBackup(workspace: Workspace, host: Host, storage: Storage): Promise<void> {
  let tabs: BackedUpTab[];
  try {
    const text = await host.readBackup();
    if (text !== null && text !== "") {
      tabs = parseBackupRecord(text);
    } else {
      const old = storage.getItem(OLD_BACKUP_KEY);
      if (old === null) return;
      storage.removeItem(OLD_BACKUP_KEY);
      try {
        tabs = parseBackupRecord(old);
      } catch (error) {
        console.error("旧备份迁移失败:", error);
        return;
      }
    }
  } catch (error) {
    console.error("备份读取失败:", error);
    return;
  }
  const files = new Map<string, FileOnDisk>();
  for (const tab of tabs) if (!tab.isNew) files.set(tab.path, await fileOnDisk(workspace, host, tab.path));
  const plan = planRestore(tabs, files, workspace.pathStyle);
  workspace.restoreTabs(plan.tabs, plan.fileTexts, plan.bases);
}

async function fileOnDisk(workspace: Workspace, host: Host, path: string): Promise<FileOnDisk> {
  try {
    return { text: await workspace.disk.read(path) };
  } catch (error) {
    const stamp = await host.fileStamp(path).catch(() => undefined);
    if (stamp === null) return "missing";
    console.error("恢复时读取文件失败:", path, error);
    return "unreadable";
  }
}
