import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { estimatedLines } from "../estimated_lines";

/** Estimates for blocks never laid out, in px: a line, the space between blocks, a character. */
const LINE_HEIGHT = 26;
const DEFAULT_GAP = 12;
const CHAR_WIDTH = 8;
/** Pairs of laid-out neighbours needed to take their mean space as the gap. */
const MIN_GAPS = 8;

/**
 * Heights of top-level blocks: as last measured, or else estimated from their text. Both are
 * kept per block node, so that the spacers of a long document can be summed again cheaply.
 */
export class BlockHeights {
  private measured = new WeakMap<ProseMirrorNode, number>();
  private estimated = new WeakMap<ProseMirrorNode, number>();
  private width = 0;
  /**
   * The space between blocks, measured once per width from the first blocks laid out and then
   * kept: it is counted once per hidden block, and a gap measured anew from each window's blocks
   * (a pixel wider here, narrower there) moved every block after thousands of hidden ones by
   * thousands of pixels, and the window after them.
   */
  gap = DEFAULT_GAP;
  private gapMeasured = false;
  /** Goes up whenever a height or the width changes. */
  private version = 0;
  /** For one document: before each block, the sum of the heights and gaps of the blocks before it. */
  private sums: { doc: ProseMirrorNode; version: number; gap: number; before: Float64Array } | null = null;

  /** The block's measured height, or else its estimate times `scale`. */
  of(block: ProseMirrorNode, scale = 1): number {
    return this.measured.get(block) ?? this.estimate(block) * scale;
  }

  /** The block's height as estimated from its text, measured or not. */
  estimate(block: ProseMirrorNode): number {
    const known = this.estimated.get(block);
    if (known !== undefined) return known;
    const perLine = Math.max(20, Math.floor((this.width || 800) / CHAR_WIDTH));
    const estimate = Math.max(1, estimatedLines(block, perLine)) * LINE_HEIGHT;
    this.estimated.set(block, estimate);
    return estimate;
  }

  /** Takes the mean space between laid-out neighbours, when none is known yet for this width. */
  measuredGap(sum: number, count: number): void {
    if (this.gapMeasured || count < MIN_GAPS) return;
    this.gap = Math.max(0, sum / count);
    this.gapMeasured = true;
  }

  record(block: ProseMirrorNode, height: number): void {
    if (this.measured.get(block) === height) return;
    this.measured.set(block, height);
    this.version++;
  }

  /**
   * The height of the top-level blocks `first` to `end` (excluded) of `doc`, a gap after each.
   * Summed once per document and heights: a caret moved to a far block makes the spacers anew
   * without a walk over every block.
   */
  runHeight(doc: ProseMirrorNode, first: number, end: number): number {
    let sums = this.sums;
    if (!sums || sums.doc !== doc || sums.version !== this.version || sums.gap !== this.gap) {
      const before = new Float64Array(doc.childCount + 1);
      for (let index = 0; index < doc.childCount; index++) before[index + 1] = before[index] + this.of(doc.child(index)) + this.gap;
      this.sums = sums = { doc, version: this.version, gap: this.gap, before };
    }
    return sums.before[end] - sums.before[first];
  }

  /** Forgets every height when the width, and with it every wrap, changes. */
  setWidth(width: number): void {
    if (width === this.width) return;
    this.width = width;
    this.measured = new WeakMap();
    this.estimated = new WeakMap();
    this.gap = DEFAULT_GAP;
    this.gapMeasured = false;
    this.version++;
  }
}
