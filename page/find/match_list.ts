// The list of matches kept in step with the text it was found in. A change moves the matches
// after it, drops those it touched and marks where it happened; that stretch is searched again
// when typing pauses. The list is never searched whole because of an edit.
import { firstEndingAfter, firstStartingAt } from "./document_search";
import type { Match } from "./matcher";

export type Stretch = [number, number];

export interface MatchList {
  matches: readonly Match[];
  /** Index of the current match; -1 when there is none. */
  current: number;
  /** Where the text changed since it was searched, in today's positions; null when nowhere. */
  dirty: Stretch | null;
}

export const NO_MATCHES: MatchList = { matches: [], current: -1, dirty: null };

/** A new search's list: the first match is current. */
export function freshList(matches: Match[]): MatchList {
  return { matches, current: matches.length > 0 ? 0 : -1, dirty: null };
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
  const matches: Match[] = [];
  const { current } = list;
  let nextCurrent = -1;
  // With a known span, the matches before it stay as they are and those after it only move.
  const count = list.matches.length;
  const before = span ? firstEndingAfter(list.matches, span.start - 1) : 0;
  const after = span ? Math.max(before, firstStartingAt(list.matches, span.end + 1)) : count;
  for (let index = 0; index < before; index++) matches.push(list.matches[index]);
  if (current >= 0 && current < before) nextCurrent = current;
  for (let index = before; index < after; index++) {
    const match = list.matches[index];
    const from = map(match.from, 1);
    const to = map(match.to, -1);
    if (index === current) nextCurrent = matches.length;
    if (to <= from || (from <= changed[1] && to >= changed[0])) continue;
    matches.push(from === match.from && to === match.to ? match : { from, to });
  }
  const shift = span?.delta ?? 0;
  if (current >= after && current < count) nextCurrent = matches.length + current - after;
  for (let index = after; index < count; index++) {
    const match = list.matches[index];
    matches.push(shift === 0 ? match : { from: match.from + shift, to: match.to + shift });
  }
  const clamped = matches.length === 0 ? -1 : current < 0 ? 0 : Math.min(nextCurrent, matches.length - 1);
  return { matches, current: clamped, dirty };
}

/**
 * The list with the matches of a searched stretch in place of those it held; the current match
 * stays where it was, or passes to the next one.
 */
export function spliceList(list: MatchList, found: readonly Match[], searched: Stretch | null): MatchList {
  if (!searched) return { ...list, dirty: null };
  const start = firstStartingAt(list.matches, searched[0]);
  const end = firstEndingAfter(list.matches, searched[1]);
  const matches = [...list.matches.slice(0, start), ...found, ...list.matches.slice(Math.max(start, end))];
  let current = -1;
  if (matches.length > 0) {
    const was = list.matches[list.current];
    current = was ? Math.min(firstStartingAt(matches, was.from), matches.length - 1) : 0;
  }
  return { matches, current, dirty: null };
}
