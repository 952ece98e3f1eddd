// Which form a document's file takes. Text files keep every character as typed; everything else
// the editor opens is Markdown.
import type { PathStyle } from "../bridge/path_style";
import { fileExtension } from "./paths";
import type { DocumentFormat } from "./ports";

export function documentFormat(path: string | null, style: PathStyle): DocumentFormat {
  return path !== null && fileExtension(path, style) === "txt" ? "plain" : "markdown";
}
