// The find bar in the document column: present while a document is shown, working on the rich
// editor, or on source mode's text while that is shown.
import type { Editor } from "@tiptap/core";
import { useMemo, useSyncExternalStore } from "react";
import { useWorkspace, useWorkspaceState } from "../views/workspace_context";
import FindBar from "./FindBar";
import { richFindTarget } from "./rich_target";
import { sourceFindTarget } from "./source_target";
import { shownSourceView, subscribeSourceView } from "./source_view";

export default function FindArea({ editor }: { editor: Editor }) {
  const workspace = useWorkspace();
  const visible = useWorkspaceState((s) => s.findReplaceVisible);
  const sourceMode = useWorkspaceState((s) => s.sourceMode);
  const currentFile = useWorkspaceState((s) => s.currentFile);
  const sourceView = useSyncExternalStore(subscribeSourceView, shownSourceView);
  const rich = useMemo(() => richFindTarget(editor), [editor]);
  const source = useMemo(() => (sourceView ? sourceFindTarget(sourceView) : null), [sourceView]);
  const target = sourceMode && source ? source : rich;
  return <FindBar target={target} visible={visible} onClose={() => workspace.hideFindReplace()} documentKey={currentFile ?? ""} />;
}
