// The body of an exported page, with its local images written into it, so that the file can be
// mailed or published alone: the display form of the Markdown (the editor's own reading), each
// local image's source replaced by a data URL of the file's bytes. Web addresses stay as they
// are; an image whose file cannot be read keeps the source the Markdown gives it.
import type { Token } from "markdown-it";
import { imageMimeType } from "../editor/images/image_names";
import { localPathOfSource, resolveImageSource } from "../editor/paths/image_paths";
import { fileReader, parseInStages, tokenAttr, type ReaderEnv } from "../editor/markdown/readers";
import { fileExtension } from "../workspace/paths";
import type { PathStyle } from "../bridge/path_style";
import { nextTurn, SLICE_MS } from "./slices";

/** Reads an image file's bytes; rejects when the file cannot be read. */
export type ImageReader = (path: string) => Promise<Uint8Array>;

/** The images of `tokens` from `from` to `to`, inline ones included. */
function imageTokens(tokens: readonly Token[], from = 0, to = tokens.length, found: Token[] = []): Token[] {
  for (let i = from; i < to; i++) {
    const token = tokens[i];
    if (token.type === "image") found.push(token);
    if (token.children) imageTokens(token.children, 0, token.children.length, found);
  }
  return found;
}

/**
 * Bytes as base64, a chunk at a time: one call per byte would overflow the argument list, and
 * chunks of a multiple of three bytes encode to the same text as the whole, without the whole
 * file as a string of bytes on the way.
 */
export function base64Of(bytes: Uint8Array): string {
  const CHUNK = 3 * 0x2000;
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += CHUNK) {
    parts.push(btoa(String.fromCharCode.apply(null, bytes.subarray(start, start + CHUNK) as unknown as number[])));
  }
  return parts.join("");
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

/** Block tokens read per step between looks at the clock. */
const STEP_TOKENS = 256;

/** Where the first top-level block at or after `from` begins, or the end: a whole block may be rendered alone. */
function topLevelStart(tokens: readonly Token[], from: number): number {
  let index = Math.min(from, tokens.length);
  while (index < tokens.length && (tokens[index].level > 0 || tokens[index].nesting < 0)) index++;
  return index;
}

/**
 * The display form of `markdown` read with the document folder `dir`, local images embedded.
 * Each file is read once, however often it is shown; a file is asked for as soon as the slice
 * that shows it is read, so that the program reads it while the rest of the text is. The text
 * is read and written in slices of a few milliseconds, each a task of its own, so that the
 * page goes on answering meanwhile.
 */
export async function bodyWithEmbeddedImages(markdown: string, dir: string, readImage: ImageReader, style: PathStyle): Promise<string> {
  const staged = parseInStages(fileReader, markdown, { currentDir: dir });
  const { tokens } = staged;
  const reads = new Map<string, Promise<string | null>>();
  const images: { token: Token; written: string; path: string }[] = [];
  for (let read = 0; read < tokens.length; ) {
    const sliceStart = performance.now();
    while (read < tokens.length && performance.now() - sliceStart < SLICE_MS) {
      const end = Math.min(read + STEP_TOKENS, tokens.length);
      staged.readInlineUpTo(end);
      for (const token of imageTokens(tokens, read, end)) {
        const written = tokenAttr(token, "src") ?? "";
        const path = localPathOfSource(resolveImageSource(written, dir, style), style);
        if (path === null) continue;
        images.push({ token, written, path });
        if (!reads.has(path)) reads.set(path, readImage(path).then((bytes) => dataUrl(bytes, path, style), () => null));
      }
      read = end;
    }
    if (read < tokens.length) await nextTurn();
  }
  for (const { token, written, path } of images) token.attrSet("src", (await reads.get(path)!) ?? keptSource(written, path));
  // Read without a folder, the reader leaves the sources set above as they are: data URLs and
  // relative paths alike. Whole top-level blocks render alone as they do among the others.
  const env: ReaderEnv = { currentDir: "" };
  const parts: string[] = [];
  for (let from = 0; from < tokens.length; ) {
    const sliceStart = performance.now();
    let to = from;
    while (to < tokens.length && performance.now() - sliceStart < SLICE_MS) {
      to = topLevelStart(tokens, Math.max(to + STEP_TOKENS, to + 1));
      parts.push(fileReader.renderer.render(tokens.slice(from, to), fileReader.options, env));
      from = to;
    }
    if (from < tokens.length) await nextTurn();
  }
  return parts.join("");
}
