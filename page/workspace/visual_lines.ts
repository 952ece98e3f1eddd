// Counts the editor's rendered lines block by block. A top-level block that has not changed
// keeps its count, so after a keystroke only the edited block is measured again, and the sum is
// carried over from the last one by the blocks that changed. Blocks lie below each other, so the
// sum over blocks equals the number of distinct line tops overall.
//
// Only blocks the editor lays out are measured: all of a short document, the blocks around the
// screen and the caret in a long one (see ../editor/offscreen). The others have no rendered lines
// to count; their lines are estimated from their text, and measured once they are laid out and
// the document changes. Measuring every block of a long document kept the page busy for a minute
// after it was opened.
//
// Blocks are measured as copies in a hidden box beside the editor, with the editor's classes
// and width. The engine skips the layout of off-screen blocks in the editor itself, and reading
// the geometry of one of those lays the whole document out: about half a second per block in a
// document of a megabyte. The box is laid out on its own.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { EditorView } from "@tiptap/pm/view";
import { estimatedLines } from "../editor/estimated_lines";
import { laidOutRanges } from "../editor/offscreen/state";
import { isPlaceholder } from "../editor/offscreen/views";
import { topLevelElementAt } from "../editor/top_level_dom";
import { lineTopsUnder } from "./counting";
import { inputPending, sinceLastInput } from "../editor/input_pending";

/** Up to this many blocks are measured when the count is asked for; more wait for idle time. */
const MEASURED_AT_ONCE = 32;
/** Budget of one idle slice of measuring, in milliseconds, and blocks laid out at once in it. */
const SLICE_BUDGET = 8;
const BATCH = 4;
/** Measuring in idle time waits until input has paused this long, in milliseconds. */
const QUIET_AFTER_INPUT = 500;
/** Width of an average character, for estimating lines of blocks not measured. */
const ESTIMATED_CHAR_WIDTH = 8;
/**
 * Blocks larger than this (one long list, table or code block) are never laid out to be
 * counted: a copy of a megabyte takes seconds. Their lines are estimated child by child, and an
 * edit estimates again only the children it changed.
 */
const MEASURED_AT_MOST = 64 * 1024;

interface Waiting {
  block: ProseMirrorNode;
  offset: number;
}

/** The lines of a document's blocks, summed. */
interface Total {
  doc: ProseMirrorNode;
  lines: number;
}

export class VisualLineCounter {
  private counts = new WeakMap<ProseMirrorNode, number>();
  private estimates = new WeakMap<ProseMirrorNode, number>();
  private total: Total | null = null;
  /** Blocks found out of layout when they were to be measured, until the laid-out blocks change. */
  private unmeasurable = new WeakSet<ProseMirrorNode>();
  private unmeasurableIn: unknown = null;
  private width = -1;
  private box: HTMLElement | null = null;
  private idleHandle: number | null = null;
  private readonly settledListeners = new Set<() => void>();

  constructor(private readonly view: () => EditorView) {}

  /** Forgets every count, for when lines may wrap differently (fonts loaded, say). */
  reset(): void {
    this.counts = new WeakMap();
    this.estimates = new WeakMap();
    this.total = null;
  }

  /** Calls `listener` whenever measuring in idle time has finished, so the exact count can be read. */
  onSettled(listener: () => void): void {
    this.settledListeners.add(listener);
  }

  /**
   * The number of rendered lines, at least 1; 1 while the editor is not displayed. Blocks out of
   * layout are estimated from their text. While many laid-out blocks wait to be measured (after a
   * load), they are estimated too, and the exact count follows once idle time has measured them.
   */
  count(): number {
    const view = this.view();
    if (view.dom.getClientRects().length === 0) return 1;
    const width = view.dom.getBoundingClientRect().width;
    if (width !== this.width) {
      this.width = width;
      this.reset();
    }
    const total = this.totalFor(view.state.doc);
    const waiting = this.waiting(view);
    if (waiting.length > MEASURED_AT_ONCE) this.measureWhenIdle();
    else if (waiting.length > 0) this.measure(view, waiting);
    return Math.max(total.lines, 1);
  }

  /** The laid-out top-level blocks without a count: every block of a short document. */
  private waiting(view: EditorView): Waiting[] {
    const { doc } = view.state;
    const waiting: Waiting[] = [];
    const ranges = laidOutRanges(view.state);
    if (ranges !== this.unmeasurableIn) {
      this.unmeasurable = new WeakSet();
      this.unmeasurableIn = ranges;
    }
    const visit = (block: ProseMirrorNode, offset: number) => {
      if (!this.counts.has(block) && block.nodeSize <= MEASURED_AT_MOST && !this.unmeasurable.has(block)) waiting.push({ block, offset });
    };
    if (!ranges) doc.forEach(visit);
    else for (const [from, to] of ranges) forEachBlockIn(doc, from, to, visit);
    return waiting;
  }

  private linesOf(block: ProseMirrorNode, previous?: ProseMirrorNode): number {
    return this.counts.get(block) ?? this.estimate(block, previous);
  }

  /**
   * The sum of the lines of `doc`'s blocks: the last sum, less the blocks replaced since and
   * plus those that replaced them. A keystroke compares the two documents' blocks, which are
   * the very same objects but the edited one, and adds up no others.
   */
  private totalFor(doc: ProseMirrorNode): Total {
    const last = this.total;
    if (last?.doc === doc) return last;
    let lines = 0;
    if (!last) {
      doc.forEach((block) => (lines += this.linesOf(block)));
    } else {
      const { start, oldEnd, newEnd } = changedChildren(last.doc, doc);
      lines = last.lines;
      for (let i = start; i < oldEnd; i++) lines -= this.linesOf(last.doc.child(i));
      // One block edited: a long one is estimated again from its previous version.
      const previous = oldEnd - start === 1 ? last.doc.child(start) : undefined;
      for (let i = start; i < newEnd; i++) lines += this.linesOf(doc.child(i), previous);
    }
    return (this.total = { doc, lines });
  }

  /**
   * Lines of a block not measured, kept per block. A long block's are its children's, and one
   * changed by an edit is its previous version's less the children replaced and plus their
   * replacements.
   */
  private estimate(block: ProseMirrorNode, previous?: ProseMirrorNode): number {
    let lines = this.estimates.get(block);
    if (lines !== undefined) return lines;
    if (block.nodeSize > MEASURED_AT_MOST && !block.isTextblock) {
      const known = previous && previous.type === block.type ? this.estimates.get(previous) : undefined;
      lines = 0;
      if (previous && known !== undefined) {
        const { start, oldEnd, newEnd } = changedChildren(previous, block);
        lines = known;
        for (let i = start; i < oldEnd; i++) lines -= this.estimate(previous.child(i));
        for (let i = start; i < newEnd; i++) lines += this.estimate(block.child(i));
      } else {
        block.forEach((child) => (lines! += this.estimate(child)));
      }
    } else {
      lines = estimatedLines(block, Math.max(20, Math.floor(this.width / ESTIMATED_CHAR_WIDTH)));
    }
    this.estimates.set(block, lines);
    return lines;
  }

  /**
   * Measures the waiting blocks in idle slices, and looks for waiting ones again whenever the
   * document has changed between slices.
   */
  private measureWhenIdle(): void {
    if (this.idleHandle !== null) return;
    let doc: ProseMirrorNode | null = null;
    let waiting: Waiting[] = [];
    const slice = () => {
      this.idleHandle = null;
      const view = this.view();
      if (view.isDestroyed || view.dom.getClientRects().length === 0) return;
      const quiet = sinceLastInput();
      if (quiet < QUIET_AFTER_INPUT) {
        this.idleHandle = setTimeout(() => (this.idleHandle = whenIdle(slice)), QUIET_AFTER_INPUT - quiet) as unknown as number;
        return;
      }
      if (view.state.doc !== doc) {
        doc = view.state.doc;
        waiting = this.waiting(view);
      }
      const start = performance.now();
      while (waiting.length > 0 && performance.now() - start < SLICE_BUDGET && !inputPending()) {
        this.measure(view, waiting.splice(0, BATCH));
      }
      if (waiting.length > 0) {
        this.idleHandle = whenIdle(slice);
        return;
      }
      for (const listener of this.settledListeners) listener();
    };
    this.idleHandle = whenIdle(slice);
  }

  /**
   * Measures copies of blocks of the view's document, all laid out at once in the box. A block
   * that is not laid out in the editor is left to its estimate.
   */
  private measure(view: EditorView, blocks: Waiting[]): void {
    const box = this.measuringBox(view);
    if (!box) return;
    const total = this.totalFor(view.state.doc);
    const range = view.dom.ownerDocument.createRange();
    try {
      const copies = blocks.map(({ offset }, index) => {
        const dom = topLevelElementAt(view, offset);
        if (!dom || isPlaceholder(dom)) {
          this.unmeasurable.add(blocks[index].block);
          return undefined;
        }
        const copy = dom.cloneNode(true) as HTMLElement;
        copy.style.contentVisibility = "visible";
        box.append(copy);
        return copy;
      });
      blocks.forEach(({ block }, i) => {
        const copy = copies[i];
        if (!copy) return;
        const lines = lineTopsUnder(copy, range);
        total.lines += lines - this.linesOf(block);
        this.counts.set(block, lines);
      });
    } finally {
      range.detach();
      box.replaceChildren();
    }
  }

  /** The hidden box beside the editor, matching its classes and width; none when the editor is not placed. */
  private measuringBox(view: EditorView): HTMLElement | null {
    const parent = view.dom.parentElement;
    if (!parent) return null;
    if (!this.box || this.box.parentElement !== parent) {
      this.box?.remove();
      this.box = view.dom.ownerDocument.createElement("div");
      this.box.setAttribute("aria-hidden", "true");
      parent.append(this.box);
    }
    this.box.className = view.dom.className;
    const style = this.box.style;
    style.cssText = "position:absolute;left:0;top:0;height:0;min-height:0;overflow:hidden;visibility:hidden;pointer-events:none;contain:strict;";
    style.width = `${this.width}px`;
    return this.box;
  }
}

/** Calls `visit` for each top-level block of `doc` that starts in [from, to). */
function forEachBlockIn(doc: ProseMirrorNode, from: number, to: number, visit: (block: ProseMirrorNode, offset: number) => void): void {
  if (from >= doc.content.size) return;
  let { index, offset } = doc.childAfter(from);
  for (; index < doc.childCount && offset < to; index++) {
    const block = doc.child(index);
    if (offset >= from) visit(block, offset);
    offset += block.nodeSize;
  }
}

/**
 * The children of `after` that differ from those of `before`, as the same objects in both at
 * the start and the end and a run between them: children [start, oldEnd) of `before` were
 * replaced by [start, newEnd) of `after`.
 */
export function changedChildren(before: ProseMirrorNode, after: ProseMirrorNode): { start: number; oldEnd: number; newEnd: number } {
  const shorter = Math.min(before.childCount, after.childCount);
  let start = 0;
  while (start < shorter && before.child(start) === after.child(start)) start++;
  let oldEnd = before.childCount;
  let newEnd = after.childCount;
  while (oldEnd > start && newEnd > start && before.child(oldEnd - 1) === after.child(newEnd - 1)) {
    oldEnd--;
    newEnd--;
  }
  return { start, oldEnd, newEnd };
}

/** Work for when the page is idle; engines without idle callbacks get the next task. */
function whenIdle(task: () => void): number {
  return typeof requestIdleCallback === "function" ? requestIdleCallback(task, { timeout: 1000 }) : (setTimeout(task, 0) as unknown as number);
}
