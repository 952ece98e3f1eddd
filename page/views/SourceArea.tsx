// Source mode's text area: the shown document's Markdown, edited as plain text.
import { useWorkspace, useWorkspaceState } from "./workspace_context";

const SOURCE_FONT = "'JetBrains Mono', 'Fira Code', 'SF Mono', 'Monaco', 'Menlo', monospace";

export default function SourceArea() {
  const workspace = useWorkspace();
  const text = useWorkspaceState((s) => s.sourceText);
  return (
    <textarea
      className="source-area min-h-0 grow"
      value={text}
      spellCheck={false}
      onChange={(event) => workspace.setSourceText(event.target.value)}
      style={{
        border: "none",
        outline: "none",
        resize: "none",
        background: "var(--bg-editor)",
        color: "var(--text-primary)",
        padding: 48,
        fontSize: 14,
        lineHeight: 1.7,
        fontFamily: SOURCE_FONT,
      }}
    />
  );
}
