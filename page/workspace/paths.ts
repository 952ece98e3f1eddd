// Path helpers for tab names, badges and document folders. A Windows path may mix "/" and "\";
// a POSIX path uses "/" only (a backslash is an ordinary file-name character there).
import type { PathStyle } from "../bridge/path_style";

function splitPath(path: string, style: PathStyle): string[] {
  return style === "windows" ? path.split(/[\\/]/) : path.split("/");
}

/** The text after the last separator; the whole path when it ends with one. */
export function baseName(path: string, style: PathStyle = "windows"): string {
  const pieces = splitPath(path, style);
  const last = pieces[pieces.length - 1];
  return last === "" ? path : last;
}

/** Lower-case text after the last dot of the base name; empty without a dot. */
export function fileExtension(path: string, style: PathStyle = "windows"): string {
  const name = baseName(path, style);
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

/** The folder holding the path, written with the platform's separator; empty for a bare name. */
export function parentDir(path: string, style: PathStyle = "windows"): string {
  const pieces = splitPath(path, style);
  pieces.pop();
  if (style === "windows") return pieces.join("\\");
  const dir = pieces.join("/");
  return dir === "" && path.startsWith("/") ? "/" : dir;
}

/** The badge letter of the status bar: "M" for Markdown, "T" for text, nothing otherwise. */
export function documentBadge(path: string, style: PathStyle = "windows"): string {
  const ext = fileExtension(path, style);
  if (ext === "md" || ext === "markdown") return "M";
  return ext === "txt" ? "T" : "";
}
