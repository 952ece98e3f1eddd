// The find bar's matches in the rich editor, kept in the editor's state: each transaction maps
// them and a pause in typing searches the changed blocks again. Only the current match is drawn,
// as the selection it is (the find field holds the focus, so the editor's own selection is not
// seen); the other matches are not marked. The selection is never moved here; the bar does that
// when the user steps.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet, type EditorView } from "@tiptap/pm/view";
import { changedRange } from "../editor/offscreen/changed_range";
import { searchDocument } from "./document_search";
import { freshList, mapList, matchAt, matchCount, NO_MATCHES, spliceList, type ChangedSpan, type MatchList } from "./match_list";
import type { Match, Matcher } from "./matcher";

export const CURRENT_MATCH_CLASS = "find-match-current";
/** How long typing must pause before the changed blocks are searched again, in ms. */
export const RESEARCH_DELAY = 300;

export interface FindState extends MatchList {
  matcher: Matcher | null;
  /** The current match, drawn as a selection. */
  decorations: DecorationSet;
}

type FindMeta = { search: Matcher | null; matches?: Match[] } | { current: number } | { research: true };

export const findKey = new PluginKey<FindState>("find");

const INITIAL: FindState = { ...NO_MATCHES, matcher: null, decorations: DecorationSet.empty };

export function findState(state: EditorState): FindState {
  return findKey.getState(state) ?? INITIAL;
}

/**
 * Searches the whole document anew for `matcher` (null ends the search), or takes `matches`
 * found in the transaction's document already; the first match is current.
 */
export function setFindMatcher(tr: Transaction, matcher: Matcher | null, matches?: Match[]): Transaction {
  return tr.setMeta(findKey, { search: matcher, matches } satisfies FindMeta);
}

export function setCurrentMatch(tr: Transaction, current: number): Transaction {
  return tr.setMeta(findKey, { current } satisfies FindMeta);
}

/** Searches again, now, the blocks changed since the last search. */
export function researchChanged(view: EditorView): void {
  if (findState(view.state).dirty) view.dispatch(view.state.tr.setMeta(findKey, { research: true } satisfies FindMeta));
}

function listFor(tr: Transaction, previous: FindState, meta: FindMeta | undefined): { list: MatchList; matcher: Matcher | null } {
  const { matcher } = previous;
  if (meta && "search" in meta) {
    const matches = meta.search ? (meta.matches ?? searchDocument(tr.doc, meta.search).matches) : [];
    return { matcher: meta.search, list: freshList(matches) };
  }
  let list: MatchList = previous;
  if (tr.docChanged && matcher) list = mapList(list, (pos, assoc) => tr.mapping.map(pos, assoc), changedRange(tr), changedSpan(tr));
  if (meta && "current" in meta && matchCount(list) > 0) {
    list = { ...list, current: Math.max(0, Math.min(meta.current, matchCount(list) - 1)) };
  }
  if (meta && "research" in meta && matcher && list.dirty) {
    const found = searchDocument(tr.doc, matcher, list.dirty[0], list.dirty[1]);
    list = spliceList(list, found.matches, found.blocks);
  }
  return { list, matcher };
}

/** The span a one-step change (a key) replaced, for the list to move its matches past it without mapping each. */
function changedSpan(tr: Transaction): ChangedSpan | undefined {
  const { maps } = tr.mapping;
  if (maps.length !== 1) return undefined;
  let span: ChangedSpan | undefined;
  maps[0].forEach((oldStart, oldEnd, _newStart, newEnd) => {
    span = { start: span?.start ?? oldStart, end: oldEnd, delta: newEnd - oldEnd };
  });
  return span;
}

function nextState(tr: Transaction, previous: FindState): FindState {
  const meta = tr.getMeta(findKey) as FindMeta | undefined;
  if (!meta && !previous.matcher) return previous;
  const { list, matcher } = listFor(tr, previous, meta);
  return { ...list, matcher, decorations: drawnCurrent(tr, previous, list) };
}

/**
 * The current match's decoration: kept, or mapped through the change when the current match is
 * the one it was, moved by typing elsewhere. Making a set walks every top-level block, which a
 * keystroke in a long document cannot afford.
 */
function drawnCurrent(tr: Transaction, previous: FindState, list: MatchList): DecorationSet {
  const current = matchAt(list, list.current);
  if (!current) return DecorationSet.empty;
  const was = matchAt(previous, previous.current);
  if (was && !tr.docChanged && current.from === was.from && current.to === was.to) return previous.decorations;
  if (was && tr.docChanged && tr.mapping.map(was.from, 1) === current.from && tr.mapping.map(was.to, -1) === current.to) {
    return previous.decorations.map(tr.mapping, tr.doc);
  }
  return DecorationSet.create(tr.doc, [currentMatchDecoration(current)]);
}

function currentMatchDecoration({ from, to }: Match): Decoration {
  // `codeViewClass`: a long code block's own view draws it (see long_code_view.ts).
  return Decoration.inline(from, to, { class: CURRENT_MATCH_CLASS }, { codeViewClass: CURRENT_MATCH_CLASS, inclusiveStart: false, inclusiveEnd: false });
}

/** Searches the changed blocks again once typing has paused. */
class ResearchTimer {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly view: EditorView) {}

  update(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    if (!findState(this.view.state).dirty) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      researchChanged(this.view);
    }, RESEARCH_DELAY);
  }

  destroy(): void {
    if (this.timer !== null) clearTimeout(this.timer);
  }
}

/** The find bar's matches in the editor's state, with the current one drawn. */
export const FindMatches = Extension.create({
  name: "findMatches",

  addProseMirrorPlugins() {
    return [
      new Plugin<FindState>({
        key: findKey,
        state: {
          init: () => INITIAL,
          apply: (tr, previous) => nextState(tr, previous),
        },
        props: {
          decorations: (state) => findState(state).decorations,
        },
        view: (view) => new ResearchTimer(view),
      }),
    ];
  },
});
