// Marks drawn by a long code block's code view for the editor's inline decorations inside the
// block (the find bar's highlights): the editor cannot draw into a view it does not own.
import { StateEffect, StateField, type Extension } from "@codemirror/state";
import { Decoration, EditorView as CodeView, type DecorationSet } from "@codemirror/view";
import type { DecorationSource } from "@tiptap/pm/view";

export interface CodeMark {
  from: number;
  to: number;
  className: string;
}

export const setCodeMarks = StateEffect.define<CodeMark[]>();

/** The decorations of the block's content that carry a `codeViewClass` in their spec, clamped into its text. */
export function markedRanges(decorations: DecorationSource, length: number): CodeMark[] {
  const marks: CodeMark[] = [];
  decorations.forEachSet((set) => {
    for (const decoration of set.find()) {
      const className = (decoration.spec as { codeViewClass?: string }).codeViewClass;
      const from = Math.max(0, decoration.from);
      const to = Math.min(length, decoration.to);
      if (className && from < to) marks.push({ from, to, className });
    }
  });
  return marks.sort((a, b) => a.from - b.from || a.to - b.to);
}

const marksField = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(marks, tr) {
    let next = marks.map(tr.changes);
    for (const effect of tr.effects) {
      if (effect.is(setCodeMarks)) {
        next = Decoration.set(effect.value.map(({ from, to, className }) => Decoration.mark({ class: className }).range(from, to)), true);
      }
    }
    return next;
  },
  provide: (field) => CodeView.decorations.from(field),
});

export const codeMarks: Extension = marksField;
