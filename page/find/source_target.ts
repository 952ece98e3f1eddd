// The find bar's target in source mode: the Markdown text of the source editor, searched line by
// line. The matches live in a field of that editor's state, mapped through each change and
// searched again where the text changed once typing pauses. Only the current match is drawn, as
// the selection it is; the other matches are not marked.
import { isolateHistory } from "@codemirror/commands";
import { EditorSelection, StateEffect, StateField, type Text, type Transaction } from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";
import { CURRENT_MATCH_CLASS, RESEARCH_DELAY } from "./find_plugin";
import type { FindTarget } from "./find_target";
import { freshList, mapList, matchAt, matchCount, NO_MATCHES, spliceList, type ChangedSpan, type MatchList, type Stretch } from "./match_list";
import { Haystack, type Match, type Matcher } from "./matcher";

interface SourceFind extends MatchList {
  matcher: Matcher | null;
}

const setSearch = StateEffect.define<Matcher | null>();
const setCurrent = StateEffect.define<number>();
const research = StateEffect.define<null>();

const INITIAL: SourceFind = { ...NO_MATCHES, matcher: null };

/** The matches in the lines of `text` that `from` to `to` touches. */
export function searchText(text: Text, matcher: Matcher, from = 0, to = text.length): { matches: Match[]; lines: Stretch } {
  const first = text.lineAt(Math.max(0, Math.min(from, text.length)));
  const last = text.lineAt(Math.max(first.from, Math.min(to, text.length)));
  const matches: Match[] = [];
  let pos = first.from;
  const lines = text.iterLines(first.number, last.number + 1);
  for (let step = lines.next(); !step.done; step = lines.next()) {
    if (step.value.length > 0) matcher(new Haystack(step.value), pos, matches);
    pos += step.value.length + 1;
  }
  return { matches, lines: [first.from, last.to] };
}

const currentMark = Decoration.mark({ class: CURRENT_MATCH_CLASS });

function currentMatchOf(find: SourceFind): DecorationSet {
  const match = matchAt(find, find.current);
  return match ? Decoration.set(currentMark.range(match.from, match.to)) : Decoration.none;
}

function changedStretch(tr: Transaction): Stretch | null {
  let changed: Stretch | null = null;
  tr.changes.iterChangedRanges((_fromA, _toA, fromB, toB) => {
    changed = changed ? [Math.min(changed[0], fromB), Math.max(changed[1], toB)] : [fromB, toB];
  });
  return changed;
}

/** The span the change replaced, for the list to move its matches past it without mapping each. */
function changedSpan(tr: Transaction): ChangedSpan | undefined {
  let span: ChangedSpan | undefined;
  tr.changes.iterChangedRanges((fromA, toA, _fromB, toB) => {
    span = { start: span?.start ?? fromA, end: toA, delta: toB - toA };
  });
  return span;
}

const findField = StateField.define<SourceFind>({
  create: () => INITIAL,
  update(value, tr) {
    let next = value;
    if (tr.docChanged && next.matcher) {
      const list = mapList(next, (pos, assoc) => tr.changes.mapPos(pos, assoc), changedStretch(tr), changedSpan(tr));
      next = { ...next, ...list };
    }
    for (const effect of tr.effects) {
      if (effect.is(setSearch)) {
        const matches = effect.value ? searchText(tr.state.doc, effect.value).matches : [];
        next = { ...freshList(matches), matcher: effect.value };
      } else if (effect.is(setCurrent) && matchCount(next) > 0) {
        next = { ...next, current: Math.max(0, Math.min(effect.value, matchCount(next) - 1)) };
      } else if (effect.is(research) && next.matcher && next.dirty) {
        const found = searchText(tr.state.doc, next.matcher, next.dirty[0], next.dirty[1]);
        next = { ...next, ...spliceList(next, found.matches, found.lines) };
      }
    }
    return next;
  },
  provide: (field) => EditorView.decorations.from(field, currentMatchOf),
});

const listenersOf = new WeakMap<EditorView, Set<() => void>>();
const timers = new WeakMap<EditorView, ReturnType<typeof setTimeout>>();

/** The find field and its listeners, added to a source editor the first time the bar works on it. */
function prepare(view: EditorView): Set<() => void> {
  let listeners = listenersOf.get(view);
  if (listeners) return listeners;
  const created = new Set<() => void>();
  listeners = created;
  listenersOf.set(view, created);
  const watcher = EditorView.updateListener.of((update) => {
    const state = update.state.field(findField, false);
    if (state?.dirty) {
      clearTimeout(timers.get(update.view));
      timers.set(update.view, setTimeout(() => settle(update.view), RESEARCH_DELAY));
    }
    created.forEach((listener) => listener());
  });
  view.dispatch({ effects: StateEffect.appendConfig.of([findField, watcher]) });
  return created;
}

function settle(view: EditorView): void {
  clearTimeout(timers.get(view));
  const state = view.state.field(findField, false);
  if (state?.dirty) view.dispatch({ effects: research.of(null) });
}

export function sourceFindTarget(view: EditorView): FindTarget {
  const listeners = prepare(view);
  const find = () => view.state.field(findField, false) ?? INITIAL;

  const show = (index: number) => {
    const match = matchAt(find(), index);
    if (!match) return;
    view.dispatch({
      effects: [setCurrent.of(index), EditorView.scrollIntoView(match.from, { y: "center" })],
      selection: EditorSelection.single(match.from, match.to),
    });
  };

  const search = (matcher: Matcher | null, reveal: boolean) => {
    if (!matcher && !find().matcher) return;
    view.dispatch({ effects: setSearch.of(matcher) });
    if (reveal && find().current >= 0) show(find().current);
  };

  return {
    position: () => ({ count: matchCount(find()), current: find().current }),
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    search,
    show,
    settle: () => settle(view),
    replace(matcher, replacement) {
      const fresh = searchText(view.state.doc, matcher).matches;
      if (fresh.length === 0) return false;
      const match = fresh[Math.max(0, Math.min(find().current, fresh.length - 1))];
      view.focus();
      view.dispatch({
        changes: { from: match.from, to: match.to, insert: replacement },
        selection: EditorSelection.cursor(match.from + replacement.length),
        annotations: isolateHistory.of("full"),
        userEvent: "input.replace",
      });
      search(matcher, true);
      return true;
    },
    replaceAll(matcher, replacement) {
      const fresh = searchText(view.state.doc, matcher).matches;
      if (fresh.length === 0) return 0;
      view.dispatch({
        changes: fresh.map(({ from, to }) => ({ from, to, insert: replacement })),
        annotations: isolateHistory.of("full"),
        userEvent: "input.replace.all",
      });
      search(matcher, false);
      return fresh.length;
    },
    focus: () => view.focus(),
  };
}
