// The document's headings of levels 1 to 5, kept in the editor's state. A change moves the kept
// headings along by its steps' maps and reads again only the stretch it touched, starting from the
// blocks next to the selection, so a keystroke in a long document costs the same as in a short
// one: no walk over its thousands of blocks. The list of levels and texts keeps its identity
// while no heading changed, and only then does the panel draw anew.
import { Extension } from "@tiptap/core";
import type { Node as ProseMirrorNode, ResolvedPos } from "@tiptap/pm/model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";
import {
  AddMarkStep,
  AddNodeMarkStep,
  AttrStep,
  DocAttrStep,
  RemoveMarkStep,
  RemoveNodeMarkStep,
  ReplaceAroundStep,
  ReplaceStep,
  type Step,
  type StepMap,
} from "@tiptap/pm/transform";

export const OUTLINE_MAX_LEVEL = 5;

export interface OutlineItem {
  level: number;
  text: string;
}

export interface OutlineEntry extends OutlineItem {
  /** Just inside the heading, where its text starts. */
  pos: number;
}

export interface OutlineState {
  items: readonly OutlineItem[];
  /** The position of each item's heading node, in document order. */
  starts: readonly number[];
  /** The position just after each item's heading node. */
  ends: readonly number[];
}

export const outlineKey = new PluginKey<OutlineState>("outline");

const EMPTY: OutlineState = { items: [], starts: [], ends: [] };

export function outlineState(state: EditorState): OutlineState {
  return outlineKey.getState(state) ?? EMPTY;
}

export function outlineEntries(state: EditorState): OutlineEntry[] {
  const { items, starts } = outlineState(state);
  return items.map((item, index) => ({ ...item, pos: starts[index] + 1 }));
}

const isListed = (node: ProseMirrorNode) => node.type.name === "heading" && (node.attrs.level as number) <= OUTLINE_MAX_LEVEL;

interface Found {
  items: OutlineItem[];
  starts: number[];
  ends: number[];
}

/**
 * Places already known in a document, to begin looking from: positions resolved in it, and
 * top-level blocks as [index, start].
 */
interface Hints {
  resolved: readonly ResolvedPos[];
  topLevel: readonly (readonly [number, number])[];
}

const NO_HINTS: Hints = { resolved: [], topLevel: [] };

/**
 * Where to begin looking in `node` (its content starting at `contentStart`, at `depth`) for the
 * first child that reaches past `from`: the nearest of its first child, its end, and the hinted
 * places in it. Children have no index by position, so this spares the walk from the first
 * child to a change far down a long document.
 */
function firstChildReaching(node: ProseMirrorNode, contentStart: number, depth: number, from: number, hints: Hints): [number, number] {
  let index = 0;
  let pos = contentStart;
  const consider = (candidateIndex: number, candidatePos: number) => {
    if (Math.abs(candidatePos - from) < Math.abs(pos - from)) [index, pos] = [candidateIndex, candidatePos];
  };
  consider(node.childCount, contentStart + node.content.size);
  if (depth === 0) for (const [hintIndex, hintPos] of hints.topLevel) if (hintIndex <= node.childCount) consider(hintIndex, hintPos);
  for (const hint of hints.resolved) {
    if (hint.depth < depth || hint.node(depth) !== node) continue;
    consider(hint.index(depth), hint.depth > depth ? hint.before(depth + 1) : hint.pos - hint.textOffset);
  }
  while (index > 0 && pos > from) pos -= node.child(--index).nodeSize;
  while (index < node.childCount && pos + node.child(index).nodeSize <= from) pos += node.child(index++).nodeSize;
  return [index, pos];
}

/** The listed headings of `doc` that overlap `from`..`to` (all of them without a range). */
function collect(doc: ProseMirrorNode, from = 0, to = doc.content.size, hints = NO_HINTS): Found {
  const found: Found = { items: [], starts: [], ends: [] };
  const visit = (node: ProseMirrorNode, contentStart: number, depth: number) => {
    let [index, pos] = firstChildReaching(node, contentStart, depth, from, hints);
    for (; index < node.childCount && pos < to; index++) {
      const child = node.child(index);
      const end = pos + child.nodeSize;
      if (child.isTextblock) {
        if (isListed(child)) {
          found.items.push({ level: child.attrs.level as number, text: child.textContent.trim() });
          found.starts.push(pos);
          found.ends.push(end);
        }
      } else if (!child.isLeaf) {
        visit(child, pos + 1, depth + 1);
      }
      pos = end;
    }
  };
  visit(doc, 0, 0);
  return found;
}

export function initialOutline(doc: ProseMirrorNode): OutlineState {
  return collect(doc);
}

/** Steps that change a node at `pos` without moving anything. */
const atPos = (step: Step) => (step instanceof AttrStep || step instanceof AddNodeMarkStep || step instanceof RemoveNodeMarkStep ? step.pos : null);
/** Steps whose changes the step maps and `atPos` describe; any other step has the document read again. */
const understood = (step: Step) =>
  step instanceof ReplaceStep ||
  step instanceof ReplaceAroundStep ||
  step instanceof AddMarkStep ||
  step instanceof RemoveMarkStep ||
  step instanceof DocAttrStep ||
  atPos(step) !== null;

/** The first index whose value is above `pos`, in a sorted list. */
function firstAbove(values: readonly number[], count: number, pos: number): number {
  let low = 0;
  let high = count;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (values[middle] > pos) high = middle;
    else low = middle + 1;
  }
  return low;
}

/**
 * Moves the first `count` headings (sorted `starts` and `ends`, changed in place) through one step
 * map's `ranges` (old start, old end, new start, new end in fours): those wholly before or after a
 * range move with it, those a range reaches into are taken out and `stretch` grows to where they
 * are now, to be read again. Gives the number kept.
 */
function moveAlong(starts: number[], ends: number[], count: number, ranges: readonly number[], map: StepMap, stretch: number[]): number {
  let kept = firstAbove(ends, count, ranges[0]);
  let shift = 0;
  let range = 0;
  for (let index = kept; index < count; index++) {
    const start = starts[index];
    const end = ends[index];
    while (range < ranges.length && ranges[range + 1] <= start) {
      shift = ranges[range + 3] - ranges[range + 1];
      range += 4;
    }
    if (range < ranges.length && ranges[range] < end) {
      stretch[0] = Math.min(stretch[0], map.map(start, -1));
      stretch[1] = Math.max(stretch[1], map.map(end, 1));
      continue;
    }
    starts[kept] = start + shift;
    ends[kept] = end + shift;
    kept++;
  }
  return kept;
}

/**
 * The top-level block where the last step began, as [index, start]: the blocks before it are as
 * they were, so it holds in the changed document. Applying the step resolved that place already.
 */
function lastStepBlock(tr: Transaction): [number, number][] {
  const last = tr.steps.length - 1;
  const step = tr.steps[last];
  if (!(step instanceof ReplaceStep || step instanceof ReplaceAroundStep)) return [];
  const $from = tr.docs[last].resolve(step.from);
  return [[$from.index(0), $from.depth > 0 ? $from.before(1) : $from.pos]];
}

export function nextOutline(tr: Transaction, previous: OutlineState): OutlineState {
  if (!tr.docChanged) return previous;
  if (!tr.steps.every(understood)) return sameItems(previous, initialOutline(tr.doc));
  let starts: number[] | null = null;
  let ends: number[] = [];
  let count = previous.starts.length;
  // The changed stretch of the document as it is after the steps seen so far.
  let from = Infinity;
  let to = -Infinity;
  const stretch = [from, to];
  for (let stepIndex = 0; stepIndex < tr.steps.length; stepIndex++) {
    const map = tr.mapping.maps[stepIndex];
    const ranges: number[] = [];
    map.forEach((oldStart, oldEnd, newStart, newEnd) => void ranges.push(oldStart, oldEnd, newStart, newEnd));
    if (ranges.length > 0) {
      if (from <= to) [from, to] = [map.map(from, -1), map.map(to, 1)];
      for (let at = 0; at < ranges.length; at += 4) [from, to] = [Math.min(from, ranges[at + 2]), Math.max(to, ranges[at + 3])];
      if (!starts) [starts, ends] = [previous.starts.slice(), previous.ends.slice()];
      stretch[0] = from;
      stretch[1] = to;
      count = moveAlong(starts, ends, count, ranges, map, stretch);
      [from, to] = stretch;
    }
    const pos = atPos(tr.steps[stepIndex]);
    if (pos === null) continue;
    [from, to] = [Math.min(from, pos), Math.max(to, pos + 1)];
    if (!starts) [starts, ends] = [previous.starts.slice(), previous.ends.slice()];
  }
  if (!starts) return previous; // text marks only: no text and no position moved
  // Headings overlapping the stretch are read again with it. Those before it and after it are
  // the first and last ones of the previous list, in the same order: only the middle changes.
  const first = firstAbove(ends, count, from);
  let last = first;
  while (last < count && starts[last] < to) last++;
  const after = count - last;
  const { $head, $anchor } = tr.selection;
  const fresh = collect(tr.doc, from, to, { resolved: [$head, $anchor], topLevel: lastStepBlock(tr) });
  const spliced = (values: number[], inserted: number[]) => {
    values.length = count;
    if (inserted.length !== last - first) return values.slice(0, first).concat(inserted, values.slice(last));
    inserted.forEach((value, index) => (values[first + index] = value));
    return values;
  };
  const old = previous.items;
  const same =
    old.length === first + fresh.items.length + after &&
    fresh.items.every((item, index) => item.level === old[first + index].level && item.text === old[first + index].text);
  return {
    items: same ? old : old.slice(0, first).concat(fresh.items, old.slice(old.length - after)),
    starts: spliced(starts, fresh.starts),
    ends: spliced(ends, fresh.ends),
  };
}

/** `next`, holding the previous list of items when it has the same levels and texts. */
function sameItems(previous: OutlineState, next: OutlineState): OutlineState {
  const same =
    previous.items.length === next.items.length &&
    previous.items.every((item, index) => item.level === next.items[index].level && item.text === next.items[index].text);
  return same ? { ...next, items: previous.items } : next;
}

export const OutlineHeadings = Extension.create({
  name: "outlineHeadings",
  addProseMirrorPlugins() {
    return [
      new Plugin<OutlineState>({
        key: outlineKey,
        state: {
          init: (_config, state) => initialOutline(state.doc),
          apply: (tr, previous) => nextOutline(tr, previous),
        },
      }),
    ];
  },
});
