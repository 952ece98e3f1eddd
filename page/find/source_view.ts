// Which source-mode text editor is on the page, for the find bar to work on while it is shown.
import type { EditorView } from "@codemirror/view";

let shown: EditorView | null = null;
const listeners = new Set<() => void>();

/** Announces the shown source editor; returns the function that withdraws it. */
export function showSourceView(view: EditorView): () => void {
  shown = view;
  listeners.forEach((listener) => listener());
  return () => {
    if (shown !== view) return;
    shown = null;
    listeners.forEach((listener) => listener());
  };
}

export function shownSourceView(): EditorView | null {
  return shown;
}

export function subscribeSourceView(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
