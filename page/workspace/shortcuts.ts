// The window's own shortcuts: one capture-phase key listener over a table of rows. It sees every
// key before the editor, the source text area or a dialog, suppresses the default of a match and
// lets the event travel on. Rows are tested one after the other, not exclusively.

export interface ShortcutActions {
  save(): void;
  openFolder(): void;
  openFile(): void;
  saveAs(): void;
  newFile(): void;
  closeCurrent(): void;
  zoomIn(): void;
  zoomOut(): void;
  resetZoom(): void;
  insertLink(): void;
  showFind(): void;
  toggleSourceMode(): void;
  nextTab(): void;
  previousTab(): void;
}

interface ShortcutRow {
  /** The key's character value, compared case-sensitively. */
  key: string;
  /** Only rows that name Shift test it (held, or not held); the others match with or without it. */
  shift?: boolean;
  action: keyof ShortcutActions;
}

export const SHORTCUTS: readonly ShortcutRow[] = [
  { key: "s", action: "save" },
  { key: "O", shift: true, action: "openFolder" },
  { key: "o", action: "openFile" },
  { key: "S", shift: true, action: "saveAs" },
  { key: "n", action: "newFile" },
  { key: "w", action: "closeCurrent" },
  { key: "=", action: "zoomIn" },
  { key: "-", action: "zoomOut" },
  { key: "0", action: "resetZoom" },
  { key: "k", action: "insertLink" },
  { key: "f", action: "showFind" },
  { key: "h", action: "showFind" },
  { key: "/", action: "toggleSourceMode" },
  { key: "Tab", shift: false, action: "nextTab" },
  { key: "Tab", shift: true, action: "previousTab" },
];

type KeyFacts = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey">;

/** The actions of every row the key press matches, in table order. */
export function matchingShortcuts(event: KeyFacts): (keyof ShortcutActions)[] {
  if (!event.ctrlKey && !event.metaKey) return [];
  return SHORTCUTS.filter((row) => row.key === event.key && (row.shift === undefined || row.shift === event.shiftKey)).map((row) => row.action);
}

/** Listens on the window for the page's lifetime; returns the function that stops it. */
export function installShortcuts(target: Window, actions: ShortcutActions): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    for (const action of matchingShortcuts(event)) {
      event.preventDefault();
      actions[action]();
    }
  };
  target.addEventListener("keydown", onKeyDown, { capture: true });
  return () => target.removeEventListener("keydown", onKeyDown, { capture: true });
}
