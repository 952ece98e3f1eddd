// Where the editor's blocks stand on screen, and the scrolls that keep them there.
import type { EditorView } from "@tiptap/pm/view";

export const screenHeight = () => (typeof window !== "undefined" && window.innerHeight) || 800;

/** The element that scrolls `element`: its nearest ancestor that can scroll up and down. */
export function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if ((overflow === "auto" || overflow === "scroll") && parent.scrollHeight > parent.clientHeight) return parent;
  }
  return null;
}

/**
 * Scrolls so that `element` is back at `top` (a screen position) after the blocks before it
 * changed height, when it is still in the page.
 */
export function keepInPlace(element: HTMLElement, top: number): void {
  if (!element.isConnected) return;
  const shift = element.getBoundingClientRect().top - top;
  if (Math.abs(shift) < 1) return;
  const scroller = scrollingAncestor(element);
  if (scroller) scroller.scrollTop += shift;
}

/**
 * Lets the view read a selection the engine has moved by itself and not yet told of (PageDown
 * moves the caret and scrolls; the selection's change event comes after the next frame). A
 * keeper's transaction before that would put the view's old selection back on the page, and the
 * caret would stay where the page no longer shows it.
 */
export function readPendingSelection(view: EditorView): void {
  (view as unknown as { domObserver?: { flush(): void } }).domObserver?.flush();
}

