import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet, type EditorView } from "@tiptap/pm/view";
import { equalRanges, laidOutRanges } from "../offscreen/state";
import { inputPending } from "../input_pending";
import { blockLanguage, carryLanguage } from "../code/block_language";
import { highlightCode, type Token } from "../code/highlighter";
import { isLongCode } from "../code/long_code";

/** Budget of one idle slice, in milliseconds. */
const SLICE_BUDGET = 8;

interface HighlightState {
  decorations: DecorationSet;
  /** Start positions of code blocks whose decorations are missing or stale. */
  pending: number[];
}

interface Highlighted {
  from: number;
  to: number;
  decorations: Decoration[];
}

/** What an idle slice did: blocks it highlighted, and stretches whose decorations it dropped. */
interface SliceMeta {
  done: Highlighted[];
  dropped: [number, number][];
}

export const highlightKey = new PluginKey<HighlightState>("codeHighlight");

/**
 * The tokens of each code block highlighted so far, by block: a block that comes back near the
 * screen unchanged is decorated again without highlighting it again.
 */
const tokensOf = new WeakMap<PMNode, Token[]>();

function tokens(block: PMNode): Token[] {
  // a long block is highlighted by its own view
  if (isLongCode(block)) return [];
  let found = tokensOf.get(block);
  if (!found) {
    const language = block.content.size ? blockLanguage(block) : null;
    found = language ? highlightCode(language, block.textContent).tokens : [];
    tokensOf.set(block, found);
  }
  return found;
}

function decorate(block: PMNode, pos: number): Decoration[] {
  return tokens(block).map(([from, to, classes]) => Decoration.inline(pos + 1 + from, pos + 1 + to, { class: classes }));
}

/**
 * Code blocks touched by the transaction's changes, found without walking the whole document;
 * each keeps the language guessed for it before. A long block is left out unless it still has
 * decorations from when it was short.
 */
function touchedCodeBlocks(tr: Transaction, typeName: string, decorations: DecorationSet): number[] {
  const ranges: [number, number][] = [];
  tr.mapping.maps.forEach((map, index) => {
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      const rest = tr.mapping.slice(index + 1);
      ranges.push([rest.map(newStart, -1), rest.map(newEnd, 1)]);
    });
  });
  const inverted = tr.mapping.invert();
  return ranges.flatMap(([from, to]) =>
    codeBlocksBetween(tr.doc, from - 1, to + 1, typeName).filter((pos) => {
      const block = tr.doc.nodeAt(pos)!;
      const previous = tr.before.nodeAt(inverted.map(pos, 1));
      if (previous?.type === block.type) carryLanguage(previous, block);
      return !isLongCode(block) || decorations.find(pos, pos + block.nodeSize).length > 0;
    }),
  );
}

function codeBlocksBetween(doc: PMNode, from: number, to: number, typeName: string): number[] {
  const found: number[] = [];
  doc.nodesBetween(Math.max(0, from), Math.min(doc.content.size, to), (node, pos) => {
    if (node.type.name === typeName) found.push(pos);
    return !node.isTextblock && !node.isAtom;
  });
  return found;
}

/**
 * Block starts carried through a transaction's changes, those deleted dropped. A long document has
 * thousands of them waiting: a keystroke's single change moves only those after it, by its size,
 * without a mapping result for each.
 */
export function mapPending(pending: number[], tr: Transaction): number[] {
  const changes: [number, number, number][] = [];
  for (const map of tr.mapping.maps) map.forEach((oldStart, oldEnd, _newStart, newEnd) => changes.push([oldStart, oldEnd, newEnd - oldStart]));
  if (tr.mapping.maps.length !== 1 || changes.length !== 1) {
    return pending.map((pos) => tr.mapping.mapResult(pos, 1)).filter((result) => !result.deleted).map((result) => result.pos);
  }
  const [start, end, newSize] = changes[0];
  const shift = newSize - (end - start);
  const first = pending.findIndex((pos) => pos >= start);
  if (first < 0 || shift === 0 && pending[first] > end) return pending;
  const mapped = pending.slice(0, first);
  for (let i = first; i < pending.length; i++) {
    const pos = pending[i];
    if (pos > end) mapped.push(pos + shift);
    else {
      const result = tr.mapping.mapResult(pos, 1);
      if (!result.deleted) mapped.push(result.pos);
    }
  }
  return mapped;
}

function mergePending(pending: number[], added: number[]): number[] {
  if (!added.length) return pending;
  return [...new Set([...pending, ...added])].sort((a, b) => a - b);
}

/**
 * Syntax highlighting as view decorations, kept incremental for big documents: decorations are
 * mapped through edits, only code blocks touched by a change are redone, and the work runs in
 * idle slices, only for blocks on or near the screen (a print highlights a copy of its own).
 * Long code blocks are not decorated here: their own views highlight the lines they draw.
 */
export function highlightPlugin(typeName: string): Plugin<HighlightState> {
  return new Plugin<HighlightState>({
    key: highlightKey,
    state: {
      init: (_config, state) => ({
        decorations: DecorationSet.empty,
        pending: codeBlocksBetween(state.doc, 0, state.doc.content.size, typeName).filter((pos) => !isLongCode(state.doc.nodeAt(pos)!)),
      }),
      apply(tr, value) {
        let { decorations, pending } = value;
        if (tr.docChanged) {
          decorations = decorations.map(tr.mapping, tr.doc);
          pending = mapPending(pending, tr);
          pending = mergePending(pending, touchedCodeBlocks(tr, typeName, decorations));
        }
        const slice = tr.getMeta(highlightKey) as SliceMeta | undefined;
        if (slice) {
          for (const block of slice.done.filter((entry) => entry.to > entry.from)) {
            decorations = decorations.remove(decorations.find(block.from, block.to)).add(tr.doc, block.decorations);
          }
          const finished = new Set(slice.done.map((block) => block.from));
          pending = pending.filter((pos) => !finished.has(pos));
          for (const [from, to] of slice.dropped) {
            const found = decorations.find(from, to);
            pending = mergePending(pending, blocksOf(tr.doc, found));
            decorations = decorations.remove(found); // (clears the array it is given)
          }
        }
        return decorations === value.decorations && pending === value.pending ? value : { decorations, pending };
      },
    },
    props: {
      decorations: (state) => highlightKey.getState(state)!.decorations,
    },
    view: (view) => new HighlightScheduler(view),
  });
}

/**
 * The document range of the top-level blocks on screen or within one screen of it. Found by a
 * binary search over the blocks' boxes: asking the engine for a position at a point
 * (`posAtCoords`) costs seconds in a document of megabytes.
 */
function nearbyRange(view: EditorView): [number, number] | null {
  const blocks = view.dom.children;
  const screen = window.innerHeight;
  if (!blocks.length || !screen) return null;
  const top = -screen;
  const bottom = 2 * screen;
  const first = firstBlockBelow(blocks, top);
  let last = first;
  while (last + 1 < blocks.length && blocks[last + 1].getBoundingClientRect().top <= bottom) last++;
  try {
    const from = view.posAtDOM(blocks[first], 0);
    const to = view.posAtDOM(blocks[last], blocks[last].childNodes.length);
    return [Math.max(0, from - 1), to + 1];
  } catch {
    return null;
  }
}

/** Index of the first block whose box reaches below `y`, or the last block. */
function firstBlockBelow(blocks: HTMLCollection, y: number): number {
  let low = 0;
  let high = blocks.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (blocks[middle].getBoundingClientRect().bottom < y) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** Index of the first entry of the sorted `positions` at or after `pos`. */
function lowerBound(positions: readonly number[], pos: number): number {
  let low = 0;
  let high = positions.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (positions[middle] < pos) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** Start positions of the code blocks the decorations lie in. */
function blocksOf(doc: PMNode, decorations: Decoration[]): number[] {
  const starts: number[] = [];
  let blockEnd = -1;
  for (const decoration of [...decorations].sort((a, b) => a.from - b.from)) {
    if (decoration.from < blockEnd) continue;
    const $pos = doc.resolve(decoration.from);
    starts.push($pos.before());
    blockEnd = $pos.after();
  }
  return starts;
}

/** The stretches of a document of `size` outside the sorted `ranges`. */
function outside(ranges: readonly [number, number][], size: number): [number, number][] {
  const gaps: [number, number][] = [];
  let pos = 0;
  for (const [from, to] of ranges) {
    if (from > pos) gaps.push([pos, from]);
    pos = Math.max(pos, to);
  }
  if (pos < size) gaps.push([pos, size]);
  return gaps;
}

/** Highlights every pending code block at once; for tests and measurements. */
export function flushHighlighting(view: EditorView): void {
  const pending = highlightKey.getState(view.state)?.pending ?? [];
  if (!pending.length) return;
  const done = pending.map((pos) => highlightBlock(view, pos)).filter((block): block is Highlighted => !!block);
  const slice: SliceMeta = { done, dropped: [] };
  view.dispatch(view.state.tr.setMeta(highlightKey, slice).setMeta("addToHistory", false));
}

function highlightBlock(view: EditorView, pos: number): Highlighted | null {
  const block = view.state.doc.nodeAt(pos);
  if (!block || block.type.name !== "codeBlock") return { from: pos, to: pos, decorations: [] };
  return { from: pos, to: pos + block.nodeSize, decorations: decorate(block, pos) };
}

/** Work for when the page is idle; engines without idle callbacks get the next task. */
const whenIdle = (task: () => void): number =>
  typeof requestIdleCallback === "function" ? requestIdleCallback(task, { timeout: 500 }) : window.setTimeout(task, 0);
const cancelIdle = (handle: number): void =>
  typeof cancelIdleCallback === "function" ? cancelIdleCallback(handle) : clearTimeout(handle);

class HighlightScheduler {
  private handle: number | null = null;
  /** The laid-out stretches of a long document at the last scheduling. */
  private ranges: [number, number][] | null = null;
  private readonly onScroll = () => this.schedule();

  constructor(private readonly view: EditorView) {
    window.addEventListener("scroll", this.onScroll, { capture: true, passive: true });
    this.schedule();
  }

  update(): void {
    this.schedule();
  }

  destroy(): void {
    window.removeEventListener("scroll", this.onScroll, { capture: true });
    if (this.handle !== null) cancelIdle(this.handle);
  }

  private schedule(): void {
    if (this.handle !== null) return;
    const ranges = laidOutRanges(this.view.state);
    const moved = !equalRanges(ranges, this.ranges);
    this.ranges = ranges;
    if (!moved && !highlightKey.getState(this.view.state)?.pending.length) return;
    this.handle = whenIdle(() => {
      this.handle = null;
      this.runSlice();
    });
  }

  /**
   * Highlights pending code blocks on or near the screen, a slice at a time. Blocks further away
   * wait until scrolling brings them near. In a long document, the decorations of blocks that
   * are no longer laid out are dropped: the view looks through the top-level blocks with
   * decorations in a list on every update, and scrolling through a file would fill that list.
   */
  private runSlice(): void {
    if (this.view.isDestroyed) return;
    const { state } = this.view;
    const { pending, decorations } = highlightKey.getState(state)!;
    const laidOut = laidOutRanges(state);
    const nearby = laidOut ?? [nearbyRange(this.view)].filter((range) => range !== null);
    const dropped = laidOut ? outside(laidOut, state.doc.content.size).filter(([from, to]) => decorations.find(from, to).length > 0) : [];
    const start = performance.now();
    const done: Highlighted[] = [];
    for (const [from, to] of nearby) {
      // a block that starts before the range may still reach into it
      let first = lowerBound(pending, from);
      if (first > 0 && pending[first - 1] + (state.doc.nodeAt(pending[first - 1])?.nodeSize ?? 0) > from) first--;
      for (let i = first; i < pending.length && pending[i] <= to; i++) {
        if (done.length && (performance.now() - start > SLICE_BUDGET || inputPending())) break;
        const result = highlightBlock(this.view, pending[i]);
        if (result) done.push(result);
      }
    }
    if (done.length || dropped.length) {
      const slice: SliceMeta = { done, dropped };
      this.view.dispatch(state.tr.setMeta(highlightKey, slice).setMeta("addToHistory", false));
    }
  }
}
