// The update check, once per start, a few seconds after the workspace has started.
import { checkForUpdate, type VersionAnswer } from "./requests";

export const UPDATE_CHECK_DELAY = 5000;

export interface UpdateCheckTarget {
  /** Read when the check is due, so that switching it off before then sends nothing. */
  wanted(): boolean;
  show(answer: VersionAnswer): void;
}

/** Schedules the check; the function returned cancels it before it runs. */
export function scheduleUpdateCheck(
  target: UpdateCheckTarget,
  check: () => Promise<VersionAnswer | null> = () => checkForUpdate(),
  delay = UPDATE_CHECK_DELAY,
): () => void {
  const timer = setTimeout(async () => {
    if (!target.wanted()) return;
    const answer = await check();
    if (answer) target.show(answer);
  }, delay);
  return () => clearTimeout(timer);
}

/** Where "前往下载" leads: the answer's page when it is a web address, else the maker's web site. */
export function downloadAddress(answer: VersionAnswer, website: string): string {
  const { url } = answer;
  return url !== undefined && (url.startsWith("http://") || url.startsWith("https://")) ? url : website;
}
