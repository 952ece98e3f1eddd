// The page's side of the bridge to the host. Everything the page asks of the host goes
// through these functions; only transport.ts knows how messages travel.
import type { PathStyle } from "./path_style";
import { listen, send } from "./transport";

export { TextParts } from "./staged_text";

export type { PathStyle } from "./path_style";

/** Calls a host command; resolves with its JSON result or rejects with the error text (a string). */
export function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  return send(command, args) as Promise<T>;
}

/** Calls a host command that answers with an array of bytes; resolves with them. */
export function invokeBytes(command: string, args?: Record<string, unknown>): Promise<Uint8Array> {
  return send(command, args, { answer: "bytes" }) as Promise<Uint8Array>;
}

let platformPathStyle: PathStyle | undefined;

/** The path style of the platform, known once the bridge is ready. */
export function pathStyle(): PathStyle {
  platformPathStyle ??= /\bWindows\b/.test(globalThis.navigator?.userAgent ?? "") ? "windows" : "posix";
  return platformPathStyle;
}

/** asset://localhost/<percent-encoded absolute path> for a local file. */
export function convertFileSrc(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

/** The address of the maker's web service, as the host set it for this run (no trailing slash). */
export function serviceAddress(): string {
  const meta = globalThis.document?.querySelector<HTMLMetaElement>('meta[name="tolve-service"]');
  return (meta?.content ?? "").replace(/\/+$/, "");
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export const dialogs = {
  /** Native message box; not waited for. */
  message(text: string, options: { title?: string; kind?: "info" | "warning" | "error" } = {}): void {
    send("shell.dialog.message", { text, ...options }).catch((error) => console.error(error));
  },
  /**
   * Native OK/Cancel question; true for OK. The buttons may carry the texts of their choices, and
   * `defaultButton: "cancel"` makes Enter answer Cancel.
   */
  ask(
    text: string,
    options: { title?: string; okLabel?: string; cancelLabel?: string; defaultButton?: "ok" | "cancel" } = {},
  ): Promise<boolean> {
    return send("shell.dialog.ask", { text, ...options }) as Promise<boolean>;
  },
  /** Native open dialog: files (filters, multiple) or a folder. null when cancelled. */
  open(options: {
    directory?: boolean;
    multiple?: boolean;
    filters?: FileFilter[];
    title?: string;
    defaultPath?: string;
  }): Promise<string[] | null> {
    return send("shell.dialog.open", options) as Promise<string[] | null>;
  },
  /** Native save dialog. null when cancelled. */
  save(options: { filters?: FileFilter[]; defaultPath?: string; title?: string }): Promise<string | null> {
    return send("shell.dialog.save", options) as Promise<string | null>;
  },
};

export const appWindow = {
  minimize: () => send("shell.window.minimize") as Promise<void>,
  toggleMaximize: () => send("shell.window.toggle_maximize") as Promise<void>,
  close: () => send("shell.window.close") as Promise<void>,
  startDragging: () => send("shell.window.start_dragging") as Promise<void>,
  isMaximized: () => send("shell.window.is_maximized") as Promise<boolean>,
};

export type DragDropEvent =
  | { type: "enter"; paths: string[] }
  | { type: "over" }
  | { type: "leave" }
  | { type: "drop"; paths: string[] };

export const events = {
  onFocusChanged(listener: (focused: boolean) => void): () => void {
    return listen("focus", (focused) => listener(focused as boolean));
  },
  onDragDrop(listener: (event: DragDropEvent) => void): () => void {
    return listen("drag-drop", (event) => listener(event as DragDropEvent));
  },
  /** A file named in `watch_files` changed on disk: written, replaced, deleted or made again. */
  onFileChanged(listener: (path: string) => void): () => void {
    return listen("file-changed", (path) => listener(path as string));
  },
  /** A print the page asked for is over: printed, failed or cancelled in the print dialog. */
  onPrintOver(listener: () => void): () => void {
    return listen("print-over", () => listener());
  },
};
