// Focus mode's decoration and typewriter mode's hold on the editor's scrolling (see ../focus/).
import { Extension } from "@tiptap/core";
import "../focus/focus.css";
import { focusedBlockPlugin } from "../focus/focused_block";
import { typewriterPlugin } from "../focus/typewriter";

export { setFocusModeActive, focusModeActive } from "../focus/focused_block";
export { setTypingMode, centerCaret } from "../focus/typewriter";

export const FocusMode = Extension.create({
  name: "focusMode",
  addProseMirrorPlugins: () => [focusedBlockPlugin(), typewriterPlugin()],
});
