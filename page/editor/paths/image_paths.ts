import type { PathStyle } from "../../bridge/path_style";
import { editorPathStyle } from "./path_setting";
import { LOCAL_FILE_HOST, LOCAL_FILE_SCHEME, localFileUrl } from "./local_file_url";

export const IMAGE_EXTENSIONS = ["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg", "ico"];

const KEPT_SOURCE = /^(?:https?:|data:|blob:|asset:)/i;
const DRIVE_PATH = /^[a-zA-Z]:[\\/]/;

function tryDecode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

function parseUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

/** The source an image written in Markdown is shown from: local paths become local-file URLs. */
export function resolveImageSource(src: string, currentDir?: string, style: PathStyle = editorPathStyle()): string {
  if (KEPT_SOURCE.test(src)) return src;
  const decoded = tryDecode(src);
  if (DRIVE_PATH.test(decoded)) return localFileUrl(decoded);
  if (style === "posix" && decoded.startsWith("/")) return localFileUrl(decoded);
  if (!currentDir) return src;
  if (style === "posix") return localFileUrl(`${currentDir.replace(/\/$/, "")}/${decoded.replace(/^\//, "")}`);
  const folder = currentDir.replace(/[\\/]$/, "");
  const relative = decoded.replace(/\//g, "\\").replace(/^\\/, "");
  return localFileUrl(`${folder}\\${relative}`);
}

/** The local path behind a local-file URL or a file URL; text that is no URL comes back unchanged. */
export function localPathFromUrl(url: string, style: PathStyle = editorPathStyle()): string {
  const parsed = parseUrl(url);
  if (!parsed) return url;
  const path = tryDecode(parsed.pathname);
  if (style === "posix") return path.startsWith("//") ? path.slice(1) : path;
  return path.replace(/^\/(?=[a-zA-Z]:)/, "").replace(/\//g, "\\");
}

/** A path relative to the document folder when it lies inside it, always with forward slashes. */
export function relativeToDir(path: string, dir: string, style: PathStyle = editorPathStyle()): string {
  if (!dir) return path;
  const forward = (text: string) => text.replace(/\\/g, "/");
  const fold = style === "windows" ? (text: string) => text.toLowerCase() : (text: string) => text;
  const folder = forward(dir).replace(/\/$/, "");
  const candidate = forward(path);
  if (fold(candidate).startsWith(`${fold(folder)}/`)) return candidate.slice(folder.length + 1);
  return candidate;
}

export function isAbsolutePath(text: string): boolean {
  return DRIVE_PATH.test(text) || text.startsWith("/");
}

export function isLocalFileUrl(text: string): boolean {
  const parsed = parseUrl(text);
  return parsed !== null && parsed.protocol === LOCAL_FILE_SCHEME && parsed.hostname === LOCAL_FILE_HOST;
}

export function encodeImagePath(path: string): string {
  return path.replace(/ /g, "%20").replace(/\(/g, "%28").replace(/\)/g, "%29").replace(/#/g, "%23");
}

/** The local file an image source points at, or null for web addresses and relative paths. */
export function localPathOfSource(src: string, style: PathStyle = editorPathStyle()): string | null {
  if (src.toLowerCase().startsWith(LOCAL_FILE_SCHEME) || isLocalFileUrl(src)) return localPathFromUrl(src, style);
  if (isAbsolutePath(src)) return src;
  return null;
}

export function isImageExtension(nameOrExtension: string): boolean {
  const dot = nameOrExtension.lastIndexOf(".");
  const extension = (dot < 0 ? nameOrExtension : nameOrExtension.slice(dot + 1)).toLowerCase();
  return IMAGE_EXTENSIONS.includes(extension);
}
