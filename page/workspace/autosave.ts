// Writes the shown document to its file a few seconds after the last change.
import { watchCountdown } from "./countdown";
import type { Host } from "./ports";
import { errorText, type Workspace, type WorkspaceState } from "./workspace";

/** How often an autosave waiting for a long document to be read in looks again, in ms. */
const READING_RETRY = 500;

/** Starts watching the workspace; returns the function that stops it. */
export function startAutosave(workspace: Workspace, host: Host): () => void {
  let failing = false;
  let waiting: ReturnType<typeof setTimeout> | null = null;

  async function write(path: string) {
    if (waiting !== null) clearTimeout(waiting);
    waiting = null;
    if (workspace.state.currentFile !== path) return;
    // A long document still being read in would be read whole at once, freezing typing for
    // seconds: the write waits until the reading in slices is done.
    if (workspace.readingShown()) return void (waiting = setTimeout(() => void write(path), READING_RETRY));
    const { markdown, edits } = workspace.takeMarkdown(path);
    try {
      // Nothing is written over a file changed on disk until the user chose this version.
      if (!(await workspace.disk.write(path, workspace.fileText(path, markdown), "autosave"))) return;
    } catch (error) {
      console.error("自动保存失败:", error);
      if (!failing) host.message(`自动保存失败: ${errorText(error)}`);
      failing = true;
      return;
    }
    failing = false;
    workspace.markSaved(path, markdown, edits);
  }

  // The countdown restarts whenever one of these changes; `revision` moves with every edit.
  const key = (s: WorkspaceState) => [s.settings, s.currentModified, s.currentFile, s.isNewDocument, s.revision];

  const stop = watchCountdown(workspace, key, ({ settings, currentModified, currentFile, isNewDocument }) =>
    !settings.autoSave || !currentModified || currentFile === null || isNewDocument
      ? null
      : { delay: settings.autoSaveDelay * 1000, run: () => void write(currentFile) },
  );
  return () => {
    stop();
    if (waiting !== null) clearTimeout(waiting);
  };
}
