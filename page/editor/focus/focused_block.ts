// Focus mode's plugin: while it is on, the editor's root carries the class "focus-mode" and the
// top-level block that holds the caret's text block the class "focused-block"; the stylesheet
// dims every other top-level block. The caret's text block may sit in a list, a quote or a
// table: their top-level block is lit whole, so that the caret's line is never dimmed. One node
// decoration on a top-level block, found from the selection with one resolve: the editor's
// windows of laid-out blocks are left alone, and the cost does not grow with the document.
import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import type { Mapping } from "@tiptap/pm/transform";
import { Decoration, DecorationSet } from "@tiptap/pm/view";
import { TEXT_BLOCKS } from "../block_source/block_forms";

export const FOCUS_MODE_CLASS = "focus-mode";
export const FOCUSED_BLOCK_CLASS = "focused-block";

/** `focusModeActive`: one per editor, shared by every state of it (a parked document's too). */
export interface FocusSwitch {
  active: boolean;
}

interface FocusState {
  focus: FocusSwitch;
  /** The top-level block lit, as its start and end, or null. */
  range: readonly [number, number] | null;
  decorations: DecorationSet;
}

export const focusModeKey = new PluginKey<FocusState>("focusMode");

/**
 * The top-level block around the text block that holds `from`, or null when no text block holds
 * it (a whole image or display formula selected at the top level, say).
 */
export function focusedRange(doc: ProseMirrorNode, from: number): [number, number] | null {
  const $from = doc.resolve(from);
  if ($from.depth === 0 || !$from.parent.isTextblock || !TEXT_BLOCKS.has($from.parent.type.name)) return null;
  return [$from.before(1), $from.after(1)];
}

function stateFor(focus: FocusSwitch, doc: ProseMirrorNode, from: number, previous?: FocusState, mapping?: Mapping): FocusState {
  const range = focusedRange(doc, from);
  if (previous && !range && !previous.range) return previous;
  if (previous && range && previous.range) {
    if (!mapping && range[0] === previous.range[0] && range[1] === previous.range[1]) return previous;
    // Mapped rather than made anew: making a set goes over every top-level block.
    if (mapping && mapping.map(previous.range[0], 1) === range[0] && mapping.map(previous.range[1], -1) === range[1]) {
      return { focus, range, decorations: previous.decorations.map(mapping, doc) };
    }
  }
  const decorations = range ? DecorationSet.create(doc, [Decoration.node(range[0], range[1], { class: FOCUSED_BLOCK_CLASS })]) : DecorationSet.empty;
  return { focus, range, decorations };
}

export function focusedBlockPlugin(): Plugin<FocusState> {
  const focus: FocusSwitch = { active: false };
  return new Plugin<FocusState>({
    key: focusModeKey,
    state: {
      init: (_config, state) => stateFor(focus, state.doc, state.selection.from),
      apply: (tr, previous) =>
        tr.docChanged ? stateFor(focus, tr.doc, tr.selection.from, previous, tr.mapping) : tr.selectionSet ? stateFor(focus, tr.doc, tr.selection.from, previous) : previous,
    },
    props: {
      decorations: (state) => (focus.active ? focusModeKey.getState(state)!.decorations : null),
      attributes: (): Record<string, string> => (focus.active ? { class: FOCUS_MODE_CLASS } : {}),
    },
  });
}

/** Turns focus mode's look on or off in the editor, at once. */
export function setFocusModeActive(editor: Editor, active: boolean): void {
  if (editor.isDestroyed) return;
  const own = focusModeKey.getState(editor.state);
  if (!own) return;
  own.focus.active = active;
  // The attributes prop keeps the class from now on; set here too, so that one lost while the
  // editor was hidden comes back.
  editor.view.dom.classList.toggle(FOCUS_MODE_CLASS, active);
  editor.view.dispatch(editor.state.tr.setMeta("addToHistory", false));
}

export function focusModeActive(editor: Editor): boolean {
  return focusModeKey.getState(editor.state)?.focus.active ?? false;
}
