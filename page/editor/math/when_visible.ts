type Task = () => void;

const waiting = new WeakMap<Element, Task>();
let observer: IntersectionObserver | null = null;

function sharedObserver(): IntersectionObserver | null {
  if (typeof IntersectionObserver === "undefined") return null;
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        observer!.unobserve(entry.target);
        const task = waiting.get(entry.target);
        waiting.delete(entry.target);
        task?.();
      }
    },
    { rootMargin: "600px 0px" },
  );
  return observer;
}

/**
 * Runs a task once the element comes near the viewport, so a big document typesets only what is
 * seen. Without an observer (no layout engine) the task runs at once. A later task replaces one
 * still waiting.
 */
export function whenVisible(element: Element, task: Task): void {
  const shared = sharedObserver();
  if (!shared) {
    task();
    return;
  }
  if (!waiting.has(element)) shared.observe(element);
  waiting.set(element, task);
}

/** Drops the task waiting for this element, if any. */
export function forget(element: Element): void {
  if (!waiting.delete(element)) return;
  observer?.unobserve(element);
}
