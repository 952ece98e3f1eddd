// The strip along the bottom: the shown document's name, the counters and the last-saved time.
import { Check, Hash, Type } from "lucide-react";
import { useLayoutEffect, useRef } from "react";
import { baseName, documentBadge } from "../workspace/paths";
import type { WorkspaceState } from "../workspace/workspace";
import { useWorkspace, useWorkspaceState } from "./workspace_context";

/**
 * A counter's text, written straight into its element when the count changes. A React commit
 * while the editor has focus saves the selection by walking the editor's text up to the caret,
 * which costs milliseconds per commit in a big document.
 */
function useCounter(select: (state: WorkspaceState) => number, unit: string) {
  const workspace = useWorkspace();
  const element = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    let shown: string | null = null;
    const write = () => {
      const text = `${select(workspace.state).toLocaleString()} ${unit}`;
      if (text !== shown && element.current) element.current.textContent = shown = text;
    };
    write();
    return workspace.subscribe(write);
  }, [workspace, select, unit]);
  return element;
}

/** The time of day of the last save, in the 24-hour form of the program's language: 14:05:09. */
export const savedTime = (date: Date): string => date.toLocaleTimeString("zh-CN", { hourCycle: "h23" });

const selectWords = (state: WorkspaceState) => state.wordCount;
const selectLines = (state: WorkspaceState) => state.lineCount;

export default function StatusBar() {
  const style = useWorkspace().pathStyle;
  const currentFile = useWorkspaceState((s) => s.currentFile);
  const words = useCounter(selectWords, "字");
  const lines = useCounter(selectLines, "行");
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
          <span ref={words} />
        </span>
        <span className="flex items-center gap-1" title="行数" data-testid="status-lines">
          <Hash size={10} />
          <span ref={lines} />
        </span>
        {lastSaved && (
          <span className="flex items-center gap-1" title="上次保存时间" style={{ color: "var(--text-secondary)" }} data-testid="status-saved">
            <Check size={10} strokeWidth={2.5} color="#16A34A" />
            {savedTime(lastSaved)}
          </span>
        )}
      </div>
    </footer>
  );
}
