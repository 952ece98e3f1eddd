// The page's talk with the maker's service begins: errors are caught from now on, the first one
// opens the error report, and the update check runs a few seconds later when the settings allow.
import { ERROR_REPORT_EVENT, installErrorCapture } from "../log";
import type { Workspace } from "../workspace/workspace";
import { scheduleUpdateCheck } from "./update_check";

export function startServiceFeatures(workspace: Workspace): void {
  installErrorCapture();
  window.addEventListener(ERROR_REPORT_EVENT, () => workspace.setErrorReportOpen(true));
  scheduleUpdateCheck({
    wanted: () => workspace.state.settings.checkUpdates !== false,
    show: (answer) => workspace.setUpdateInfo(answer),
  });
}
