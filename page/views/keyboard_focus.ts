// Where the keyboard goes after the program itself moved things around: a document shown by an
// operation takes it (a new or opened one with the caret at its start, a switched-to one with its
// caret where it was), and whatever borrowed it for a while (a dialog, a prompt) gives it back to
// where it was. Every such decision is made here, so the views do not each call focus().
import type { Editor } from "@tiptap/core";
import { Selection } from "@tiptap/pm/state";
import { focusCaretPlugin } from "../editor/focus_caret";
import type { KeyboardFocusPort, ShownCaret } from "../workspace/ports";

/** Frames to wait for a shown document's editor to be laid out (it is hidden while nothing is shown). */
const FRAMES_TO_WAIT = 30;

export class KeyboardFocus implements KeyboardFocusPort {
  private pending: ShownCaret | null = null;

  constructor(private readonly editor: Editor) {
    editor.registerPlugin(focusCaretPlugin());
  }

  documentShown(caret: ShownCaret): void {
    this.pending = caret;
    // After the views have drawn the change: the editor may only now be displayed.
    queueMicrotask(() => this.settle(0));
  }

  private settle(frame: number): void {
    if (this.pending === null || this.editor.isDestroyed) return;
    const { dom } = this.editor.view;
    if (!dom.isConnected || dom.getClientRects().length === 0) {
      // Source mode or no document: the editor is not shown and has nothing to take.
      if (frame < FRAMES_TO_WAIT) requestAnimationFrame(() => this.settle(frame + 1));
      else this.pending = null;
      return;
    }
    const caret = this.pending;
    this.pending = null;
    const { view } = this.editor;
    if (caret === "start") view.dispatch(view.state.tr.setSelection(Selection.atStart(view.state.doc)).scrollIntoView());
    focusEditor(this.editor);
  }

  /**
   * Something takes the keyboard for a while; the function returned gives it back to the element
   * that had it, when that is still on the page.
   */
  lend(): () => void {
    const holder = document.activeElement;
    return () => {
      if (this.pending !== null) return; // a document shown meanwhile takes it instead
      if (holder && this.editor.view.dom.contains(holder)) return focusEditor(this.editor);
      if (holder instanceof HTMLElement && holder.isConnected && holder !== document.body) holder.focus({ preventScroll: true });
    };
  }
}

/** Focuses the editor with its own selection put into the page, so the first key lands at the caret. */
function focusEditor(editor: Editor): void {
  if (!editor.isDestroyed) editor.view.focus();
}
