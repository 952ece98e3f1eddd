// The strip along the bottom: the shown document's name, the counters and the last-saved time.
import { Check, Hash, Type } from "lucide-react";
import { baseName, documentBadge } from "../workspace/paths";
import { useWorkspace, useWorkspaceState } from "./workspace_context";

export default function StatusBar() {
  const style = useWorkspace().pathStyle;
  const currentFile = useWorkspaceState((s) => s.currentFile);
  const wordCount = useWorkspaceState((s) => s.wordCount);
  const lineCount = useWorkspaceState((s) => s.lineCount);
  const lastSaved = useWorkspaceState((s) => s.lastSaved);
  return (
    <footer
      className="flex h-8 shrink-0 items-center justify-between print:hidden"
      style={{ borderTop: "1px solid var(--border-light)", background: "var(--bg-primary)", color: "var(--text-secondary)", fontSize: 11, padding: "0 16px 0 12px" }}
    >
      <div className="flex min-w-0 items-center gap-1.5" data-testid="status-file">
        {currentFile === null ? (
          "未打开文件"
        ) : (
          <>
            <span style={{ fontSize: 12, fontWeight: 600, color: "var(--accent-color)" }}>{documentBadge(currentFile, style)}</span>
            <span className="truncate">{baseName(currentFile, style)}</span>
          </>
        )}
      </div>
      <div className="flex items-center gap-4" style={{ color: "var(--text-tertiary)" }}>
        <span className="flex items-center gap-1" title="字数" data-testid="status-words">
          <Type size={10} />
          {wordCount.toLocaleString()} 字
        </span>
        <span className="flex items-center gap-1" title="行数" data-testid="status-lines">
          <Hash size={10} />
          {lineCount.toLocaleString()} 行
        </span>
        {lastSaved && (
          <span className="flex items-center gap-1" title="上次保存时间" style={{ color: "var(--text-secondary)" }} data-testid="status-saved">
            <Check size={10} strokeWidth={2.5} color="#16A34A" />
            {lastSaved.toLocaleTimeString()}
          </span>
        )}
      </div>
    </footer>
  );
}
