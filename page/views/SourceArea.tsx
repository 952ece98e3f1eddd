// Source mode's text area: the shown document's Markdown, edited as plain text. The editor holds
// the text while it is shown; the workspace reads it from there when it needs it.
import { useLayoutEffect, useRef } from "react";
import { showSourceView } from "../find/source_view";
import { createSourceEditor } from "./source_editor";
import { useWorkspace } from "./workspace_context";

export default function SourceArea() {
  const workspace = useWorkspace();
  const mount = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const editor = createSourceEditor(mount.current!, workspace.sourceText(), () => workspace.sourceEdited());
    const detach = workspace.attachSourceEditor(editor);
    const withdraw = showSourceView(editor.view);
    editor.view.focus();
    return () => {
      withdraw();
      detach();
      editor.destroy();
    };
  }, [workspace]);
  return <div ref={mount} className="source-area min-h-0 grow" style={{ background: "var(--bg-editor)" }} />;
}
