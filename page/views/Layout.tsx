// The window's page: title bar, the main row with the document column, the status bar, and the
// layers above them.
import { Settings as SettingsIcon } from "lucide-react";
import EditorArea, { type EditorHost } from "./EditorArea";
import SettingsDialog from "./SettingsDialog";
import StatusBar from "./StatusBar";
import TabBar from "./TabBar";
import WelcomeScreen from "./WelcomeScreen";
import { useWorkspace, useWorkspaceState } from "./workspace_context";

export default function Layout({ editor }: { editor: EditorHost }) {
  const workspace = useWorkspace();
  const shown = useWorkspaceState((s) => s.currentFile !== null);
  const settingsOpen = useWorkspaceState((s) => s.settingsOpen);
  const settings = useWorkspaceState((s) => s.settings);
  return (
    <div className="flex h-screen w-screen flex-col overflow-hidden">
      <header
        className="flex h-10 shrink-0 items-center justify-end"
        style={{ background: "var(--bg-toolbar)", color: "var(--titlebar-fg)", padding: "0 8px" }}
      >
        {/* Stand-in until the title bar with its menus takes this strip. */}
        <button type="button" title="设置" aria-label="设置" className="titlebar-button" onClick={() => workspace.setSettingsOpen(true)}>
          <SettingsIcon size={14} />
        </button>
      </header>
      <div className="flex min-h-0 grow">
        <div className="flex min-w-0 grow flex-col">
          <TabBar />
          <EditorArea editor={editor} hidden={!shown} />
          {!shown && <WelcomeScreen />}
        </div>
      </div>
      <StatusBar />
      {settingsOpen && (
        <SettingsDialog settings={settings} onSave={(next) => workspace.saveSettings(next)} onClose={() => workspace.setSettingsOpen(false)} />
      )}
      <div className="shade-layer" aria-hidden="true" />
    </div>
  );
}
