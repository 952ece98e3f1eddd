// Writes the shown document to its file a few seconds after the last change.
import type { Host } from "./ports";
import { errorText, type Workspace, type WorkspaceState } from "./workspace";

/** Starts watching the workspace; returns the function that stops it. */
export function startAutosave(workspace: Workspace, host: Host): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let failing = false;
  let watched: unknown[] = [];

  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  async function write(path: string) {
    const { markdown, edits } = workspace.takeMarkdown(path);
    try {
      await host.writeFile(path, markdown);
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

  const check = () => {
    const next = key(workspace.state);
    if (next.every((value, i) => value === watched[i])) return;
    watched = next;
    cancel();
    const { settings, currentModified, currentFile, isNewDocument } = workspace.state;
    if (!settings.autoSave || !currentModified || currentFile === null || isNewDocument) return;
    timer = setTimeout(() => {
      timer = null;
      void write(currentFile);
    }, settings.autoSaveDelay * 1000);
  };

  const unsubscribe = workspace.subscribe(check);
  check();
  return () => {
    unsubscribe();
    cancel();
  };
}
