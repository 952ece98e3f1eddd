// Token classes for the lines a code view draws, from a line highlighter that follows the
// view's text; what lies before them is settled in idle time.
import { Facet, RangeSetBuilder, StateEffect } from "@codemirror/state";
import { Decoration, type DecorationSet, type EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import { inputPending } from "../input_pending";
import { LineHighlighter } from "./line_highlighter";

/** The language a code view is highlighted in (null: none). */
export const codeLanguage = Facet.define<string | null, string | null>({ combine: (values) => values[0] ?? null });

/** Dispatched when the highlighting of drawn lines changed outside an update. */
const rehighlighted = StateEffect.define<null>();

/** Budget of one idle slice, in milliseconds. */
const SLICE_BUDGET = 8;

const marks = new Map<string, Decoration>();
const mark = (classes: string) => {
  let found = marks.get(classes);
  if (!found) marks.set(classes, (found = Decoration.mark({ class: classes })));
  return found;
};

const whenIdle = (task: () => void): number =>
  typeof requestIdleCallback === "function" ? requestIdleCallback(task, { timeout: 1000 }) : window.setTimeout(task, 0);
const cancelIdle = (handle: number): void => (typeof cancelIdleCallback === "function" ? cancelIdleCallback(handle) : clearTimeout(handle));

class CodeHighlight {
  decorations: DecorationSet;
  readonly highlighter: LineHighlighter;
  private idle: number | null = null;

  constructor(private readonly view: EditorView) {
    this.highlighter = new LineHighlighter(view.state.facet(codeLanguage), view.state.doc);
    this.decorations = this.build();
    this.schedule();
  }

  update(update: ViewUpdate): void {
    const language = update.state.facet(codeLanguage);
    if (update.docChanged) this.highlighter.update(update.changes, update.state.doc);
    if (language !== update.startState.facet(codeLanguage)) this.highlighter.setLanguage(language);
    const asked = update.transactions.some((tr) => tr.effects.some((effect) => effect.is(rehighlighted)));
    if (update.docChanged || update.viewportChanged || asked || language !== update.startState.facet(codeLanguage)) {
      this.decorations = this.build();
      this.schedule();
    }
  }

  destroy(): void {
    if (this.idle !== null) cancelIdle(this.idle);
  }

  private build(): DecorationSet {
    const { from, to } = this.view.viewport;
    const builder = new RangeSetBuilder<Decoration>();
    for (const [start, end, classes] of this.highlighter.tokensIn(from, to)) builder.add(start, end, mark(classes));
    return builder.finish();
  }

  /** Settles the pieces before the drawn lines in idle slices that give way to input. */
  private schedule(): void {
    if (this.idle !== null) return;
    this.idle = whenIdle(() => {
      this.idle = null;
      if (inputPending()) return this.schedule();
      const { changed, done } = this.highlighter.settle(performance.now() + SLICE_BUDGET);
      if (changed) this.view.dispatch({ effects: rehighlighted.of(null) });
      if (!done) this.schedule();
    });
  }
}

export const codeHighlight = ViewPlugin.fromClass(CodeHighlight, { decorations: (plugin) => plugin.decorations });
