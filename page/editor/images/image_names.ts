// How an imported image is named in the assets folder: its own name where it has one, an
// extension from its name or else its MIME type, and a number added until the name is free.
import { IMAGE_EXTENSIONS, isImageExtension } from "../paths/image_paths";

const MIME_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  svg: "image/svg+xml",
  ico: "image/x-icon",
};

/** The MIME type of an image extension; image/png for any other. */
export function imageMimeType(extension: string): string {
  return MIME_TYPES[extension.toLowerCase()] ?? "image/png";
}

/**
 * MIME subtypes whose extension is not the subtype itself. A subtype that is no image extension
 * of ours at all (tiff, avif, a vendor type) becomes png: the file keeps an extension the editor
 * and the file manager both know as an image, and the browser shows it by its content anyway.
 */
const SUBTYPE_EXTENSIONS: Record<string, string> = {
  jpeg: "jpg",
  pjpeg: "jpg",
  "svg+xml": "svg",
  "x-icon": "ico",
  "vnd.microsoft.icon": "ico",
  "x-ms-bmp": "bmp",
};

function extensionOfMimeType(mimeType: string): string {
  const slash = mimeType.indexOf("/");
  const subtype = (slash < 0 ? "" : mimeType.slice(slash + 1)).split(";")[0]!.trim().toLowerCase();
  const extension = SUBTYPE_EXTENSIONS[subtype] ?? subtype;
  return IMAGE_EXTENSIONS.includes(extension) ? extension : "png";
}

/** The extension an imported file is stored under: its own when it is an image's, else its MIME type's. */
export function importedExtension(name: string, mimeType: string): string {
  const dot = name.lastIndexOf(".");
  const own = dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
  const extension = dot >= 0 && isImageExtension(own) ? own : extensionOfMimeType(mimeType);
  return extension === "jpeg" ? "jpg" : extension;
}

/** Characters that would lead a name out of the assets folder or that Windows refuses in names. */
const NOT_IN_NAMES = /[\\/:*?"<>|\u0000-\u001f]/g;

/**
 * The name without its last dot and what follows; "image" when that leaves nothing. A pasted
 * file's name comes from the clipboard: separators in it are replaced, so it stays a name.
 */
export function importedBaseName(name: string): string {
  const dot = name.lastIndexOf(".");
  const base = (dot < 0 ? name : name.slice(0, dot)).replace(NOT_IN_NAMES, "_");
  return base === "" ? "image" : base;
}

/** The n-th name tried for a file: base.ext first, then base-1.ext, base-2.ext and so on. */
export function candidateName(base: string, extension: string, attempt: number): string {
  return attempt === 0 ? `${base}.${extension}` : `${base}-${attempt}.${extension}`;
}
