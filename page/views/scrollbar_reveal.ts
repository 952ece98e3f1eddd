// Scrollbars stay invisible until the user scrolls an element or moves the pointer towards its
// right edge; they fade out together after a short rest. The style sheet draws every scrollbar
// with the two variables set here.

const HIDE_AFTER = 1200;
const WIDTH_RESET_AFTER = 300;
const EDGE_ZONE = 8;

export function isScrollable(element: Element): boolean {
  return element.scrollHeight - element.clientHeight > 1;
}

/** True when the pointer's horizontal span [from, to] comes within the zone of the edge at x = edge. */
export function spanNearEdge(from: number, to: number, edge: number): boolean {
  const left = Math.min(from, to);
  const right = Math.max(from, to);
  return left <= edge + EDGE_ZONE && right >= edge - EDGE_ZONE;
}

/** Installs the listeners on the page; returns the function that removes them and the timer. */
export function installScrollbarReveal(doc: Document = document): () => void {
  const shown = new Set<HTMLElement>();
  const widthResets = new Map<HTMLElement, ReturnType<typeof setTimeout>>();
  let hideTimer: ReturnType<typeof setTimeout> | null = null;
  let previousX: number | null = null;

  const hideAll = () => {
    hideTimer = null;
    for (const element of shown) {
      element.style.setProperty("--scrollbar-thumb", "transparent");
      widthResets.set(
        element,
        setTimeout(() => {
          widthResets.delete(element);
          element.style.setProperty("--scrollbar-w", "0px");
        }, WIDTH_RESET_AFTER),
      );
    }
    shown.clear();
  };

  const reveal = (element: HTMLElement) => {
    // A new reveal wins over a width reset still pending from the last fade.
    const pending = widthResets.get(element);
    if (pending !== undefined) clearTimeout(pending);
    widthResets.delete(element);
    element.style.setProperty("--scrollbar-w", "6px");
    element.style.setProperty("--scrollbar-thumb", "var(--border-color)");
    shown.add(element);
    if (hideTimer !== null) clearTimeout(hideTimer);
    hideTimer = setTimeout(hideAll, HIDE_AFTER);
  };

  const onScroll = (event: Event) => {
    const target = event.target;
    if (target instanceof HTMLElement && isScrollable(target)) reveal(target);
  };

  const onPointerMove = (event: PointerEvent) => {
    const from = previousX ?? event.clientX;
    previousX = event.clientX;
    let element = event.target instanceof Element ? event.target : null;
    for (; element && element !== doc.body && element !== doc.documentElement; element = element.parentElement) {
      if (!(element instanceof HTMLElement) || !isScrollable(element)) continue;
      if (spanNearEdge(from, event.clientX, element.getBoundingClientRect().right)) {
        reveal(element);
        return;
      }
    }
  };

  doc.addEventListener("scroll", onScroll, { capture: true, passive: true });
  doc.addEventListener("pointermove", onPointerMove, { passive: true });
  return () => {
    doc.removeEventListener("scroll", onScroll, { capture: true });
    doc.removeEventListener("pointermove", onPointerMove);
    if (hideTimer !== null) clearTimeout(hideTimer);
    for (const pending of widthResets.values()) clearTimeout(pending);
  };
}
