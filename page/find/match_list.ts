// The list of matches kept in step with the text it was found in. A change moves the matches
// after it, drops those it touched and marks where it happened; that stretch is searched again
// when typing pauses. The list is never searched whole because of an edit.
import type { Match } from "./matcher";

export type Stretch = [number, number];

/**
 * The matches, in order, kept so that typing moves those after the caret without touching them:
 * from index `shiftFrom` on, a match stands `shift` further on than `stored` says. A keystroke in
 * a long document with ten thousand matches after it only adds to `shift`; read them through
 * `matchAt`, `matchCount` and `listMatches`.
 */
export interface MatchList {
  stored: readonly Match[];
  shiftFrom: number;
  shift: number;
  /** Index of the current match; -1 when there is none. */
  current: number;
  /** Where the text changed since it was searched, in today's positions; null when nowhere. */
  dirty: Stretch | null;
}

export const NO_MATCHES: MatchList = { stored: [], shiftFrom: 0, shift: 0, current: -1, dirty: null };

/** A new search's list: the first match is current. */
export function freshList(matches: readonly Match[]): MatchList {
  return { stored: matches, shiftFrom: matches.length, shift: 0, current: matches.length > 0 ? 0 : -1, dirty: null };
}

export function matchCount(list: MatchList): number {
  return list.stored.length;
}

/** The match at `index` where it stands now; undefined past the ends. */
export function matchAt(list: MatchList, index: number): Match | undefined {
  const match = list.stored[index];
  if (!match || index < list.shiftFrom || list.shift === 0) return match;
  return { from: match.from + list.shift, to: match.to + list.shift };
}

/** Every match where it stands now. */
export function listMatches(list: MatchList): Match[] {
  const matches: Match[] = [];
  for (let index = 0; index < list.stored.length; index++) matches.push(matchAt(list, index)!);
  return matches;
}

const fromAt = (list: MatchList, index: number) => list.stored[index].from + (index >= list.shiftFrom ? list.shift : 0);
const toAt = (list: MatchList, index: number) => list.stored[index].to + (index >= list.shiftFrom ? list.shift : 0);

/** The index of the first match that ends after `pos` (the count when none does). */
export function firstEndingAfterIn(list: MatchList, pos: number): number {
  let low = 0;
  let high = list.stored.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (toAt(list, mid) <= pos) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** The index of the first match that starts at or after `pos`. */
export function firstStartingAtIn(list: MatchList, pos: number): number {
  let low = 0;
  let high = list.stored.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (fromAt(list, mid) < pos) low = mid + 1;
    else high = mid;
  }
  return low;
}

const moved = ({ from, to }: Match, by: number): Match => ({ from: from + by, to: to + by });

/**
 * The matches of `list` before `headEnd` where they stand, then `middle` (where they stand), then
 * those from `tailStart` on moved by `delta`. Only the matches between the list's split and the
 * new one are made anew; the others are the same objects, and when nothing lies between the
 * splits the stored array itself is kept.
 */
function joined(list: MatchList, headEnd: number, middle: readonly Match[], tailStart: number, delta: number): Pick<MatchList, "stored" | "shiftFrom" | "shift"> {
  const count = list.stored.length;
  const split = list.shift === 0 ? count : list.shiftFrom;
  if (middle.length === 0 && headEnd === tailStart && (list.shift === 0 || split === headEnd)) {
    return { stored: list.stored, shiftFrom: headEnd, shift: list.shift + delta };
  }
  const stored = list.stored.slice(0, Math.min(headEnd, split));
  for (let index = split; index < headEnd; index++) stored.push(moved(list.stored[index], list.shift));
  for (const match of middle) stored.push(match);
  const shiftFrom = stored.length;
  // A match after the new split stands where it stood plus `delta`: stored, it is `shift` less.
  for (let index = tailStart; index < count; index++) {
    const match = list.stored[index];
    stored.push(index >= split || list.shift === 0 ? match : moved(match, -list.shift));
  }
  return { stored, shiftFrom, shift: list.shift + delta };
}

/**
 * What a change did, when it was one replaced stretch or a few: positions before `start` keep
 * their place, positions after `end` (both before the change) move by `delta`.
 */
export interface ChangedSpan {
  start: number;
  end: number;
  delta: number;
}

/** Maps a position through a change; `assoc` says on which side of an insertion it stays. */
export type PositionMap = (pos: number, assoc: -1 | 1) => number;

function union(a: Stretch | null, b: Stretch | null): Stretch | null {
  if (!a) return b;
  if (!b) return a;
  return [Math.min(a[0], b[0]), Math.max(a[1], b[1])];
}

/**
 * The list after a change that covers `changed` of the new text. Matches touching it are
 * dropped (the text there is searched again later); the current match stays current, or its
 * place passes to the next match.
 */
export function mapList(list: MatchList, map: PositionMap, changed: Stretch | null, span?: ChangedSpan): MatchList {
  if (!changed) return list;
  const dirtyBefore = list.dirty ? ([map(list.dirty[0], -1), map(list.dirty[1], 1)] as Stretch) : null;
  const dirty = union(dirtyBefore, changed);
  const { current } = list;
  let nextCurrent = -1;
  // With a known span, the matches before it stay as they are and those after it only move.
  const count = list.stored.length;
  const before = span ? firstEndingAfterIn(list, span.start - 1) : 0;
  const after = span ? Math.max(before, firstStartingAtIn(list, span.end + 1)) : count;
  if (current >= 0 && current < before) nextCurrent = current;
  const middle: Match[] = [];
  for (let index = before; index < after; index++) {
    const from = map(fromAt(list, index), 1);
    const to = map(toAt(list, index), -1);
    if (index === current) nextCurrent = before + middle.length;
    if (to <= from || (from <= changed[1] && to >= changed[0])) continue;
    middle.push({ from, to });
  }
  const kept = before + middle.length + count - after;
  if (current >= after && current < count) nextCurrent = before + middle.length + current - after;
  const clamped = kept === 0 ? -1 : current < 0 ? 0 : Math.min(nextCurrent, kept - 1);
  return { ...joined(list, before, middle, after, span?.delta ?? 0), current: clamped, dirty };
}

/**
 * The list with the matches of a searched stretch in place of those it held; the current match
 * stays where it was, or passes to the next one.
 */
export function spliceList(list: MatchList, found: readonly Match[], searched: Stretch | null): MatchList {
  if (!searched) return { ...list, dirty: null };
  const start = firstStartingAtIn(list, searched[0]);
  const end = Math.max(start, firstEndingAfterIn(list, searched[1]));
  const next = { ...joined(list, start, found, end, 0), current: -1, dirty: null };
  if (next.stored.length > 0) {
    const was = matchAt(list, list.current);
    next.current = was ? Math.min(firstStartingAtIn(next, was.from), next.stored.length - 1) : 0;
  }
  return next;
}
