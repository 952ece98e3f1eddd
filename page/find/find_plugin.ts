// The find bar's matches in the rich editor, kept in the editor's state: each transaction maps
// them, a pause in typing searches the changed blocks again, and the matches near the screen
// are highlighted. The selection is never moved here; the bar does that when the user steps.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet, type EditorView } from "@tiptap/pm/view";
import { laidOutRanges } from "../editor/extensions/offscreen_blocks";
import { changedRange } from "../editor/offscreen/changed_range";
import { equalRanges, type Range } from "../editor/offscreen/state";
import { firstEndingAfter, firstStartingAt, searchDocument } from "./document_search";
import { freshList, mapList, NO_MATCHES, spliceList, type MatchList } from "./match_list";
import type { Match, Matcher } from "./matcher";

export const MATCH_CLASS = "find-match";
export const CURRENT_MATCH_CLASS = "find-match-current";
/** How long typing must pause before the changed blocks are searched again, in ms. */
export const RESEARCH_DELAY = 300;
/**
 * At most this many matches are highlighted, those nearest the current match (or the caret) in
 * the laid-out blocks: the screen shows a few dozen, and each block with a highlight is drawn
 * again when they change.
 */
export const HIGHLIGHT_LIMIT = 100;

export interface FindState extends MatchList {
  matcher: Matcher | null;
  decorations: DecorationSet;
  /** The laid-out stretches the highlights were made for (null: the whole document). */
  highlighted: Range[] | null;
}

type FindMeta = { search: Matcher | null; matches?: Match[] } | { current: number } | { research: true };

export const findKey = new PluginKey<FindState>("find");

const INITIAL: FindState = { ...NO_MATCHES, matcher: null, decorations: DecorationSet.empty, highlighted: null };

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
  if (tr.docChanged && matcher) list = mapList(list, (pos, assoc) => tr.mapping.map(pos, assoc), changedRange(tr));
  if (meta && "current" in meta && list.matches.length > 0) {
    list = { ...list, current: Math.max(0, Math.min(meta.current, list.matches.length - 1)) };
  }
  if (meta && "research" in meta && matcher && list.dirty) {
    const found = searchDocument(tr.doc, matcher, list.dirty[0], list.dirty[1]);
    list = spliceList(list, found.matches, found.blocks);
  }
  return { list, matcher };
}

/**
 * The laid-out blocks after `tr`, as far as known here: this plugin's state is worked out before
 * the offscreen blocks' state, so the stretches laid out before the transaction are mapped.
 */
function laidOutAfter(tr: Transaction, old: EditorState): Range[] | null {
  const ranges = laidOutRanges(old);
  if (!ranges || !tr.docChanged) return ranges;
  return ranges.map(([from, to]): Range => [tr.mapping.map(from, -1), tr.mapping.map(to, 1)]);
}

function nextState(tr: Transaction, previous: FindState, old: EditorState): FindState {
  const meta = tr.getMeta(findKey) as FindMeta | undefined;
  if (!meta && !previous.matcher) return previous;
  const { list, matcher } = listFor(tr, previous, meta);
  const ranges = laidOutAfter(tr, old);
  const mappedBefore = previous.highlighted && tr.docChanged ? previous.highlighted.map(([from, to]): Range => [tr.mapping.map(from, -1), tr.mapping.map(to, 1)]) : previous.highlighted;
  let decorations: DecorationSet;
  if (!meta && equalRanges(mappedBefore, ranges)) {
    if (!tr.docChanged) return previous;
    // Typing: the highlights move with the text, and those the change touched go.
    const changed = changedRange(tr);
    decorations = previous.decorations.map(tr.mapping, tr.doc);
    if (changed) decorations = decorations.remove(decorations.find(changed[0], changed[1]));
  } else {
    decorations = highlights(tr.doc, list, ranges, tr.selection.head);
  }
  return { ...list, matcher, decorations, highlighted: ranges };
}

/** Highlights for the matches in the laid-out stretches, at most `HIGHLIGHT_LIMIT` around the current one. */
function highlights(doc: EditorState["doc"], list: MatchList, ranges: Range[] | null, caret: number): DecorationSet {
  const { matches, current } = list;
  if (matches.length === 0) return DecorationSet.empty;
  const shown: number[] = [];
  for (const [from, to] of ranges ?? [[0, doc.content.size] as Range]) {
    for (let index = firstStartingAt(matches, from); index < matches.length && matches[index].to <= to; index++) shown.push(index);
  }
  let chosen = shown;
  if (shown.length > HIGHLIGHT_LIMIT) {
    const anchor = current >= 0 ? current : firstEndingAfter(matches, caret);
    let middle = 0;
    while (middle < shown.length && shown[middle] < anchor) middle++;
    const start = Math.max(0, Math.min(middle - HIGHLIGHT_LIMIT / 2, shown.length - HIGHLIGHT_LIMIT));
    chosen = shown.slice(start, start + HIGHLIGHT_LIMIT);
  }
  if (current >= 0 && !chosen.includes(current)) chosen = [...chosen, current].sort((a, b) => a - b);
  return DecorationSet.create(
    doc,
    chosen.map((index) => matchDecoration(matches[index], index === current)),
  );
}

function matchDecoration({ from, to }: Match, isCurrent: boolean): Decoration {
  const className = isCurrent ? `${MATCH_CLASS} ${CURRENT_MATCH_CLASS}` : MATCH_CLASS;
  // `codeViewClass`: a long code block's own view draws the highlight (see long_code_view.ts).
  return Decoration.inline(from, to, { class: className }, { codeViewClass: className, inclusiveStart: false, inclusiveEnd: false });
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

/** The find bar's matches in the editor's state, with their highlights. */
export const FindMatches = Extension.create({
  name: "findMatches",

  addProseMirrorPlugins() {
    return [
      new Plugin<FindState>({
        key: findKey,
        state: {
          init: () => INITIAL,
          apply: (tr, previous, old) => nextState(tr, previous, old),
        },
        props: {
          decorations: (state) => findState(state).decorations,
        },
        view: (view) => new ResearchTimer(view),
      }),
    ];
  },
});
