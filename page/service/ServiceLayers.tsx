// The dialogs that talk about the program rather than the document, drawn from the workspace's
// flags: update, feedback, error report and the two About boxes.
import { useCallback, useLayoutEffect } from "react";
import { invoke } from "../bridge";
import { errorCapture, pageLog } from "../log";
import ErrorReportDialog from "../log/ErrorReportDialog";
import { useWorkspace, useWorkspaceState } from "../views/workspace_context";
import { MakerAbout, ProductAbout } from "./AboutBox";
import { websiteAddress } from "./client";
import FeedbackDialog from "./FeedbackDialog";
import { sendErrorReport, sendFeedback } from "./requests";
import UpdateDialog from "./UpdateDialog";
import { downloadAddress } from "./update_check";

/** Lends the keyboard to a dialog while `open`; it goes back where it was when the dialog closes. */
export interface KeyboardLender {
  lend(): () => void;
}

const logTail = () => pageLog.tail();

export default function ServiceLayers({ keyboard }: { keyboard: KeyboardLender }) {
  const workspace = useWorkspace();
  const updateInfo = useWorkspaceState((s) => s.updateInfo);
  const feedbackOpen = useWorkspaceState((s) => s.feedbackOpen);
  const errorReportOpen = useWorkspaceState((s) => s.errorReportOpen);
  const aboutBox = useWorkspaceState((s) => s.aboutBox);
  const anyOpen = updateInfo !== null || feedbackOpen || errorReportOpen || aboutBox !== null;
  // Before the dialog takes the keyboard, so that it goes back to where it was.
  useLayoutEffect(() => (anyOpen ? keyboard.lend() : undefined), [anyOpen, keyboard]);
  const closeAbout = useCallback(() => workspace.setAboutBox(null), [workspace]);
  return (
    <>
      {updateInfo && (
        <UpdateDialog
          answer={updateInfo}
          openDownload={() => void invoke("open_url", { url: downloadAddress(updateInfo, websiteAddress()) }).catch(() => {})}
          onClose={() => workspace.setUpdateInfo(null)}
        />
      )}
      {feedbackOpen && <FeedbackDialog send={(feedback) => sendFeedback(feedback, logTail)} onClose={() => workspace.setFeedbackOpen(false)} />}
      {errorReportOpen && (
        <ErrorReportDialog errors={errorCapture} send={(error) => sendErrorReport(error, logTail)} onClose={() => workspace.setErrorReportOpen(false)} />
      )}
      {aboutBox === "product" && <ProductAbout onClose={closeAbout} />}
      {aboutBox === "maker" && <MakerAbout website={websiteAddress()} onClose={closeAbout} />}
    </>
  );
}
