// A jump (any change that scrolls to the selection) shows its caret; the blocks and children laid
// out around it then take their measured heights in place of estimates and may move it off screen
// again. Both window keepers bring it back, a few times within a second, unless the user has
// scrolled since it was seen. One per view, shared by the keepers, so that the scrolls either of
// them makes to keep a block in place are known as theirs.
import type { EditorView } from "@tiptap/pm/view";
import { screenHeight, scrollingAncestor } from "./screen";

/** How often a jump's caret is scrolled back into view while the blocks around it are laid out. */
const TRIES = 3;
/** Milliseconds after a jump in which its caret is brought back. */
const TIME = 1000;

const reveals = new WeakMap<EditorView, CaretReveal>();

/** The view's count of scrolls to the selection, which each such change raises. */
const scrollCount = (view: EditorView) => (view.state as unknown as { scrollToSelection: number }).scrollToSelection;

export function caretRevealOf(view: EditorView): CaretReveal {
  let reveal = reveals.get(view);
  if (!reveal) reveals.set(view, (reveal = new CaretReveal(view)));
  return reveal;
}

export class CaretReveal {
  private scrolls: number;
  private tries = 0;
  private until = 0;
  /** The scroll position at which the caret of the last jump was seen on screen, if it was. */
  private seenAt: number | null = null;
  /** Set while the reveal's own scroll to the caret is dispatched, which is no new jump. */
  private revealing = false;

  constructor(private readonly view: EditorView) {
    this.scrolls = scrollCount(view);
  }

  /** Notes a new scroll to the selection; the keepers call it on each update of the view. */
  update(): void {
    const scrolls = scrollCount(this.view);
    if (scrolls === this.scrolls || this.revealing) return;
    this.scrolls = scrolls;
    this.tries = TRIES;
    this.until = performance.now() + TIME;
    this.seenAt = null;
    // The view scrolls to the selection after its plugins' updates. A caret on screen right after
    // that was seen, so a scroll that comes before the next frame is the user's and is kept.
    queueMicrotask(() => {
      const look = this.view.isDestroyed || this.seenAt !== null ? null : this.look();
      if (look?.onScreen) this.seenAt = look.scrollTop;
    });
  }

  /** Whether a jump's caret may still be brought back. */
  get pending(): boolean {
    return this.tries > 0;
  }

  /** Makes a scroll of the keepers' own (a block kept where it stood), which is not the user's. */
  ownScroll(scroll: () => void): void {
    const before = this.seenAt === null ? null : this.scrollTop();
    scroll();
    if (before !== null && this.seenAt === before) this.seenAt = this.scrollTop();
  }

  /** Scrolls the caret into view again when a jump's target has left the screen meanwhile. */
  reveal(): void {
    const { view } = this;
    // later, the user may have scrolled away on purpose
    if (this.tries <= 0 || performance.now() > this.until) return void (this.tries = 0);
    const look = this.look();
    if (look === null) return;
    const { onScreen, scrollTop } = look;
    if (onScreen) return void (this.seenAt = scrollTop);
    // seen, then scrolled away from: the user's doing, left alone; seen, then moved away by
    // heights changing while the screen stood still: brought back
    if (this.seenAt !== null && scrollTop !== this.seenAt) return void (this.tries = 0);
    this.tries--;
    this.revealing = true;
    try {
      view.dispatch(view.state.tr.scrollIntoView().setMeta("addToHistory", false));
    } finally {
      this.revealing = false;
    }
    this.scrolls = scrollCount(view);
    const after = this.look();
    this.seenAt = after?.onScreen ? after.scrollTop : null;
  }

  /**
   * Whether the caret is inside the scrolling area now, and where that area is scrolled to; null
   * when the caret has no place to measure.
   */
  private look(): { onScreen: boolean; scrollTop: number } | null {
    const { view } = this;
    let caret: { top: number; bottom: number };
    try {
      caret = view.coordsAtPos(view.state.selection.head);
    } catch {
      return null;
    }
    const scroller = scrollingAncestor(view.dom);
    const box = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: screenHeight() };
    return { onScreen: caret.top >= box.top && caret.bottom <= box.bottom, scrollTop: scroller?.scrollTop ?? 0 };
  }

  private scrollTop(): number {
    return scrollingAncestor(this.view.dom)?.scrollTop ?? 0;
  }
}
