// Catches what no code handled: the window's uncaught errors and unhandled rejections. Each is
// logged and becomes the last error; the first of the run asks for the error report dialog.
import type { PageLog } from "./page_log";

export interface LastError {
  message: string;
  stack: string;
}

export const ERROR_REPORT_EVENT = "tolve:error-report";
export const UNKNOWN_ERROR = "未知错误";

// The engine's notice that resize observers were left with changes for the next frame: a
// message about layout timing that it raises as an error event, not a fault of the page.
const LAYOUT_NOTICE = /ResizeObserver loop/;

export class ErrorCapture {
  private last: LastError | null = null;
  private reported = false;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly log: PageLog,
    private readonly target: EventTarget,
  ) {}

  /** Registers the two window handlers; call once. */
  install(): void {
    this.target.addEventListener("error", (event) => this.uncaught(event as ErrorEvent));
    this.target.addEventListener("unhandledrejection", (event) => this.rejected((event as PromiseRejectionEvent).reason));
  }

  lastError(): LastError | null {
    return this.last;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  uncaught(event: Pick<ErrorEvent, "message" | "error">): void {
    const message = typeof event.message === "string" ? event.message : "";
    if (LAYOUT_NOTICE.test(message)) return;
    const stack = stackOf(event.error);
    this.remember({ message: message || UNKNOWN_ERROR, stack });
    this.log.log("error", `未捕获错误: ${message}`, stack ? `\n${stack}` : "");
    this.raiseOnce();
  }

  rejected(reason: unknown): void {
    const message = reason instanceof Error ? reason.message : textOf(reason);
    this.remember({ message, stack: stackOf(reason) });
    this.log.log("error", "未处理的异步错误", reason === undefined ? "undefined" : reason);
    this.raiseOnce();
  }

  private remember(error: LastError): void {
    this.last = error;
    for (const listener of this.listeners) listener();
  }

  private raiseOnce(): void {
    if (this.reported) return;
    this.reported = true;
    this.target.dispatchEvent(new Event(ERROR_REPORT_EVENT));
  }
}

function stackOf(error: unknown): string {
  return error instanceof Error && typeof error.stack === "string" ? error.stack : "";
}

function textOf(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}
