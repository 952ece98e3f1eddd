// Shown while no document is open: start something new, open something, or pick a recent file.
import { FilePlus, FileText, FolderOpen } from "lucide-react";
import type { ReactNode } from "react";
import { baseName, fileExtension, parentDir } from "../workspace/paths";
import { newestRecent } from "../workspace/recent_files";
import { useWorkspace, useWorkspaceState } from "./workspace_context";

export default function WelcomeScreen({ onOpenDir }: { onOpenDir?: () => void }) {
  const workspace = useWorkspace();
  const style = workspace.pathStyle;
  const recentFiles = useWorkspaceState((s) => s.recentFiles);
  return (
    <div className="min-h-0 grow overflow-y-auto" style={{ background: "var(--bg-editor)" }} data-testid="welcome">
      <div className="mx-auto flex flex-col" style={{ maxWidth: 480, padding: "48px 32px" }}>
        <h2 style={{ fontSize: 13, fontWeight: 600, marginBottom: 12 }}>开启雕刻</h2>
        <div className="flex flex-col gap-1">
          <WelcomeButton icon={<FilePlus size={16} />} label="新建文件" hint="Ctrl+N" delay={0.05} onClick={() => workspace.newFile()} />
          <WelcomeButton icon={<FileText size={16} />} label="打开文件" hint="Ctrl+O" delay={0.15} onClick={() => void workspace.openFileDialog()} />
          <WelcomeButton icon={<FolderOpen size={16} />} label="打开目录" hint="Ctrl+Shift+O" delay={0.25} onClick={() => onOpenDir?.()} />
        </div>
        {recentFiles.length > 0 && (
          <>
            <h3 className="uppercase" style={{ fontSize: 11, fontWeight: 600, color: "var(--text-tertiary)", margin: "28px 0 8px", letterSpacing: "0.05em" }}>
              Recent
            </h3>
            <ul className="flex flex-col">
              {newestRecent(recentFiles).map((path) => (
                <li key={path}>
                  <button
                    type="button"
                    title={path}
                    className="welcome-recent flex w-full items-center gap-2 text-left"
                    style={{ padding: "6px 10px", borderRadius: "var(--radius-sm)", fontSize: 13 }}
                    onClick={() => void workspace.openPath(path)}
                  >
                    <span style={{ color: "var(--accent-color)", fontWeight: 600, fontSize: 11 }}>
                      {["md", "markdown"].includes(fileExtension(path, style)) ? "M" : "T"}
                    </span>
                    <span className="min-w-0 grow truncate">{baseName(path, style)}</span>
                    <span className="truncate" style={{ fontSize: 11, maxWidth: 200, color: "var(--text-tertiary)" }}>
                      {parentDir(path, style)}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </>
        )}
      </div>
    </div>
  );
}

function WelcomeButton(props: { icon: ReactNode; label: string; hint: string; delay: number; onClick: () => void }) {
  return (
    <button
      type="button"
      className="welcome-action flex w-full items-center gap-3 text-left"
      style={{ animationDelay: `${props.delay}s`, padding: "10px 12px", borderRadius: "var(--radius-md)", fontSize: 13 }}
      onClick={props.onClick}
    >
      <span style={{ color: "var(--accent-color)" }}>{props.icon}</span>
      <span className="grow">{props.label}</span>
      <span style={{ fontSize: 11, color: "var(--text-tertiary)" }}>{props.hint}</span>
    </button>
  );
}
