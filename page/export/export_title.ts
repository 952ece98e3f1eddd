// The title and proposed file name of an exported page, from the document's path (or, for a
// document never saved, its tab name, which stands in its path).
import type { PathStyle } from "../bridge/path_style";
import { baseName } from "../workspace/paths";

/** The base name less its last extension; "document" when nothing is left. */
export function exportTitle(path: string, style: PathStyle): string {
  const name = baseName(path, style);
  const dot = name.lastIndexOf(".");
  const title = dot < 0 ? name : name.slice(0, dot);
  return title === "" ? "document" : title;
}

/** The file name the save dialog proposes: a name only, no folder. */
export function exportFileName(title: string, extension: string): string {
  return `${title}.${extension}`;
}
