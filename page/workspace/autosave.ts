// Writes the shown document to its file a few seconds after the last change.
import { watchCountdown } from "./countdown";
import type { Host } from "./ports";
import { whenShownRead } from "./when_shown_read";
import { errorText, type Workspace, type WorkspaceState } from "./workspace";

/** Starts watching the workspace; returns the function that stops it. */
export function startAutosave(workspace: Workspace, host: Host): () => void {
  let failing = false;
  /** The file the countdown last ran out for. */
  let due: string | null = null;
  const writer = whenShownRead(workspace, () => void (due !== null && write(due)));

  async function write(path: string) {
    if (workspace.state.currentFile !== path) return;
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
      : {
          delay: settings.autoSaveDelay * 1000,
          run: () => {
            due = currentFile;
            writer.run();
          },
        },
  );
  return () => {
    stop();
    writer.cancel();
  };
}
