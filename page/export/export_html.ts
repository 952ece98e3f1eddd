// Export to HTML: the shown document as one self-contained page, written where the user chooses.
import { plainTextToDisplay } from "../editor/plain_text";
import { documentFormat } from "../workspace/document_format";
import type { FileFilter } from "../workspace/ports";
import { wholeText } from "../workspace/ports";
import { errorText, type Workspace } from "../workspace/workspace";
import { bodyWithEmbeddedImages, type ImageReader } from "./embedded_images";
import { exportFileName, exportTitle } from "./export_title";
import { htmlPage } from "./html_page";

export const HTML_FILTER: FileFilter = { name: "HTML", extensions: ["html"] };

/** What the export needs of the host. */
export interface ExportHost {
  saveDialog(filters: FileFilter[], defaultPath: string): Promise<string | null>;
  writeFile(path: string, content: string): Promise<void>;
  readImage: ImageReader;
  message(text: string): void;
}

/** The workspace as far as the export reads and marks it. */
export type ExportedWorkspace = Pick<Workspace, "state" | "pathStyle" | "takeMarkdown" | "dirOf" | "markExported">;

/** The page of a document's text: Markdown as the editor reads it, a text file as its lines. */
export async function exportedPage(
  text: string,
  path: string,
  dir: string,
  workspace: Pick<Workspace, "pathStyle">,
  readImage: ImageReader,
): Promise<string> {
  const body =
    documentFormat(path, workspace.pathStyle) === "plain"
      ? plainTextToDisplay(text)
      : await bodyWithEmbeddedImages(text, dir, readImage, workspace.pathStyle);
  return htmlPage(exportTitle(path, workspace.pathStyle), body);
}

/**
 * Asks where to write the shown document's page and writes it; the text is taken as the user
 * sees it (in source mode, the source as typed). A cancelled dialog ends it silently. Success
 * shows the time as a save would, and leaves the modified mark and the recent files alone.
 */
export async function exportHtml(workspace: ExportedWorkspace, host: ExportHost): Promise<void> {
  const path = workspace.state.currentFile;
  if (path === null) return;
  const text = wholeText(workspace.takeMarkdown(path).markdown);
  const target = await host.saveDialog([HTML_FILTER], exportFileName(exportTitle(path, workspace.pathStyle), "html"));
  if (target === null) return;
  try {
    await host.writeFile(target, await exportedPage(text, path, workspace.dirOf(path), workspace, host.readImage));
  } catch (error) {
    host.message(`导出失败: ${errorText(error)}`);
    return;
  }
  workspace.markExported(path);
}
