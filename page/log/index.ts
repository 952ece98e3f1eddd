// The page's one log and error capture, for the page's lifetime.
import { invoke } from "../bridge";
import { ErrorCapture } from "./error_capture";
import { PageLog } from "./page_log";

export { ERROR_REPORT_EVENT, UNKNOWN_ERROR, type LastError } from "./error_capture";

export const pageLog = new PageLog({ sink: (level, message) => invoke("append_log", { level, message }) });

// The window; read through globalThis so that merely importing this module needs no DOM.
export const errorCapture = new ErrorCapture(pageLog, globalThis as unknown as EventTarget);

let installed = false;

/** Starts catching the window's unhandled errors; later calls do nothing. */
export function installErrorCapture(): void {
  if (installed) return;
  installed = true;
  errorCapture.install();
}
