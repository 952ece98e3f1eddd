import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { EditorView } from "@tiptap/pm/view";
import { topLevelElements } from "../top_level_dom";
import type { BlockHeights } from "./block_heights";
import { caretRevealOf, type CaretReveal } from "./caret_reveal";
import { keepInPlace, readPendingSelection, screenHeight } from "./screen";
import { MARGIN_SCREENS, offscreenKey, SLACK_SCREENS, SPACER_CLASS, type Window } from "./state";
import { isPlaceholder, redrawBlocks } from "./views";

/** The document range of top-level blocks `first` to `last`, both included and clamped. */
function blockRange(doc: ProseMirrorNode, first: number, last: number): Window {
  first = Math.max(0, first);
  last = Math.min(doc.childCount - 1, last);
  let pos = 0;
  let from = 0;
  for (let index = 0; index <= last; index++) {
    if (index === first) from = pos;
    pos += doc.child(index).nodeSize;
  }
  return { from, to: pos };
}

/** A laid-out block kept where it is on screen while the window moves. */
interface Anchor {
  index: number;
  element: HTMLElement;
  top: number;
}

/** Moves the window of laid-out blocks along with scrolling, and measures the blocks laid out. */
export class WindowKeeper {
  private frame: number | null = null;
  private redraws = 0;
  private readonly reveal: CaretReveal;
  private readonly onScroll = () => this.schedule();
  /**
   * Heights that change by themselves (a long code block's view measuring its lines, a formula
   * typeset, a picture loaded) move a jump's caret away without a scroll or a change of the
   * editor: the caret is brought back, and the spacers looked at again, then too.
   */
  private readonly resizes = typeof ResizeObserver === "function" ? new ResizeObserver(() => this.schedule()) : null;

  /**
   * A press that focuses the editor puts the page's selection where it lands first. Otherwise
   * the engine, focusing the editor, works from the old selection, which may lie thousands of
   * hidden blocks away: seconds for the first click after scrolling through a big file.
   */
  private readonly onMouseDown = (event: MouseEvent) => {
    const { view } = this;
    if (view.hasFocus() || !offscreenKey.getState(view.state)?.active) return;
    const range = view.dom.ownerDocument.caretRangeFromPoint?.(event.clientX, event.clientY);
    if (range && view.dom.contains(range.startContainer)) view.dom.ownerDocument.getSelection()?.collapse(range.startContainer, range.startOffset);
  };

  /**
   * The spacers, as a live list: the engine keeps it between changes of the document's elements,
   * which typing leaves alone, where a query would look through every block on every frame.
   */
  private readonly spacers: HTMLCollectionOf<Element>;

  constructor(
    private readonly view: EditorView,
    private readonly heights: BlockHeights,
  ) {
    this.spacers = view.dom.getElementsByClassName(SPACER_CLASS);
    this.reveal = caretRevealOf(view);
    view.dom.addEventListener("mousedown", this.onMouseDown, true);
    window.addEventListener("scroll", this.onScroll, { capture: true, passive: true });
    window.addEventListener("resize", this.onScroll, { passive: true });
    this.resizes?.observe(view.dom);
    this.schedule();
  }

  update(): void {
    const redraws = offscreenKey.getState(this.view.state)?.redraws ?? 0;
    if (redraws !== this.redraws) {
      this.redraws = redraws;
      redrawBlocks(this.view);
    }
    this.reveal.update();
    this.schedule();
  }

  destroy(): void {
    this.view.dom.removeEventListener("mousedown", this.onMouseDown, true);
    window.removeEventListener("scroll", this.onScroll, { capture: true });
    window.removeEventListener("resize", this.onScroll);
    this.resizes?.disconnect();
    if (this.frame !== null) cancelAnimationFrame(this.frame);
  }

  private schedule(): void {
    if (this.frame !== null || typeof requestAnimationFrame !== "function") return;
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      this.follow();
    });
  }

  /**
   * Lays out the blocks that the screen and its margins now cover, when a spacer reaches into
   * that area; otherwise does nothing, so that it can run after every change. A print never
   * needs them: it prints a copy of its own (page/export).
   */
  private follow(): void {
    const { view } = this;
    const offscreen = offscreenKey.getState(view.state);
    if (view.isDestroyed || view.composing) return;
    const root = view.dom.getBoundingClientRect();
    if (root.width === 0 && root.height === 0) return; // not displayed
    if (!offscreen?.active) {
      // every block is laid out, but one may still grow above a jump's caret
      if (this.reveal.pending) this.reveal.reveal();
      return;
    }
    readPendingSelection(view);
    const screen = screenHeight();
    const wantFrom = -MARGIN_SCREENS * screen;
    const wantTo = (1 + MARGIN_SCREENS) * screen;
    const spacers = Array.from(this.spacers).filter((spacer) => spacer.parentElement === view.dom);
    const short = spacers.some((spacer) => spacer.getBoundingClientRect().bottom > wantFrom && spacer.getBoundingClientRect().top < wantTo);
    if (!short) {
      if (this.reveal.pending) this.reveal.reveal();
      return;
    }
    this.heights.setWidth(Math.round(root.width));
    const { doc } = view.state;
    const elements = topLevelElements(view);
    const boxes = elements && this.measure(elements);
    if (!elements || !boxes) return;
    const anchor = this.anchor(elements, boxes, screen);
    const tops = this.blockTops(boxes, root.top + parseFloat(getComputedStyle(view.dom).paddingTop || "0"), anchor);
    const first = this.indexAt(tops, doc, wantFrom);
    const last = this.indexAt(tops, doc, wantTo);
    const slack = Math.ceil(((last - first + 1) * SLACK_SCREENS) / (1 + 2 * MARGIN_SCREENS));
    const window = blockRange(doc, first - slack, last + slack);
    this.place(window);
    if (anchor) this.reveal.ownScroll(() => keepInPlace(anchor.element, anchor.top));
    if (this.reveal.pending) this.reveal.reveal();
  }

  /**
   * The block on screen that must stay where it is while blocks around it are laid out, their
   * measured heights taking the place of estimates: the caret's block when it is on screen (a
   * jump has just brought it there), else the first laid-out block on screen.
   */
  private anchor(elements: HTMLElement[], boxes: (DOMRect | null)[], screen: number): Anchor | null {
    const onScreen = (index: number): Anchor | null => {
      const box = boxes[index];
      return box && box.bottom > 0 && box.top < screen ? { index, element: elements[index], top: box.top } : null;
    };
    const caret = onScreen(this.view.state.selection.$head.index(0));
    if (caret) return caret;
    for (let index = 0; index < boxes.length; index++) {
      const found = onScreen(index);
      if (found) return found;
    }
    return null;
  }

  private place(window: Window): void {
    const { view } = this;
    const offscreen = offscreenKey.getState(view.state);
    if (view.isDestroyed || !offscreen?.active) return;
    if (window.from === offscreen.window.from && window.to === offscreen.window.to) return;
    view.dispatch(view.state.tr.setMeta(offscreenKey, window).setMeta("addToHistory", false));
  }

  /** The box of every laid-out top-level block (null for the others), their heights recorded. */
  private measure(elements: HTMLElement[]): (DOMRect | null)[] | null {
    const { view, heights } = this;
    const { doc } = view.state;
    const boxes: (DOMRect | null)[] = new Array(doc.childCount).fill(null);
    let gapSum = 0;
    let gapCount = 0;
    let previous: DOMRect | null = null;
    let any = false;
    elements.forEach((element, index) => {
      if (isPlaceholder(element)) {
        previous = null;
        return;
      }
      const box = element.getBoundingClientRect();
      boxes[index] = box;
      any = true;
      heights.record(doc.child(index), box.height);
      if (previous) {
        gapSum += box.top - previous.bottom;
        gapCount++;
      }
      previous = box;
    });
    heights.measuredGap(gapSum, gapCount);
    return any ? boxes : null;
  }

  /**
   * The screen position of the top of every top-level block once the window has moved: every run
   * of hidden blocks is then a spacer made anew from the heights known now, so each block stands
   * where the blocks before it put it, counted from the document's top (`contentTop`), laid-out
   * neighbours at their distance, hidden blocks at their height and a gap. Where they stand on
   * the page now is no guide past a spacer: made from earlier estimates and gaps, it may be
   * thousands of pixels off (a gap a pixel narrower over 4,000 blocks). With an anchor, which
   * is kept in place, every top is moved by as much as the anchor would move.
   */
  private blockTops(boxes: (DOMRect | null)[], contentTop: number, anchor: Anchor | null): number[] {
    const { view, heights } = this;
    const { doc } = view.state;
    const tops: number[] = new Array(doc.childCount);
    tops[0] = boxes[0]?.top ?? contentTop;
    for (let index = 1; index < doc.childCount; index++) {
      const box = boxes[index];
      const previous = boxes[index - 1];
      tops[index] = box && previous ? tops[index - 1] + box.top - previous.top : tops[index - 1] + heights.of(doc.child(index - 1)) + heights.gap;
    }
    if (anchor) {
      const shift = anchor.top - tops[anchor.index];
      for (let index = 0; index < tops.length; index++) tops[index] += shift;
    }
    return tops;
  }

  /** The block at screen position `y`: the last one whose top is at or above it. */
  private indexAt(tops: number[], doc: ProseMirrorNode, y: number): number {
    let low = 0;
    let high = doc.childCount - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (tops[middle] <= y) low = middle;
      else high = middle - 1;
    }
    return low;
  }
}
