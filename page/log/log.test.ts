import { describe, expect, it, vi } from "vitest";
import { ERROR_REPORT_EVENT, ErrorCapture } from "./error_capture";
import { entryText, LOG_CAPACITY, logTime, PageLog } from "./page_log";

const quiet = { error: () => {}, warn: () => {} };

function makeLog(sink = vi.fn()) {
  const log = new PageLog({ sink, now: () => new Date(2025, 2, 7, 9, 5, 2), console: quiet });
  return { log, sink };
}

describe("page log", () => {
  it("keeps the last 200 lines of 201, oldest first, joined without a final line feed", () => {
    const { log, sink } = makeLog();
    for (let i = 1; i <= LOG_CAPACITY + 1; i++) log.log("info", `line ${i}`);
    expect(log.entries()).toHaveLength(200);
    expect(log.entries()[0]).toBe("[2025-03-07 09:05:02] [info] line 2");
    expect(log.tail().split("\n")).toEqual(log.entries());
    expect(log.tail().endsWith("line 201")).toBe(true);
    expect(sink).toHaveBeenCalledTimes(201);
    expect(sink).toHaveBeenLastCalledWith("info", "line 201");
  });

  it("pads every field after the year to two digits", () => {
    expect(logTime(new Date(2025, 0, 2, 3, 4, 5))).toBe("2025-01-02 03:04:05");
    expect(logTime(new Date(2025, 11, 31, 23, 59, 59))).toBe("2025-12-31 23:59:59");
  });

  it.each([
    ["no detail", [], "m"],
    ["empty text detail", [""], "m "],
    ["text detail with a line feed", ["\nat f"], "m \nat f"],
    ["object detail as JSON", [{ a: [1] }], 'm {"a":[1]}'],
    ["number detail", [42], "m 42"],
    ["null detail", [null], "m null"],
    ["undefined detail", [undefined], "m undefined"],
  ] as const)("entry text with %s", (_, detail, expected) => {
    expect(entryText("m", ...(detail as [] | [unknown]))).toBe(expected);
  });

  it("writes an error's name, message and stack rather than {}, and survives a cyclic detail", () => {
    const error = new TypeError("bad");
    error.stack = "TypeError: bad\n    at f";
    expect(JSON.parse(entryText("m", error).slice(2))).toEqual({ name: "TypeError", message: "bad", stack: "TypeError: bad\n    at f" });
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(entryText("m", cyclic)).toBe("m [object Object]");
  });

  it("echoes errors and warnings to the console, and ignores a host that fails", async () => {
    const console = { error: vi.fn(), warn: vi.fn() };
    const rejecting = new PageLog({ sink: () => Promise.reject(new Error("no host")), console });
    const throwing = new PageLog({ sink: () => { throw new Error("no bridge"); }, console });
    rejecting.log("error", "e");
    throwing.log("warn", "w");
    rejecting.log("info", "i");
    expect(console.error).toHaveBeenCalledWith("e");
    expect(console.warn).toHaveBeenCalledWith("w");
    expect(console.error).toHaveBeenCalledTimes(1);
    expect(throwing.tail()).toMatch(/\[warn\] w$/);
    await Promise.resolve();
  });
});

describe("error capture", () => {
  function capture() {
    const { log } = makeLog();
    const target = new EventTarget();
    const raised = vi.fn();
    target.addEventListener(ERROR_REPORT_EVENT, raised);
    const errors = new ErrorCapture(log, target);
    errors.install();
    return { log, target, raised, errors };
  }
  const uncaught = (target: EventTarget, message: string, error?: unknown) =>
    target.dispatchEvent(Object.assign(new Event("error"), { message, error }));
  const rejection = (target: EventTarget, reason: unknown) => target.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason }));

  it("logs a rejection with a text reason as it is and keeps the text as the last error", () => {
    const { log, target, errors } = capture();
    rejection(target, "boom");
    expect(log.tail()).toBe("[2025-03-07 09:05:02] [error] 未处理的异步错误 boom");
    expect(errors.lastError()).toEqual({ message: "boom", stack: "" });
  });

  it("logs an uncaught error without a stack ending in one blank, with a stack after a line feed", () => {
    const { log, target, errors } = capture();
    uncaught(target, "x is not defined");
    expect(log.entries()[0]).toBe("[2025-03-07 09:05:02] [error] 未捕获错误: x is not defined ");
    const error = new ReferenceError("y");
    error.stack = "ReferenceError: y\n    at g";
    uncaught(target, "Uncaught ReferenceError: y", error);
    expect(log.entries()[1]).toBe("[2025-03-07 09:05:02] [error] 未捕获错误: Uncaught ReferenceError: y \nReferenceError: y\n    at g");
    expect(errors.lastError()).toEqual({ message: "Uncaught ReferenceError: y", stack: "ReferenceError: y\n    at g" });
  });

  it("takes an error object's message and stack from a rejection, and names an empty message 未知错误", () => {
    const { target, errors } = capture();
    const error = new Error("lost");
    rejection(target, error);
    expect(errors.lastError()).toEqual({ message: "lost", stack: error.stack });
    uncaught(target, "");
    expect(errors.lastError()).toEqual({ message: "未知错误", stack: "" });
    rejection(target, Object.create(null));
    expect(errors.lastError()?.message).toBe("[object Object]");
  });

  it("raises the report event once per run; later errors replace the last error and tell subscribers", () => {
    const { target, raised, errors } = capture();
    const seen = vi.fn();
    errors.subscribe(seen);
    uncaught(target, "first");
    rejection(target, "second");
    expect(raised).toHaveBeenCalledTimes(1);
    expect(errors.lastError()?.message).toBe("second");
    expect(seen).toHaveBeenCalledTimes(2);
  });

  it("passes over the engine's resize observer notice", () => {
    const { log, target, raised } = capture();
    uncaught(target, "ResizeObserver loop completed with undelivered notifications.");
    expect(log.tail()).toBe("");
    expect(raised).not.toHaveBeenCalled();
  });
});
