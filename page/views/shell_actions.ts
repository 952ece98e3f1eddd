// What the menus and the window's shortcuts do: one set of actions over the workspace and the
// editor, shared by both so that a menu entry and its keys always do the same thing.
import type { Editor } from "@tiptap/core";
import { appWindow, dialogs } from "../bridge";
import { exportHtml } from "../export/export_html";
import { bridgeExportHost } from "../export/host_export";
import { printDocument } from "../export/print_document";
import { imageImporter } from "../editor/image_importer";
import type { FolderActions } from "../sidebar/folder_actions";
import type { ShortcutActions } from "../workspace/shortcuts";
import { neighbourTab } from "../workspace/tab_cycle";
import type { Workspace } from "../workspace/workspace";
import { resetZoom, zoomIn, zoomOut } from "../workspace/zoom";
import { insertLink, type MenuScope } from "./menus";

const ask = (message: string): string | null => window.prompt(message);

export function shortcutActions(workspace: Workspace, editor: Editor, folders: FolderActions | null = null): ShortcutActions {
  return {
    save: () => void workspace.save(),
    openFolder: () => void folders?.openFolder(),
    openFile: () => void workspace.openFileDialog(),
    saveAs: () => void workspace.saveAs(),
    newFile: () => workspace.newFile(),
    closeCurrent: () => void workspace.closeCurrent(),
    zoomIn: () => zoomIn(),
    zoomOut: () => zoomOut(),
    resetZoom: () => resetZoom(),
    insertLink: () => insertLink({ editor, ask }),
    showFind: () => workspace.showFindReplace(),
    toggleSourceMode: () => workspace.toggleSourceMode(),
    nextTab: () => switchBeside(workspace, 1),
    previousTab: () => switchBeside(workspace, -1),
  };
}

function switchBeside(workspace: Workspace, step: 1 | -1): void {
  const path = neighbourTab(workspace.state.tabs, workspace.state.currentFile, step);
  if (path !== null) workspace.switchTab(path);
}

type MenuFlags = Pick<MenuScope, "typingMode" | "focusMode" | "theme" | "toggleTheme">;

export function menuScope(workspace: Workspace, editor: Editor, flags: MenuFlags, folders: FolderActions | null = null): MenuScope {
  const keys = shortcutActions(workspace, editor, folders);
  return {
    ...flags,
    editor,
    ask,
    onNewFile: keys.newFile,
    onOpenFile: keys.openFile,
    onOpenDir: keys.openFolder,
    onSave: keys.save,
    onSaveAs: keys.saveAs,
    onCloseFile: keys.closeCurrent,
    onFindReplace: keys.showFind,
    onInsertImage: () => void imageImporter()?.insertLocalImages(),
    onToggleSourceMode: keys.toggleSourceMode,
    onExportHtml: () => void exportHtml(workspace, bridgeExportHost),
    onExportPdf: () => void printDocument(workspace, editor),
    onToggleTypingMode: () => workspace.setTypingMode(!workspace.state.typingMode),
    onToggleFocusMode: () => workspace.setFocusMode(!workspace.state.focusMode),
    onOpenSettings: () => workspace.setSettingsOpen(true),
    onFeedback: () => workspace.setFeedbackOpen(true),
    onUserManual: () => dialogs.message("用户手册正在编写中，敬请期待"),
    onAboutProduct: () => workspace.setAboutBox("product"),
    onAboutMaker: () => workspace.setAboutBox("maker"),
    closeWindow: () => void appWindow.close().catch(console.error),
    zoomIn: keys.zoomIn,
    zoomOut: keys.zoomOut,
    resetZoom: keys.resetZoom,
  };
}
