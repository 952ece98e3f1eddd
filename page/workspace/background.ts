// Work that waits for the page: for idle time, or for a task of its own at background priority.
import { inputPending } from "../editor/input_pending";

/** Runs `work` once the page is idle (half a second at most), and gives a function that calls it off. */
export function whenIdle(work: (deadline?: IdleDeadline) => void): () => void {
  if (typeof requestIdleCallback === "function") {
    const id = requestIdleCallback(work, { timeout: 500 });
    return () => cancelIdleCallback(id);
  }
  return nextTask(work);
}

interface BackgroundScheduler {
  postTask(work: () => void, options: { priority: "background"; signal: AbortSignal }): Promise<unknown>;
}

/**
 * Runs `work` in a task of its own: at background priority where the engine has a scheduler, so
 * that input and frames go first, else as the next task. Gives a function that calls it off.
 */
export function nextTask(work: () => void): () => void {
  const scheduler = (globalThis as { scheduler?: BackgroundScheduler }).scheduler;
  if (scheduler?.postTask) {
    const controller = new AbortController();
    scheduler.postTask(work, { priority: "background", signal: controller.signal }).catch(() => {});
    return () => controller.abort();
  }
  const id = setTimeout(work, 0);
  return () => clearTimeout(id);
}

/** Runs `work` in a task of its own after the next frame is painted, so that the frame goes first. */
export function afterNextPaint(work: () => void): () => void {
  if (typeof requestAnimationFrame !== "function") return nextTask(work);
  let cancelTask = () => {};
  const frame = requestAnimationFrame(() => (cancelTask = nextTask(work)));
  return () => {
    cancelAnimationFrame(frame);
    cancelTask();
  };
}

/**
 * Runs `step` until it returns false, in slices of the page's idle time: a slice takes as many
 * steps as fit before the next frame is due (or about `budget` ms where the engine has no idle
 * callbacks), and stops for waiting input. A slice in a task of its own could still be running
 * when a keystroke's frame was due, and made it late. A slice takes at least one step. Gives a
 * function that calls the work off.
 */
export function inIdleSlices(step: () => boolean, budget = 8): () => void {
  let cancel = () => {};
  const slice = (deadline?: IdleDeadline) => {
    const start = performance.now();
    const timeLeft = () => (deadline && !deadline.didTimeout ? deadline.timeRemaining() : budget - (performance.now() - start));
    let more = step();
    while (more && timeLeft() > 0 && !inputPending()) more = step();
    if (more) cancel = whenIdle(slice);
  };
  cancel = whenIdle(slice);
  return () => cancel();
}
