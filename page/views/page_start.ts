// The page's start-up, in order, once per page: scrollbars, the workspace's timers, restore and
// launch file, then the drop events and the window's shortcuts for the page's lifetime.
import type { Editor } from "@tiptap/core";
import { events, invoke } from "../bridge";
import { imageImporter } from "../editor/image_importer";
import type { FolderActions } from "../sidebar/folder_actions";
import { startServiceFeatures } from "../service/start";
import { handleDrop, type PathInfo } from "../workspace/drop";
import type { Host } from "../workspace/ports";
import { installShortcuts } from "../workspace/shortcuts";
import { startWorkspace } from "../workspace/startup";
import type { Workspace } from "../workspace/workspace";
import { installScrollbarReveal } from "./scrollbar_reveal";
import { shortcutActions } from "./shell_actions";

let started = false;

export function startPage(workspace: Workspace, editor: Editor, host: Host, folders: FolderActions): void {
  if (started) return;
  started = true;
  installScrollbarReveal(document);
  void startWorkspace(workspace, host, localStorage);
  startServiceFeatures(workspace);
  subscribeDrops(workspace, host, folders);
  installShortcuts(window, shortcutActions(workspace, editor, folders));
}

function subscribeDrops(workspace: Workspace, host: Host, folders: FolderActions): void {
  // Drops queue behind each other, so that every path waits for the one before it.
  let queue = Promise.resolve();
  events.onDragDrop((event) => {
    if (event.type === "enter" || event.type === "over") return workspace.setDragOver(true);
    workspace.setDragOver(false);
    if (event.type !== "drop") return;
    const { paths } = event;
    queue = queue.then(() =>
      handleDrop(paths, {
        pathStyle: workspace.pathStyle,
        pathInfo: (path) => invoke<PathInfo>("path_info", { path }),
        openFolder: (path) => folders.listFolder(path),
        openPath: (path) => workspace.openPath(path),
        importImage: importerOrNull(),
        hasDocument: () => workspace.state.currentFile !== null,
        message: (text) => host.message(text),
      }).catch((error) => console.error(error)),
    );
  });
}

function importerOrNull(): ((path: string) => Promise<void>) | null {
  const importer = imageImporter();
  return importer ? (path) => importer.importImageFromPath(path) : null;
}
