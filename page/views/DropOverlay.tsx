// Shown while files are dragged over the window; lets the pointer through.
import { FileText } from "lucide-react";
import { useWorkspaceState } from "./workspace_context";

export default function DropOverlay() {
  const dragOver = useWorkspaceState((s) => s.dragOver);
  if (!dragOver) return null;
  return (
    <div
      className="drop-overlay fixed inset-0 flex items-center justify-center"
      style={{ zIndex: 900, pointerEvents: "none", background: "var(--accent-glow)" }}
    >
      <div
        className="flex flex-col items-center gap-3"
        style={{
          border: "2px dashed var(--accent-color)",
          borderRadius: 12,
          padding: "48px 96px",
          background: "var(--bg-primary)",
          boxShadow: "0 8px 32px rgb(0 0 0 / 18%)",
        }}
      >
        <FileText size={40} style={{ color: "var(--accent-color)" }} />
        <span style={{ fontSize: 16, fontWeight: 600, color: "var(--text-primary)" }}>松开鼠标打开文件</span>
      </div>
    </div>
  );
}
