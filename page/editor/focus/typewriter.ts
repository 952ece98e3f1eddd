// Typewriter mode's part in the editor: while it is on, the editor does not scroll the caret into
// view by itself, and `centerCaret` scrolls the editor area so that the caret's line stands in
// its middle. The caret's place comes from the editor (coordsAtPos of the selection's head), so
// it is right in a long document whose far blocks are not laid out.
import type { Editor } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";

export const EDITOR_SCROLL_ID = "editor-scroll";

/** `typingMode` as the editor sees it; one per editor, shared by every state of it. */
export interface TypewriterSwitch {
  on: boolean;
  /** A frame is already asked for. */
  frame: number | null;
  /** Frames left to look again after a scroll, while the blocks scrolled to are laid out. */
  settling: number;
}

/**
 * A long scroll in a long document lays out the blocks it reaches, whose measured heights move
 * the caret again: the caret is looked at again on the frames after a scroll, up to this many.
 */
const SETTLE_FRAMES = 4;

export const typewriterKey = new PluginKey<TypewriterSwitch>("typewriter");

export function typewriterPlugin(): Plugin<TypewriterSwitch> {
  const typewriter: TypewriterSwitch = { on: false, frame: null, settling: 0 };
  return new Plugin<TypewriterSwitch>({
    key: typewriterKey,
    state: { init: () => typewriter, apply: () => typewriter },
    props: {
      // True: the scroll is handled, that is, left out.
      handleScrollToSelection: () => typewriter.on,
    },
  });
}

function switchOf(editor: Editor): TypewriterSwitch | null {
  return editor.isDestroyed ? null : (typewriterKey.getState(editor.state) ?? null);
}

export function setTypingMode(editor: Editor, on: boolean): void {
  const typewriter = switchOf(editor);
  if (typewriter) typewriter.on = on;
}

/** The scroll offset that puts `caretTop` (a screen position) at the middle of the area, kept within its range. */
export function centredScrollTop(area: { top: number; scrollTop: number; clientHeight: number; scrollHeight: number }, caretTop: number): number {
  const offset = caretTop - area.top + area.scrollTop;
  const most = Math.max(0, area.scrollHeight - area.clientHeight);
  return Math.min(Math.max(offset - area.clientHeight / 2, 0), most);
}

/** The typewriter step: at the next frame, scrolls the editor area so the caret's line is in its middle. */
export function centerCaret(editor: Editor): void {
  const typewriter = switchOf(editor);
  if (!typewriter?.on) return;
  const area = editor.view.dom.ownerDocument.getElementById(EDITOR_SCROLL_ID);
  if (!area) return;
  typewriter.settling = SETTLE_FRAMES;
  if (typewriter.frame === null) typewriter.frame = requestAnimationFrame(() => centreAtFrame(editor, typewriter, area));
}

function centreAtFrame(editor: Editor, typewriter: TypewriterSwitch, area: HTMLElement): void {
  typewriter.frame = null;
  if (!typewriter.on || editor.isDestroyed || !area.isConnected) return;
  let caretTop: number;
  try {
    caretTop = editor.view.coordsAtPos(editor.state.selection.head).top;
  } catch {
    return; // no layout for the caret's place (the editor is hidden)
  }
  const box = area.getBoundingClientRect();
  const top = centredScrollTop({ top: box.top, scrollTop: area.scrollTop, clientHeight: area.clientHeight, scrollHeight: area.scrollHeight }, caretTop);
  if (Math.abs(top - area.scrollTop) < 1) return void (typewriter.settling = 0);
  area.scrollTop = top;
  if (--typewriter.settling > 0) typewriter.frame = requestAnimationFrame(() => centreAtFrame(editor, typewriter, area));
}
