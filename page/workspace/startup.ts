// The workspace's start: its timers, the watch on the open files, the restore of the last backup,
// then the launch file.
import { startAutosave } from "./autosave";
import { restoreBackup, startBackup } from "./backup";
import type { Host } from "./ports";
import type { Workspace } from "./workspace";

/**
 * Runs once per workspace; a second call (a redrawn root) neither restores nor opens again.
 * The launch file is opened after the restore, so that it joins the restored tabs.
 */
export async function startWorkspace(workspace: Workspace, host: Host, storage: Storage): Promise<void> {
  if (started.has(workspace)) return;
  started.add(workspace);
  startAutosave(workspace, host);
  startBackup(workspace, host);
  workspace.disk.start();
  await restoreBackup(workspace, host, storage);
  let launch: string | null;
  try {
    launch = await host.launchFile();
  } catch (error) {
    console.error("获取启动文件路径失败:", error);
    return;
  }
  if (launch === null) return;
  try {
    await workspace.openPath(launch);
  } catch (error) {
    console.error("加载启动文件失败:", error);
  }
}

const started = new WeakSet<Workspace>();
