// Runs a task once an element comes near the screen. The engine's own lazy loading of pictures
// works for web addresses only, not for the local-file scheme the document's images are shown
// through, so that a document of hundreds of images would load every one of them at once.

/** How far beyond the scrolled area an element counts as near: half a screen. */
const NEAR = "50% 0px";

const observers = new WeakMap<Element, IntersectionObserver>();
const tasks = new WeakMap<Element, () => void>();

function run(element: Element): void {
  const task = tasks.get(element);
  forgetNearScreen(element);
  task?.();
}

/** The element whose scrolling shows the element: its closest scrolled ancestor, else the viewport. */
function scrollerOf(element: Element): Element | null {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    if (overflowY === "auto" || overflowY === "scroll") return parent;
  }
  return null;
}

function observerFor(root: Element | null): IntersectionObserver {
  const key = root ?? document.documentElement;
  let observer = observers.get(key);
  if (!observer) {
    observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) if (entry.isIntersecting) run(entry.target);
      },
      { root, rootMargin: NEAR },
    );
    observers.set(key, observer);
  }
  return observer;
}

/** Runs `task` when the element, which must be in the document, comes near the screen. */
export function whenNearScreen(element: Element, task: () => void): void {
  if (typeof IntersectionObserver === "undefined") {
    task();
    return;
  }
  forgetNearScreen(element);
  tasks.set(element, task);
  observerFor(scrollerOf(element)).observe(element);
}

export function forgetNearScreen(element: Element): void {
  if (!tasks.delete(element)) return;
  observerFor(scrollerOf(element)).unobserve(element);
}
