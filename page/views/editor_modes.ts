// Keeps the editor's focus and typewriter modes in step with the workspace's flags: focus mode's
// look from the start (its flag is read from storage) and again when source mode gives the
// editor back; typewriter mode's hold on scrolling, with the caret's line brought to the middle
// when it is turned on and after every edit that is not a load.
import type { Editor } from "@tiptap/core";
import { centerCaret, setFocusModeActive, setTypingMode } from "../editor/extensions/focus_mode";
import type { Workspace } from "../workspace/workspace";

export function followEditorModes(workspace: Workspace, editor: Editor): () => void {
  let focus = false;
  let typing = false;
  let source = workspace.state.sourceMode;
  const sync = () => {
    const { focusMode, typingMode, sourceMode } = workspace.state;
    const editorBack = source && !sourceMode;
    source = sourceMode;
    if (focusMode !== focus || (editorBack && focusMode)) {
      focus = focusMode;
      setFocusModeActive(editor, focusMode);
    }
    if (typingMode !== typing) {
      typing = typingMode;
      setTypingMode(editor, typingMode);
      if (typingMode) centerCaret(editor);
    }
  };
  const afterEdit = () => {
    if (!workspace.state.loadingContent) centerCaret(editor);
  };
  sync();
  const unsubscribe = workspace.subscribe(sync);
  editor.on("update", afterEdit);
  return () => {
    unsubscribe();
    editor.off("update", afterEdit);
  };
}
