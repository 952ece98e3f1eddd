// The body of an exported page, with its local images written into it, so that the file can be
// mailed or published alone: the display form of the Markdown (the editor's own reading), each
// local image's source replaced by a data URL of the file's bytes. Web addresses stay as they
// are; an image whose file cannot be read keeps the source the Markdown gives it.
import type { Token } from "markdown-it";
import { imageMimeType } from "../editor/images/image_names";
import { localPathOfSource, resolveImageSource } from "../editor/paths/image_paths";
import { fileReader, tokenAttr, type ReaderEnv } from "../editor/markdown/readers";
import { fileExtension } from "../workspace/paths";
import type { PathStyle } from "../bridge/path_style";

/** Reads an image file's bytes; rejects when the file cannot be read. */
export type ImageReader = (path: string) => Promise<Uint8Array>;

/** The images of the token list, inline ones included. */
function imageTokens(tokens: readonly Token[], found: Token[] = []): Token[] {
  for (const token of tokens) {
    if (token.type === "image") found.push(token);
    if (token.children) imageTokens(token.children, found);
  }
  return found;
}

/** Bytes as base64, in chunks: one call per byte would overflow the argument list. */
export function base64Of(bytes: Uint8Array): string {
  const CHUNK = 0x8000;
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += CHUNK) {
    parts.push(String.fromCharCode.apply(null, bytes.subarray(start, start + CHUNK) as unknown as number[]));
  }
  return btoa(parts.join(""));
}

export function dataUrl(bytes: Uint8Array, path: string, style: PathStyle): string {
  return `data:${imageMimeType(fileExtension(path, style))};base64,${base64Of(bytes)}`;
}

/**
 * The source an unreadable local image keeps: as written, which is relative to the document for
 * a relative path. An absolute path becomes a file URL, the one form of it a browser opens.
 */
function keptSource(written: string, path: string): string {
  if (written === path || /^[a-zA-Z]:[\\/]/.test(decodeSafely(written)) || decodeSafely(written).startsWith("/")) {
    const forward = path.replace(/\\/g, "/");
    return encodeURI(`file://${forward.startsWith("/") ? "" : "/"}${forward}`);
  }
  return written;
}

function decodeSafely(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/**
 * The display form of `markdown` read with the document folder `dir`, local images embedded.
 * Each file is read once, however often it is shown, and all are read side by side.
 */
export async function bodyWithEmbeddedImages(markdown: string, dir: string, readImage: ImageReader, style: PathStyle): Promise<string> {
  const env: ReaderEnv = { currentDir: dir };
  const tokens = fileReader.parse(markdown, env);
  const images = imageTokens(tokens).flatMap((token) => {
    const written = tokenAttr(token, "src") ?? "";
    const path = localPathOfSource(resolveImageSource(written, dir, style), style);
    return path === null ? [] : [{ token, written, path }];
  });
  const reads = new Map<string, Promise<string | null>>();
  for (const { path } of images) {
    if (!reads.has(path)) reads.set(path, readImage(path).then((bytes) => dataUrl(bytes, path, style), () => null));
  }
  for (const { token, written, path } of images) token.attrSet("src", (await reads.get(path)!) ?? keptSource(written, path));
  // Read without a folder, the reader leaves the sources set above as they are: data URLs and
  // relative paths alike.
  return fileReader.renderer.render(tokens, fileReader.options, { currentDir: "" } satisfies ReaderEnv);
}
