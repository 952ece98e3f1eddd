// The colour theme: "dark" unless the stored value is "light".

export type Theme = "light" | "dark";

export const THEME_KEY = "theme";

export function readTheme(storage: Storage): Theme {
  return storage.getItem(THEME_KEY) === "light" ? "light" : "dark";
}

/** Shows the theme on the root element and remembers it. */
export function applyTheme(theme: Theme, root: HTMLElement, storage: Storage): void {
  root.setAttribute("data-theme", theme);
  storage.setItem(THEME_KEY, theme);
}

export function otherTheme(theme: Theme): Theme {
  return theme === "light" ? "dark" : "light";
}
