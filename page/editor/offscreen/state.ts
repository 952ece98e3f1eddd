// Which top-level blocks of a long document are laid out: those in a window around the screen
// and those next to the selection's ends. Every other block is a bare stand-in (see views.ts),
// and each run of them is stood in for by one spacer of their height, so the scrollbar stays
// true. The document itself is untouched: text, selection, copying, counting and saving see it
// whole.
//
// The view is told of a block's state only where it changes. A node decoration on every laid-out
// block would be simpler, but the view looks up each top-level block's decorations in a flat list
// on every update: with 30,000 blocks that lookup alone was a third of a keystroke. So the view
// is "poked" instead: a transaction marks the blocks whose state it changed, and the blocks it
// edited near the edge of the laid-out ones, with a node decoration that says whether they are
// laid out; a block's view keeps what it was last told, or looks itself up when edited.
import type { Node as ProseMirrorNode, ResolvedPos } from "@tiptap/pm/model";
import { PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";
import type { Mappable } from "@tiptap/pm/transform";
import { Decoration, DecorationSet } from "@tiptap/pm/view";
import type { BlockHeights } from "./block_heights";
import { changedRange } from "./changed_range";

/** Documents with fewer top-level blocks are laid out whole. */
export const MIN_BLOCKS = 300;
/** How far beyond the screen blocks are laid out, in screen heights, above and below. */
export const MARGIN_SCREENS = 1;
/** Extra screens laid out when the window moves, so small scrolls move nothing. */
export const SLACK_SCREENS = 0.5;
/** Blocks kept laid out on each side of the selection's ends, for the caret's next steps. */
const AROUND_SELECTION = 2;
/**
 * Past this many blocks changing state at once (a print, the first long document) the view is
 * drawn again whole instead: the view's cost of a poke grows with the number of blocks.
 */
const POKE_LIMIT = 1000;
/** Edited blocks are poked up to this many. */
const EDITED_POKE_LIMIT = 64;
/**
 * How many blocks the view looks ahead for one to reuse when a block changed: edited blocks
 * this far from any block in the other state need no poke.
 */
const REUSE_REACH = 6;

/** On the editor while blocks are hidden. */
export const WINDOWED_CLASS = "offscreen-windowed";
/** A block that is not laid out is an empty stand-in of this class, without its content's DOM. */
export const PLACEHOLDER_CLASS = "offscreen-placeholder";
export const SPACER_CLASS = "offscreen-spacer";

/** A document range of whole top-level blocks, end excluded. */
export type Range = [number, number];

/** The blocks laid out around the screen, as a document range; also the meta that moves it. */
export interface Window {
  from: number;
  to: number;
}

export interface OffscreenState {
  active: boolean;
  window: Window;
  /** Where blocks are laid out: the window and the blocks next to the selection's ends. Sorted, apart. */
  ranges: Range[];
  /** Top-level indices of the selection's two ends when the ranges were made. */
  selectionBlocks: [number, number];
  spacers: DecorationSet;
  /** The spacers, and this transaction's pokes. */
  decorations: DecorationSet;
  /** Counts the changes too big to poke: the view draws every block again when it goes up. */
  redraws: number;
  /**
   * Whether each top-level block this transaction's change touched is laid out, by node, so that
   * their views need not look up their positions (a walk over every block before them); null
   * when the change touched too many. A node found at two places in different states is left out.
   */
  edited: ReadonlyMap<ProseMirrorNode, boolean> | null;
}

export const offscreenKey = new PluginKey<OffscreenState>("offscreenBlocks");

export const INACTIVE: OffscreenState = {
  active: false,
  window: { from: 0, to: 0 },
  ranges: [],
  selectionBlocks: [0, 0],
  spacers: DecorationSet.empty,
  decorations: DecorationSet.empty,
  redraws: 0,
  edited: null,
};

/** What a poke tells a block's view: whether the block is now laid out. */
interface Poke {
  offscreenPoke: true;
  laidOut: boolean;
}

/** Whether the block these outer decorations belong to was poked, and to what; undefined when not poked. */
export function pokedLaidOut(decorations: readonly Decoration[]): boolean | undefined {
  for (const decoration of decorations) {
    const poke = decoration.spec as Partial<Poke>;
    if (poke.offscreenPoke) return poke.laidOut;
  }
  return undefined;
}

/** Whether the top-level block at `start` to `end` is laid out. */
export function isLaidOut(state: OffscreenState, start: number, end: number): boolean {
  return !state.active || overlaps(state.ranges, start, end);
}

/**
 * The document ranges of the blocks that are laid out, or null when every block is: code that
 * works on what is near the screen (highlighting) looks only there.
 */
export function laidOutRanges(state: EditorState): Range[] | null {
  const offscreen = offscreenKey.getState(state);
  return offscreen?.active ? offscreen.ranges : null;
}

export function nextState(tr: Transaction, previous: OffscreenState, heights: BlockHeights, screenHeight: number): OffscreenState {
  const { doc } = tr;
  const active = doc.childCount >= MIN_BLOCKS;
  if (!active && !previous.active) return previous.decorations === DecorationSet.empty ? previous : { ...INACTIVE, redraws: previous.redraws };
  const moved = tr.getMeta(offscreenKey) as Window | undefined;
  const around = selectionBlocks(tr);
  // A caret moving within the blocks it was in changes nothing laid out.
  if (active && previous.active && !moved && !tr.docChanged && around[0] === previous.selectionBlocks[0] && around[1] === previous.selectionBlocks[1]) {
    return previous;
  }
  const size = doc.content.size;
  const whole: Range[] = [[0, size]];
  let window: Window;
  if (!active) window = { from: 0, to: size };
  else if (moved) window = wholeBlocks(doc, moved.from, moved.to);
  else if (!previous.active) window = firstWindow(tr, (1 + MARGIN_SCREENS + SLACK_SCREENS) * screenHeight, heights);
  else window = mappedWindow(tr, previous.window);
  const { $anchor, $head } = tr.selection;
  const ranges = active ? merged([[window.from, window.to], aroundSelectionEnd(doc, $anchor), aroundSelectionEnd(doc, $head)]) : whole;
  const before = previous.active ? merged(previous.ranges.map(([from, to]) => mapped(tr.mapping, from, to))) : whole;
  const sameRanges = equalRanges(before, ranges);
  const changed = tr.docChanged ? changedRange(tr) : null;
  // Blocks in the changed stretch are made again, or updated and look up their state themselves;
  // when there are few, they are poked as well, so that no view is reused for a neighbour that
  // is in the other state.
  const stretches = sameRanges ? [] : symmetricDifference(before, ranges);
  const pokes = pokesFor(doc, changed ? without(stretches, changed) : stretches, active ? ranges : whole, POKE_LIMIT);
  const editedPokes =
    changed && !(sameRanges && within(ranges, widened(doc, changed, REUSE_REACH)))
      ? pokesFor(doc, [changed], active ? ranges : whole, EDITED_POKE_LIMIT)
      : [];
  if (editedPokes) pokes?.push(...editedPokes);

  let spacers = DecorationSet.empty;
  if (active && previous.active && sameRanges && (!changed || within(ranges, changed))) {
    spacers = tr.docChanged ? previous.spacers.map(tr.mapping, doc) : previous.spacers;
  } else if (active) {
    spacers = buildSpacers(doc, ranges, heights);
  }
  return {
    active,
    window,
    ranges: active ? ranges : [],
    selectionBlocks: around,
    spacers,
    decorations: pokes?.length ? spacers.add(doc, pokes) : spacers,
    redraws: pokes ? previous.redraws : previous.redraws + 1,
    edited: changed && active ? editedStates(doc, changed, ranges) : null,
  };
}

function editedStates(doc: ProseMirrorNode, [from, to]: Range, ranges: Range[]): Map<ProseMirrorNode, boolean> | null {
  const states = new Map<ProseMirrorNode, boolean>();
  const ambiguous = new Set<ProseMirrorNode>();
  let { index, start } = blockAt(doc, from);
  for (; index < doc.childCount && start <= to; index++) {
    if (states.size >= EDITED_POKE_LIMIT) return null;
    const block = doc.child(index);
    const end = start + block.nodeSize;
    const laidOut = overlaps(ranges, start, end);
    if (states.get(block) === !laidOut) ambiguous.add(block);
    states.set(block, laidOut);
    start = end;
  }
  for (const block of ambiguous) states.delete(block);
  return states;
}

function selectionBlocks(tr: Transaction): [number, number] {
  const { $anchor, $head } = tr.selection;
  return [$anchor.index(0), $head.index(0)];
}

/**
 * The top-level block at or after `pos`. A long document's blocks are found by halves: the
 * editor's ProseMirror keeps the end positions of a long fragment's children.
 */
function blockAt(doc: ProseMirrorNode, pos: number): { index: number; start: number } {
  const { index, offset } = doc.childAfter(Math.max(0, Math.min(pos, doc.content.size)));
  return { index, start: offset };
}

/** `from` to `to` widened to whole top-level blocks. */
function wholeBlocks(doc: ProseMirrorNode, from: number, to: number): Window {
  const first = blockAt(doc, from);
  if (to <= first.start) return { from: first.start, to: first.start };
  const last = blockAt(doc, to - 1);
  const end = last.index < doc.childCount ? last.start + doc.child(last.index).nodeSize : last.start;
  return { from: first.start, to: end };
}

/**
 * The window after a change. Blocks put in at its edges (a paste) stay out of it, and a window
 * whose every block was replaced (a long file read whole over its parts: the same text again)
 * keeps its place: a window that took them in would lay out the whole document and, off
 * screen, never shrink again.
 */
function mappedWindow(tr: Transaction, window: Window): Window {
  const from = tr.mapping.mapResult(window.from, 1);
  const to = tr.mapping.mapResult(window.to, -1);
  if (from.deleted && to.deleted) {
    const size = tr.doc.content.size;
    return wholeBlocks(tr.doc, Math.min(window.from, size), Math.min(window.to, size));
  }
  return wholeBlocks(tr.doc, from.pos, to.pos);
}

/** `range` widened by `count` whole blocks on each side. */
function widened(doc: ProseMirrorNode, [from, to]: Range, count: number): Range {
  const first = blockAt(doc, from);
  const last = blockAt(doc, Math.max(from, to - 1));
  let start = first.start;
  for (let index = first.index - 1; index >= Math.max(0, first.index - count); index--) start -= doc.child(index).nodeSize;
  let end = last.start;
  for (let index = last.index; index < Math.min(doc.childCount, last.index + count + 1); index++) end += doc.child(index).nodeSize;
  return [start, end];
}

/**
 * The window of a document that has just become long: the blocks that were there before, all
 * laid out, when blocks were only added after them (a long file read in parts), so that none
 * of what may be on screen goes; otherwise the first blocks that fill `height`.
 */
function firstWindow(tr: Transaction, height: number, heights: BlockHeights): Window {
  const before = tr.mapping.map(tr.before.content.size, -1);
  const changed = changedRange(tr);
  if (tr.before.childCount > 1 && changed && changed[0] >= before) return { from: 0, to: before };
  return blocksFilling(tr.doc, height, heights);
}

/** The first blocks of the document, as many as fill `height` by their known or estimated heights. */
function blocksFilling(doc: ProseMirrorNode, height: number, heights: BlockHeights): Window {
  let filled = 0;
  let to = 0;
  for (let index = 0; index < doc.childCount && filled < height; index++) {
    const block = doc.child(index);
    filled += heights.of(block) + heights.gap;
    to += block.nodeSize;
  }
  return { from: 0, to };
}

/** The block a selection end is in (or next to), with its neighbours on each side. */
function aroundSelectionEnd(doc: ProseMirrorNode, $pos: ResolvedPos): Range {
  let index = $pos.index(0);
  let start = $pos.depth > 0 ? $pos.before(1) : $pos.pos;
  if (index >= doc.childCount) {
    index = doc.childCount - 1;
    start -= doc.child(index).nodeSize;
  }
  let from = start;
  for (let k = 1; k <= AROUND_SELECTION && index - k >= 0; k++) from -= doc.child(index - k).nodeSize;
  let to = start;
  for (let k = 0; k <= AROUND_SELECTION && index + k < doc.childCount; k++) to += doc.child(index + k).nodeSize;
  return [from, to];
}

function mapped(mapping: Mappable, from: number, to: number): Range {
  return [mapping.map(from, -1), mapping.map(to, 1)];
}

/** Sorted, with overlapping or touching ranges joined and empty ones dropped. */
function merged(ranges: Range[]): Range[] {
  const sorted = ranges.filter(([from, to]) => to > from).sort((a, b) => a[0] - b[0]);
  const result: Range[] = [];
  for (const [from, to] of sorted) {
    const last = result[result.length - 1];
    if (last && from <= last[1]) last[1] = Math.max(last[1], to);
    else result.push([from, to]);
  }
  return result;
}

/** Whether two range lists are the same; null (no list) equals only null. */
export function equalRanges(a: readonly Range[] | null, b: readonly Range[] | null): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  return a.length === b.length && a.every(([from, to], i) => from === b[i][0] && to === b[i][1]);
}

function overlaps(ranges: Range[], start: number, end: number): boolean {
  return ranges.some(([from, to]) => from < end && to > start);
}

function within(ranges: Range[], [start, end]: Range): boolean {
  return ranges.some(([from, to]) => from <= start && end <= to);
}

/** The stretches covered by exactly one of two sorted range lists. */
function symmetricDifference(a: Range[], b: Range[]): Range[] {
  const covers = (ranges: Range[], pos: number) => ranges.some(([from, to]) => from <= pos && pos < to);
  const bounds = [...new Set([...a, ...b].flat())].sort((x, y) => x - y);
  const result: Range[] = [];
  for (let i = 0; i + 1 < bounds.length; i++) {
    if (covers(a, bounds[i]) !== covers(b, bounds[i])) result.push([bounds[i], bounds[i + 1]]);
  }
  return merged(result);
}

/** `stretches` with `cut` taken out of them. */
function without(stretches: Range[], [cutFrom, cutTo]: Range): Range[] {
  return stretches.flatMap(([from, to]): Range[] => {
    if (to <= cutFrom || from >= cutTo) return [[from, to]];
    const pieces: Range[] = [];
    if (from < cutFrom) pieces.push([from, cutFrom]);
    if (to > cutTo) pieces.push([cutTo, to]);
    return pieces;
  });
}

/**
 * A poke for every top-level block that touches one of the stretches (an empty stretch touches
 * the block at it), saying whether the block is laid out; null when there would be more than `limit`.
 */
function pokesFor(doc: ProseMirrorNode, stretches: Range[], ranges: Range[], limit: number): Decoration[] | null {
  const pokes: Decoration[] = [];
  for (const [from, to] of stretches) {
    const until = Math.max(to, from + 1);
    let { index, start } = blockAt(doc, from);
    for (; index < doc.childCount && start < until; index++) {
      if (pokes.length === limit) return null;
      const end = start + doc.child(index).nodeSize;
      const poke: Poke = { offscreenPoke: true, laidOut: overlaps(ranges, start, end) };
      pokes.push(Decoration.node(start, end, {}, poke));
      start = end;
    }
  }
  return pokes;
}

/** One spacer for each run of blocks that are not laid out, as tall as the run. */
function buildSpacers(doc: ProseMirrorNode, ranges: Range[], heights: BlockHeights): DecorationSet {
  const spacers: Decoration[] = [];
  const addRun = (pos: number, side: number, first: number, end: number) => {
    if (end <= first) return;
    const height = Math.round(heights.runHeight(doc, first, end));
    spacers.push(Decoration.widget(pos, () => spacerElement(height), { side, key: `spacer-${height}`, ignoreSelection: true }));
  };
  // the first block not yet laid out or in a run
  let next = 0;
  for (const [from, to] of ranges) {
    const first = blockAt(doc, from);
    if (first.index >= doc.childCount) break;
    addRun(first.start, -1, next, first.index);
    // the blocks the range overlaps are laid out
    const after = doc.childAfter(Math.min(to, doc.content.size));
    next = Math.max(next, after.node && after.offset < to ? after.index + 1 : after.index);
  }
  addRun(doc.content.size, 1, next, doc.childCount);
  return DecorationSet.create(doc, spacers);
}

function spacerElement(height: number): HTMLElement {
  const element = document.createElement("div");
  element.className = SPACER_CLASS;
  element.contentEditable = "false";
  element.style.height = `${height}px`;
  return element;
}
