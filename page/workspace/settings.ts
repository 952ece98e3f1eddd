// The user's saving preferences, kept in local storage as the JSON text of the whole record.

export interface Settings {
  autoSave: boolean;
  /** Seconds after the last change; stored values are used as they are. */
  autoSaveDelay: number;
  autoBackup: boolean;
  /** Every save writes the whole document in the editor's own Markdown spelling. */
  normalizeMarkdown: boolean;
  /** Asks the maker's service for a newer version shortly after start; off means no request at all. */
  checkUpdates: boolean;
  [extra: string]: unknown;
}

export const SETTINGS_KEY = "tolve_settings";

export const DEFAULT_SETTINGS: Readonly<Settings> = { autoSave: true, autoSaveDelay: 2, autoBackup: true, normalizeMarkdown: false, checkUpdates: true };

/** The stored record laid over the defaults; extra stored fields are carried along. */
export function readSettings(storage: Storage): Settings {
  const text = storage.getItem(SETTINGS_KEY);
  if (text === null) return { ...DEFAULT_SETTINGS };
  try {
    const stored: unknown = JSON.parse(text);
    if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return { ...DEFAULT_SETTINGS };
    return { ...DEFAULT_SETTINGS, ...stored };
  } catch {
    return { ...DEFAULT_SETTINGS };
  }
}

export function writeSettings(storage: Storage, settings: Settings): void {
  storage.setItem(SETTINGS_KEY, JSON.stringify(settings));
}
