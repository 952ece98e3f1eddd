// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { inIdleSlices } from "./background";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A step that counts its runs and asks for more until `total`. */
function counting(total: number) {
  const step = Object.assign(() => ++step.runs < total, { runs: 0 });
  return step;
}

test("idle slices run every step, a slice at least one, and stop when called off", () => {
  const all = counting(3);
  inIdleSlices(all, 0);
  expect(all.runs).toBe(0);
  vi.advanceTimersToNextTimer();
  expect(all.runs).toBe(1);
  vi.runAllTimers();
  expect(all.runs).toBe(3);

  const stopped = counting(10);
  const stop = inIdleSlices(stopped, 0);
  vi.advanceTimersToNextTimer();
  stop();
  vi.runAllTimers();
  expect(stopped.runs).toBe(1);
});
