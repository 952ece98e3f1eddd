// The recent-files list: oldest first, no duplicates (exact strings), at most 20 entries.

export const RECENT_KEY = "recentFiles";
export const RECENT_LIMIT = 20;
/** How many recent files the welcome screen lists. */
export const RECENT_SHOWN = 10;

export function readRecent(storage: Storage): string[] {
  try {
    const stored: unknown = JSON.parse(storage.getItem(RECENT_KEY) ?? "[]");
    if (Array.isArray(stored) && stored.every((entry) => typeof entry === "string")) return stored;
  } catch {
    // an unreadable list starts empty
  }
  return [];
}

export function writeRecent(storage: Storage, list: readonly string[]): void {
  storage.setItem(RECENT_KEY, JSON.stringify(list));
}

/** Appends a path that is not listed yet; a listed path keeps its place. */
export function withRecent(list: readonly string[], path: string): readonly string[] {
  if (list.includes(path)) return list;
  return [...list, path].slice(-RECENT_LIMIT);
}

/** The most recently added entries, newest first; the stored list itself stays oldest first. */
export function newestRecent(list: readonly string[], count = RECENT_SHOWN): string[] {
  return list.slice(-count).reverse();
}

export function withoutRecent(list: readonly string[], path: string): readonly string[] {
  return list.filter((entry) => entry !== path);
}

export function withRenamedRecent(list: readonly string[], from: string, to: string): readonly string[] {
  return list.map((entry) => (entry === from ? to : entry));
}
