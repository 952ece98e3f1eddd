// The page's side of the bridge to the host. Everything the page asks of the host goes
// through these functions; only transport.ts knows how messages travel.
//
// NOTE: this file fixes the API other folders code against; the transport behind it is
// filled in by the shell work.
import type { PathStyle } from "./path_style";

export type { PathStyle } from "./path_style";

/** Calls a host command; resolves with its JSON result or rejects with the error text (a string). */
export declare function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;

/** The path style of the platform, known once the bridge is ready. */
export declare function pathStyle(): PathStyle;

/** asset://localhost/<percent-encoded absolute path> for a local file. */
export declare function convertFileSrc(path: string): string;

export interface FileFilter {
  name: string;
  extensions: string[];
}

export declare const dialogs: {
  /** Native message box; not waited for. */
  message(text: string, options?: { title?: string; kind?: "info" | "warning" | "error" }): void;
  /** Native OK/Cancel question; true for OK. */
  ask(text: string, options?: { title?: string }): Promise<boolean>;
  /** Native open dialog: files (filters, multiple) or a folder. null when cancelled. */
  open(options: { directory?: boolean; multiple?: boolean; filters?: FileFilter[]; title?: string; defaultPath?: string }): Promise<string[] | null>;
  /** Native save dialog. null when cancelled. */
  save(options: { filters?: FileFilter[]; defaultPath?: string; title?: string }): Promise<string | null>;
};

export declare const appWindow: {
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
  isMaximized(): Promise<boolean>;
};

export type DragDropEvent =
  | { type: "enter"; paths: string[] }
  | { type: "over" }
  | { type: "leave" }
  | { type: "drop"; paths: string[] };

export declare const events: {
  onFocusChanged(listener: (focused: boolean) => void): () => void;
  onDragDrop(listener: (event: DragDropEvent) => void): () => void;
};
