// Focus mode's plugin: while it is on, the editor's root carries the class "focus-mode" and the
// top-level block that holds the caret's text block the class "focused-block"; the stylesheet
// dims every other top-level block. The caret's text block may sit in a list, a quote or a
// table: their top-level block is lit whole, so that the caret's line is never dimmed.
//
// The class is put on the block's element by the plugin's view after each update, not by a
// decoration: any change of the document's decorations makes the view go over every top-level
// block, which in a long document cost tens of milliseconds per caret move. The element is found
// from the selection with one resolve and one look-up of the DOM at a position.
import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { TEXT_BLOCKS } from "../block_source/block_forms";
import { topLevelElementAt } from "../top_level_dom";

export const FOCUS_MODE_CLASS = "focus-mode";
export const FOCUSED_BLOCK_CLASS = "focused-block";

/** `focusModeActive`: one per editor, shared by every state of it (a parked document's too). */
export interface FocusSwitch {
  active: boolean;
}

export const focusModeKey = new PluginKey<FocusSwitch>("focusMode");

/**
 * The top-level block around the text block that holds `from`, or null when no text block holds
 * it (a whole image or display formula selected at the top level, say).
 */
export function focusedRange(doc: ProseMirrorNode, from: number): [number, number] | null {
  const $from = doc.resolve(from);
  if ($from.depth === 0 || !$from.parent.isTextblock || !TEXT_BLOCKS.has($from.parent.type.name)) return null;
  return [$from.before(1), $from.after(1)];
}

interface DomObserver {
  stopped?: (change: () => void) => void;
}

/**
 * Runs a change of the editor's DOM that is no edit: the view's observer would take a changed
 * class for a change of the block's content and read the block again.
 */
function unobserved(view: EditorView, change: () => void): void {
  const observer = (view as unknown as { domObserver?: DomObserver }).domObserver;
  if (observer?.stopped) observer.stopped(change);
  else change();
}

/** Keeps the class on the one element of the focused block, or on none while focus mode is off. */
class FocusedBlockView {
  private lit: HTMLElement | null = null;

  constructor(private readonly focus: FocusSwitch, view: EditorView) {
    this.update(view);
  }

  update(view: EditorView): void {
    const { state } = view;
    const range = this.focus.active ? focusedRange(state.doc, state.selection.from) : null;
    const element = range ? topLevelElementAt(view, range[0]) : null;
    // The view may have drawn the block anew since, without the class.
    if (element === this.lit && (!element || element.classList.contains(FOCUSED_BLOCK_CLASS))) return;
    unobserved(view, () => {
      this.lit?.classList.remove(FOCUSED_BLOCK_CLASS);
      element?.classList.add(FOCUSED_BLOCK_CLASS);
    });
    this.lit = element;
  }

  destroy(): void {
    this.lit?.classList.remove(FOCUSED_BLOCK_CLASS);
    this.lit = null;
  }
}

export function focusedBlockPlugin(): Plugin<FocusSwitch> {
  const focus: FocusSwitch = { active: false };
  return new Plugin<FocusSwitch>({
    key: focusModeKey,
    state: {
      init: () => focus,
      apply: (_tr, previous) => previous,
    },
    view: (view) => new FocusedBlockView(focus, view),
    props: {
      attributes: (): Record<string, string> => (focus.active ? { class: FOCUS_MODE_CLASS } : {}),
    },
  });
}

/** Turns focus mode's look on or off in the editor, at once. */
export function setFocusModeActive(editor: Editor, active: boolean): void {
  if (editor.isDestroyed) return;
  const focus = focusModeKey.getState(editor.state);
  if (!focus) return;
  focus.active = active;
  // The attributes prop keeps the class from now on; set here too, so that one lost while the
  // editor was hidden comes back.
  editor.view.dom.classList.toggle(FOCUS_MODE_CLASS, active);
  editor.view.dispatch(editor.state.tr.setMeta("addToHistory", false));
}

export function focusModeActive(editor: Editor): boolean {
  return focusModeKey.getState(editor.state)?.active ?? false;
}
