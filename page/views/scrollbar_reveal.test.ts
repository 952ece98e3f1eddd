// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installScrollbarReveal, spanNearEdge } from "./scrollbar_reveal";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function panel(scrollHeight: number) {
  const element = document.body.appendChild(document.createElement("div"));
  Object.defineProperty(element, "scrollHeight", { value: scrollHeight });
  Object.defineProperty(element, "clientHeight", { value: 100 });
  return element;
}

const vars = (element: HTMLElement) => [element.style.getPropertyValue("--scrollbar-w"), element.style.getPropertyValue("--scrollbar-thumb")];

describe("scrollbar reveal", () => {
  it.each([
    [500, 500, 500, true],
    [491, 491, 500, false],
    [300, 700, 500, true], // a fast move across the edge
    [700, 300, 500, true],
    [509, 520, 500, false],
  ])("span %i..%i near the edge at %i: %s", (from, to, edge, near) => {
    expect(spanNearEdge(from, to, edge)).toBe(near);
  });

  it("shows a scrolled element's bar, hides the thumb after 1.2 s and the width 300 ms later", () => {
    const stop = installScrollbarReveal(document);
    const tall = panel(500);
    const flat = panel(101);
    tall.dispatchEvent(new Event("scroll"));
    flat.dispatchEvent(new Event("scroll"));
    expect(vars(tall)).toEqual(["6px", "var(--border-color)"]);
    expect(vars(flat)).toEqual(["", ""]);
    vi.advanceTimersByTime(1000);
    tall.dispatchEvent(new Event("scroll")); // restarts the one timer
    vi.advanceTimersByTime(1199);
    expect(vars(tall)[1]).toBe("var(--border-color)");
    vi.advanceTimersByTime(1);
    expect(vars(tall)).toEqual(["6px", "transparent"]);
    vi.advanceTimersByTime(300);
    expect(vars(tall)).toEqual(["0px", "transparent"]);
    stop();
  });
});
