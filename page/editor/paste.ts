import { imageImporter } from "./image_importer";
import { isImageExtension, localPathFromUrl } from "./paths/image_paths";

function isImageFile(file: File): boolean {
  return file.type.startsWith("image/") || isImageExtension(file.name);
}

/** Image files on the clipboard, items first, then the file list; a name and size pair counts once. */
export function clipboardImageFiles(data: DataTransfer): File[] {
  const files: File[] = [];
  const seen = new Set<string>();
  const take = (file: File | null) => {
    if (!file) return;
    const identity = `${file.name}\u0000${file.size}`;
    if (seen.has(identity)) return;
    seen.add(identity);
    files.push(file);
  };
  for (const item of Array.from(data.items ?? [])) if (item.kind === "file") take(item.getAsFile());
  for (const file of Array.from(data.files ?? [])) take(file);
  return files.filter(isImageFile);
}

/** The source of the first image in clipboard HTML that points at a local file. */
export function firstFileImageSource(html: string): string | null {
  for (const tag of html.match(/<img\b[^>]*>/gi) ?? []) {
    const src = /\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)')/i.exec(tag);
    const value = src ? (src[1] ?? src[2]) : null;
    if (value && value.toLowerCase().startsWith("file://")) return value;
  }
  return null;
}

function report(error: unknown): void {
  console.error("image import failed", error);
}

/**
 * Decides a paste before the editor's own handling: image files and local-file images go to
 * the image import (one after another) and nothing else of the clipboard is inserted.
 */
export function handleEditorPaste(event: ClipboardEvent): boolean {
  const data = event.clipboardData;
  if (!data) return false;
  const files = clipboardImageFiles(data);
  if (files.length) {
    void files.reduce<Promise<void>>(
      (previous, file) => previous.then(() => imageImporter()?.importImageFile(file)).catch(report),
      Promise.resolve(),
    );
    return true;
  }
  const source = firstFileImageSource(data.getData("text/html"));
  if (source) {
    imageImporter()?.importImageFromPath(localPathFromUrl(source))?.catch(report);
    return true;
  }
  return false;
}

/** Images with data sources are not taken from pasted or dropped HTML. */
export function dropDataImages(html: string): string {
  return html.replace(/<img\b[^>]*\bsrc\s*=\s*["']?\s*data:[^>]*>/gi, "");
}
