// A countdown over the workspace: restarted whenever the watched values change, and armed only
// while `plan` says what to run and when.
import type { Workspace, WorkspaceState } from "./workspace";

export interface CountdownPlan {
  delay: number;
  run: () => void;
}

/** Starts watching; returns the function that stops the watch and any pending run. */
export function watchCountdown(
  workspace: Workspace,
  watchedValues: (state: WorkspaceState) => unknown[],
  plan: (state: WorkspaceState) => CountdownPlan | null,
): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let watched: unknown[] = [];

  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  const check = () => {
    const next = watchedValues(workspace.state);
    if (next.length === watched.length && next.every((value, i) => value === watched[i])) return;
    watched = next;
    cancel();
    const planned = plan(workspace.state);
    if (!planned) return;
    timer = setTimeout(() => {
      timer = null;
      planned.run();
    }, planned.delay);
  };

  const unsubscribe = workspace.subscribe(check);
  check();
  return () => {
    unsubscribe();
    cancel();
  };
}
