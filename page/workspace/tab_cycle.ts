// Ctrl+Tab and Ctrl+Shift+Tab: the tab beside the shown one, going round at either end.
import type { DocumentTab } from "./workspace";

/** The path of the tab `step` places after the shown one (before it when negative); null with no tabs. */
export function neighbourTab(tabs: readonly Pick<DocumentTab, "path">[], currentFile: string | null, step: 1 | -1): string | null {
  if (tabs.length === 0) return null;
  const index = tabs.findIndex((tab) => tab.path === currentFile);
  if (index < 0) return tabs[step > 0 ? 0 : tabs.length - 1].path;
  return tabs[(index + step + tabs.length) % tabs.length].path;
}
