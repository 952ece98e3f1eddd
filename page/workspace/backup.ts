// Keeps the open tabs in the host's backup store, and puts them back at the next start.
import { watchCountdown } from "./countdown";
import type { Host } from "./ports";
import { whenShownRead } from "./when_shown_read";
import { errorText, type DocumentTab, type Workspace } from "./workspace";

export const BACKUP_DELAY = 2000;
export const OLD_BACKUP_KEY = "tolve_backup";

/** Writes the tab list 2 seconds after its last change; returns the function that stops it. */
export function startBackup(workspace: Workspace, host: Host): () => void {
  let failing = false;
  // The last record stands until a long shown document is read in whole.
  const writer = whenShownRead(workspace, () => void write());

  async function write() {
    // The shown tab is refreshed from the editor first, or typing since the last switch is lost.
    const record = JSON.stringify(workspace.tabsForBackup().map(({ path, content, isModified, isNew }) => ({ path, content, isModified, isNew })));
    try {
      await host.writeBackup(record);
      failing = false;
    } catch (error) {
      console.error("备份写入失败:", error);
      if (!failing) host.message(`自动备份失败，未保存内容可能无法恢复: ${errorText(error)}`);
      failing = true;
    }
  }

  const stop = watchCountdown(
    workspace,
    ({ tabsVersion, settings }) => [tabsVersion, settings.autoBackup],
    ({ tabs, settings }) => (!settings.autoBackup || tabs.length === 0 ? null : { delay: BACKUP_DELAY, run: writer.run }),
  );
  return () => {
    stop();
    writer.cancel();
  };
}

/** The tabs of a backup record; entries without a usable path are dropped, and repeated paths. */
export function parseBackupRecord(text: string): DocumentTab[] {
  const list: unknown = JSON.parse(text);
  if (!Array.isArray(list)) throw new Error("备份内容不是标签列表");
  const seen = new Set<string>();
  const tabs: DocumentTab[] = [];
  for (const entry of list) {
    if (entry === null || typeof entry !== "object") continue;
    const { path, content, isModified, isNew } = entry as Record<string, unknown>;
    if (typeof path !== "string" || path === "" || seen.has(path)) continue;
    seen.add(path);
    tabs.push({ path, content: typeof content === "string" ? content : "", isModified: isModified === true, isNew: isNew === true });
  }
  return tabs;
}

/** Restores the tabs of the last backup: the host's store first, the old local-storage key second. */
export async function restoreBackup(workspace: Workspace, host: Host, storage: Storage): Promise<void> {
  let tabs: DocumentTab[];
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
  workspace.restoreTabs(tabs);
  await workspace.rereadSaved(tabs);
}
