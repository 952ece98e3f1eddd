// Token classes for the lines a code view draws, from a line highlighter that follows the
// view's text; what lies before them is settled in idle time.
import { Facet, RangeSetBuilder, StateEffect } from "@codemirror/state";
import { Decoration, type DecorationSet, type EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import { inputPending, sinceLastInput } from "../input_pending";
import { LineHighlighter } from "./line_highlighter";

/** The language a code view is highlighted in (null: none). */
export const codeLanguage = Facet.define<string | null, string | null>({ combine: (values) => values[0] ?? null });

/** Dispatched when the highlighting of drawn lines changed outside an update. */
const rehighlighted = StateEffect.define<null>();

/** Budget of one idle slice, in milliseconds. */
const SLICE_BUDGET = 8;
/** Settling waits until input has paused this long, in milliseconds: it is not needed while typing. */
const QUIET_AFTER_INPUT = 500;

const marks = new Map<string, Decoration>();
const mark = (classes: string) => {
  let found = marks.get(classes);
  if (!found) marks.set(classes, (found = Decoration.mark({ class: classes })));
  return found;
};

const whenIdle = (task: () => void): void => {
  if (typeof requestIdleCallback === "function") requestIdleCallback(task);
  else window.setTimeout(task, 0);
};

class CodeHighlight {
  decorations: DecorationSet;
  readonly highlighter: LineHighlighter;
  private timer: number | null = null;
  private destroyed = false;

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
    this.destroyed = true;
    if (this.timer !== null) clearTimeout(this.timer);
  }

  private build(): DecorationSet {
    const { from, to } = this.view.viewport;
    const builder = new RangeSetBuilder<Decoration>();
    for (const [start, end, classes] of this.highlighter.tokensIn(from, to)) builder.add(start, end, mark(classes));
    return builder.finish();
  }

  /** Settles the pieces before the drawn lines in idle slices, once input has paused. */
  private schedule(): void {
    if (this.timer !== null || this.destroyed) return;
    this.timer = window.setTimeout(() => {
      this.timer = null;
      whenIdle(() => this.settleSlice());
    }, QUIET_AFTER_INPUT);
  }

  private settleSlice(): void {
    if (this.destroyed) return;
    if (sinceLastInput() < QUIET_AFTER_INPUT || inputPending()) return this.schedule();
    const { changed, done } = this.highlighter.settle(performance.now() + SLICE_BUDGET);
    if (changed) this.view.dispatch({ effects: rehighlighted.of(null) });
    if (!done) whenIdle(() => this.settleSlice());
  }
}

export const codeHighlight = ViewPlugin.fromClass(CodeHighlight, { decorations: (plugin) => plugin.decorations });
