// Which heading the reader is in, and the jump to a heading. A long document keeps far blocks out
// of layout, so a heading is measured where it is drawn and otherwise placed by the laid-out
// window around the screen; the jump goes through the editor's own selection, which lays the
// target out before anything scrolls to it.
import type { EditorView } from "@tiptap/pm/view";
import { TextSelection } from "@tiptap/pm/state";
import { offscreenKey } from "../editor/offscreen/state";

/** The reading line's distance below the editor area's top edge. */
export const READING_LINE = 120;
/** Where a jump brings a heading's text start, below the editor area's top edge. */
export const JUMP_OFFSET = 60;
/** Tracking rests this long after the shown document changed, and after a click on an entry (ms). */
export const SWITCH_QUIET = 150;
export const CLICK_QUIET = 800;

/**
 * The last index whose heading starts at or above the reading line, or -1; `startsAbove` must
 * hold for a first run of indices and fail for the rest, as headings in document order do.
 */
export function lastAbove(count: number, startsAbove: (index: number) => boolean): number {
  let low = -1;
  let high = count - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (startsAbove(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** The heading element at `start`, when it is laid out. */
function drawnHeading(view: EditorView, start: number): HTMLElement | null {
  const dom = view.nodeDOM(start);
  return dom instanceof HTMLElement && dom.isConnected && dom.getClientRects().length > 0 ? dom : null;
}

/** Whether the heading node at `start`, inside the laid-out window, begins at or above the screen line `line`. */
function startsAbove(view: EditorView, start: number, line: number): boolean {
  const drawn = drawnHeading(view, start);
  if (drawn) return drawn.getBoundingClientRect().top <= line;
  // Hidden inside a long list, quote or table on screen: by the text at the line.
  const box = view.dom.getBoundingClientRect();
  const at = view.posAtCoords({ left: box.left + box.width / 2, top: line });
  return at !== null && start <= at.pos;
}

/** The first index whose start is at or after `pos`, in sorted starts. */
function firstFrom(starts: readonly number[], pos: number): number {
  let low = 0;
  let high = starts.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (starts[middle] < pos) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * The index of the last heading (of those starting at `starts`) whose start lies at or above the
 * screen line `line`, or -1. Headings before the laid-out window are above the screen and those
 * after it below, by position alone; only the few inside it are measured.
 */
export function headingAtLine(view: EditorView, starts: readonly number[], line: number): number {
  const offscreen = offscreenKey.getState(view.state);
  const low = offscreen?.active ? firstFrom(starts, offscreen.window.from) : 0;
  const high = offscreen?.active ? firstFrom(starts, offscreen.window.to) : starts.length;
  return low + lastAbove(high - low, (index) => startsAbove(view, starts[low + index], line));
}

/** How long a jump keeps bringing its heading back to its place while the blocks around it are laid out (ms). */
const SETTLE_TIME = 1500;
const USER_INPUT = ["wheel", "mousedown", "keydown", "touchstart"] as const;

/**
 * Puts the caret at `pos` (the editor does not take the keyboard) and scrolls the editor area so
 * that the heading's text start lies `JUMP_OFFSET` below its top: smoothly when the heading is
 * near, else at once to it first, through the editor's own scroll to the caret, which lays the
 * blocks around it out. Laying them out gives estimated heights their measured ones and may stop
 * a glide short, so until the area rests at the place the last stretch glides again.
 */
export function jumpToHeading(view: EditorView, pos: number, scroller: HTMLElement): void {
  const { state } = view;
  if (pos > state.doc.content.size) return;
  view.dispatch(state.tr.setSelection(TextSelection.create(state.doc, pos)));
  /** The scroll offset that puts the heading in its place, or null while it is not laid out. */
  const wanted = () => {
    if (!drawnHeading(view, pos - 1)) return null;
    return Math.round(scroller.scrollTop + view.coordsAtPos(pos).top - scroller.getBoundingClientRect().top - JUMP_OFFSET);
  };
  const heading = drawnHeading(view, pos - 1);
  const near = heading !== null && Math.abs(heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top) < 2 * scroller.clientHeight;
  if (!near) view.dispatch(view.state.tr.scrollIntoView().setMeta("addToHistory", false));
  const until = performance.now() + SETTLE_TIME;
  let last = -1;
  let aimed: number | null = null;
  // Scrolling or typing of the user's own ends the jump's part at once.
  let taken = false;
  const take = () => {
    taken = true;
    for (const type of USER_INPUT) window.removeEventListener(type, take, true);
  };
  for (const type of USER_INPUT) window.addEventListener(type, take, { capture: true, passive: true });
  const follow = () => {
    if (taken || view.isDestroyed || view.state.selection.head !== pos || performance.now() > until) return take();
    const target = wanted();
    const resting = scroller.scrollTop === last;
    last = scroller.scrollTop;
    if (target !== null && Math.abs(target - scroller.scrollTop) > 1 && (aimed === null || resting || target !== aimed)) {
      // Where the bottom of the document stops the area, it rests short of the place.
      const reachable = Math.min(target, scroller.scrollHeight - scroller.clientHeight);
      if (reachable !== aimed || resting) {
        aimed = reachable;
        scroller.scrollTo({ top: reachable, behavior: "smooth" });
      }
    }
    requestAnimationFrame(follow);
  };
  if (near) follow();
  else requestAnimationFrame(() => requestAnimationFrame(follow));
}
