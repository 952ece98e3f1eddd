// The window's page: title bar, the main row with the document column, the status bar, and the
// layers above them.
import type { Editor } from "@tiptap/core";
import { useCallback, useEffect, useMemo } from "react";
import FindArea from "../find/FindArea";
import ImageViewer from "../editor/images/ImageViewer";
import type { FolderActions } from "../sidebar/folder_actions";
import OutlinePanel from "../outline/OutlinePanel";
import Sidebar from "../sidebar/Sidebar";
import ServiceLayers from "../service/ServiceLayers";
import DropOverlay from "./DropOverlay";
import EditorArea, { type EditorHost } from "./EditorArea";
import type { KeyboardFocus } from "./keyboard_focus";
import { menuScope } from "./shell_actions";
import SettingsDialog from "./SettingsDialog";
import SourceArea from "./SourceArea";
import StatusBar from "./StatusBar";
import TabBar from "./TabBar";
import { useTheme } from "./ThemeProvider";
import TitleBar from "./TitleBar";
import WelcomeScreen from "./WelcomeScreen";
import { useWorkspace, useWorkspaceState } from "./workspace_context";

export default function Layout(props: { editor: EditorHost; tiptap: Editor; keyboard: KeyboardFocus; folders: FolderActions }) {
  const { editor, tiptap, keyboard, folders } = props;
  const workspace = useWorkspace();
  const currentFile = useWorkspaceState((s) => s.currentFile);
  const shown = currentFile !== null;
  const sourceMode = useWorkspaceState((s) => s.sourceMode);
  const typingMode = useWorkspaceState((s) => s.typingMode);
  const focusMode = useWorkspaceState((s) => s.focusMode);
  const settingsOpen = useWorkspaceState((s) => s.settingsOpen);
  const settings = useWorkspaceState((s) => s.settings);
  const { theme, toggleTheme } = useTheme();
  const lendKeyboard = useCallback(() => keyboard.lend(), [keyboard]);
  // The settings dialog has the keyboard while it is open and gives it back when it closes.
  useEffect(() => (settingsOpen ? keyboard.lend() : undefined), [settingsOpen, keyboard]);
  const scope = useMemo(
    () => menuScope(workspace, tiptap, { typingMode, focusMode, theme, toggleTheme }, folders),
    [workspace, tiptap, typingMode, focusMode, theme, toggleTheme, folders],
  );
  return (
    <div className="app-root flex h-full w-full flex-col overflow-hidden">
      <TitleBar scope={scope} />
      <div className="flex min-h-0 grow">
        <Sidebar actions={folders} lendKeyboard={lendKeyboard} />
        <div className="flex min-w-0 grow flex-col">
          <TabBar />
          {shown && <FindArea editor={tiptap} />}
          <EditorArea editor={editor} hidden={!shown || sourceMode} typewriter={typingMode} />
          {shown && sourceMode && <SourceArea />}
          {!shown && <WelcomeScreen onOpenDir={() => void folders.openFolder()} />}
        </div>
        {shown && <OutlinePanel editor={tiptap} currentFile={currentFile} />}
      </div>
      <StatusBar />
      <DropOverlay />
      {settingsOpen && (
        <SettingsDialog settings={settings} onSave={(next) => workspace.saveSettings(next)} onClose={() => workspace.setSettingsOpen(false)} />
      )}
      <ServiceLayers keyboard={keyboard} />
      <ImageViewer />
      <div className="shade-layer" aria-hidden="true" />
    </div>
  );
}
