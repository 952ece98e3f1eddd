// Background writes of the shown document (autosave, backup) wait while a long document is still
// read in or prepared in slices: taking it whole then would do all the rest at once and freeze
// typing for seconds.
import type { Workspace } from "./workspace";

/** How often a waiting write looks again, in milliseconds. */
const RETRY = 500;

/**
 * A runner of `task` that waits until the shown document is read in whole. A new run replaces
 * one still waiting; `cancel` drops it.
 */
export function whenShownRead(workspace: Workspace, task: () => void): { run(): void; cancel(): void } {
  let waiting: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (waiting !== null) clearTimeout(waiting);
    waiting = null;
  };
  const run = () => {
    cancel();
    if (workspace.readingShown()) waiting = setTimeout(run, RETRY);
    else task();
  };
  return { run, cancel };
}
