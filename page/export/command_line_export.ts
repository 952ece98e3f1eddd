// The page's half of exporting from the command line (`tolve --export-html IN [OUT]`,
// `--export-pdf IN [OUT]`): the program loads the page without a window and gives it the job
// before the page's own scripts run. The page writes an HTML page itself; for a PDF it lays the
// document out as printing does and leaves the printing to the program. The program follows the
// job through its status.
import { getSchema } from "@tiptap/core";
import { invoke, pathStyle } from "../bridge";
import { editorExtensions } from "../editor/create_editor";
import { markdownToDoc } from "../editor/markdown/doc_builder";
import { setEditorPathStyle } from "../editor/paths/path_setting";
import { plainTextToDoc } from "../editor/plain_text";
import { documentFormat } from "../workspace/document_format";
import { fileFrameOf } from "../workspace/file_frame";
import { parentDir } from "../workspace/paths";
import { errorText } from "../workspace/workspace";
import { exportedPage } from "./export_html";
import { readImageBytes } from "./host_export";
import { addPrintCopy, copyReady } from "./print_copy";

/** Without a dialog to print behind, a PDF waits longer for pictures from the web, in milliseconds. */
const PDF_WEB_IMAGE_WAIT = 10_000;

export interface ExportJob {
  format: "html" | "pdf";
  /** Absolute paths. */
  input: string;
  output: string;
}

/** Where the job stands: "print" asks the program to print the page to the PDF and finish. */
export type ExportStatus = { state: "working" } | { state: "done" } | { state: "print" } | { state: "failed"; message: string };

interface ExportGlobals {
  tolveExportJob?: ExportJob;
  tolveExportStatus?: ExportStatus;
}

/** The job the program gave this page, if it was loaded for one. */
export function exportJob(): ExportJob | null {
  return (globalThis as ExportGlobals).tolveExportJob ?? null;
}

/** A failure of one step, told with what the step was about. */
async function step<T>(what: string, run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (error) {
    throw new Error(`${what}: ${errorText(error)}`);
  }
}

export async function runExportJob(job: ExportJob): Promise<void> {
  const globals = globalThis as ExportGlobals;
  globals.tolveExportStatus = { state: "working" };
  try {
    const style = pathStyle();
    setEditorPathStyle(style);
    const fileText = await step(`无法读取 ${job.input}`, () => invoke<string>("read_file_content", { path: job.input }));
    const { text } = fileFrameOf(fileText);
    const dir = parentDir(job.input, style);
    if (job.format === "html") {
      const page = await exportedPage(text, job.input, dir, { pathStyle: style }, readImageBytes);
      await step(`无法写入 ${job.output}`, () => invoke("write_file_content", { path: job.output, content: page }));
      globals.tolveExportStatus = { state: "done" };
      return;
    }
    const schema = getSchema(editorExtensions());
    const doc = documentFormat(job.input, style) === "plain" ? plainTextToDoc(text, schema) : markdownToDoc(text, dir, schema);
    await copyReady(addPrintCopy(doc, schema), PDF_WEB_IMAGE_WAIT);
    globals.tolveExportStatus = { state: "print" };
  } catch (error) {
    globals.tolveExportStatus = { state: "failed", message: errorText(error) };
  }
}
