// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { installShortcuts, matchingShortcuts, type ShortcutActions } from "./shortcuts";
import { neighbourTab } from "./tab_cycle";
import { readZoom, resetZoom, zoomIn, zoomOut, ZOOM_MAX, ZOOM_MIN } from "./zoom";

const press = (key: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean } = { ctrl: true }) => ({
  key,
  ctrlKey: !!mods.ctrl,
  metaKey: !!mods.meta,
  shiftKey: !!mods.shift,
});

describe("the shortcut table", () => {
  it.each([
    [press("s"), ["save"]],
    [press("s", { meta: true }), ["save"]],
    [press("S", { ctrl: true, shift: true }), ["saveAs"]],
    [press("O", { ctrl: true, shift: true }), ["openFolder"]],
    [press("o"), ["openFile"]],
    [press("o", { ctrl: true, shift: true }), ["openFile"]], // Shift is not tested on unshifted rows
    [press("O"), []], // a capital without Shift (Caps Lock) is no row
    [press("="), ["zoomIn"]],
    [press("+", { ctrl: true, shift: true }), []], // Ctrl+Shift+= produces "+": no zoom
    [press("-"), ["zoomOut"]],
    [press("0"), ["resetZoom"]],
    [press("f"), ["showFind"]],
    [press("h"), ["showFind"]],
    [press("/"), ["toggleSourceMode"]],
    [press("k"), ["insertLink"]],
    [press("Tab"), ["nextTab"]],
    [press("Tab", { ctrl: true, shift: true }), ["previousTab"]],
    [press("Tab", {}), []], // Tab alone moves the focus or indents
    [press("z"), []], // undo belongs to the editor
    [press("s", {}), []], // no Ctrl or Command
  ])("%o → %o", (event, actions) => {
    expect(matchingShortcuts(event)).toEqual(actions);
  });

  it("runs a match in the capture phase, suppresses the default and lets the event go on", () => {
    const calls: string[] = [];
    const actions = new Proxy({} as ShortcutActions, { get: (_, name) => () => calls.push(String(name)) });
    const stop = installShortcuts(window, actions);
    const input = document.createElement("textarea");
    document.body.append(input);
    const reachedTarget = vi.fn((event: KeyboardEvent) => event.stopPropagation());
    input.addEventListener("keydown", reachedTarget);
    const event = new KeyboardEvent("keydown", { key: "S", ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true });
    input.dispatchEvent(event);
    expect(calls).toEqual(["saveAs"]);
    expect(event.defaultPrevented).toBe(true);
    expect(reachedTarget).toHaveBeenCalled();
    stop();
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "s", ctrlKey: true, bubbles: true }));
    expect(calls).toEqual(["saveAs"]);
    input.remove();
  });
});

describe("zoom", () => {
  it("reaches 2 after ten steps up, 0.5 after five down, stays at each limit, and resets to exactly 1", () => {
    const body = document.createElement("body");
    expect(readZoom(body)).toBe(1);
    for (let i = 0; i < 10; i++) zoomIn(body);
    expect(readZoom(body)).toBeCloseTo(ZOOM_MAX, 9);
    zoomIn(body);
    expect(readZoom(body)).toBe(ZOOM_MAX);
    resetZoom(body);
    expect(body.style.zoom).toBe("1");
    for (let i = 0; i < 5; i++) zoomOut(body);
    expect(readZoom(body)).toBeCloseTo(ZOOM_MIN, 9);
    zoomOut(body);
    expect(readZoom(body)).toBe(ZOOM_MIN);
    resetZoom(body);
    expect(readZoom(body)).toBe(1);
  });

  it("keeps the factor in --page-zoom for lengths given as a share of the window", () => {
    const body = document.createElement("body");
    zoomIn(body);
    expect(body.style.getPropertyValue("--page-zoom")).toBe(body.style.zoom);
    resetZoom(body);
    expect(body.style.getPropertyValue("--page-zoom")).toBe("1");
  });
});

describe("Ctrl+Tab's neighbour", () => {
  const tabs = ["/a.md", "/b.md", "/c.md"].map((path) => ({ path }));
  it.each([
    ["/a.md", 1, "/b.md"],
    ["/c.md", 1, "/a.md"], // round past the end
    ["/a.md", -1, "/c.md"], // round past the start
    ["/b.md", -1, "/a.md"],
    [null, 1, "/a.md"],
  ] as const)("from %s by %i is %s", (current, step, expected) => {
    expect(neighbourTab(tabs, current, step)).toBe(expected);
  });

  it("is nothing without tabs and the shown tab itself when it is the only one", () => {
    expect(neighbourTab([], null, 1)).toBeNull();
    expect(neighbourTab([{ path: "/a.md" }], "/a.md", -1)).toBe("/a.md");
  });
});
