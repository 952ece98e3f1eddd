// What a file holds around its Markdown that the editor does not show: a byte order mark at its
// start and line ends of carriage return and line feed. Both are taken off when the file is read
// and put back when it is written, so a save changes only what the user changed.
import type { DocumentText } from "./ports";

export interface FileFrame {
  byteOrderMark: boolean;
  /** Every line of the file ended with a carriage return and a line feed. */
  crlf: boolean;
}

const BYTE_ORDER_MARK = "\uFEFF";

export function fileFrameOf(fileText: string): { text: string; frame: FileFrame } {
  const byteOrderMark = fileText.startsWith(BYTE_ORDER_MARK);
  const text = byteOrderMark ? fileText.slice(1) : fileText;
  return { text, frame: { byteOrderMark, crlf: endsLinesWithCrlf(text) } };
}

function endsLinesWithCrlf(text: string): boolean {
  let found = false;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) {
    if (text.charCodeAt(at - 1) !== 13) return false;
    found = true;
  }
  return found;
}

/** The Markdown as its file holds it. */
export function framedText(markdown: DocumentText, frame: FileFrame): DocumentText {
  if (!frame.byteOrderMark && !frame.crlf) return markdown;
  const pieces = typeof markdown === "string" ? [markdown] : [...markdown];
  const framed = frame.crlf ? pieces.map((piece) => piece.replace(/\r?\n/g, "\r\n")) : pieces;
  return frame.byteOrderMark ? [BYTE_ORDER_MARK, ...framed] : framed;
}
