// A long string argument is sent to the host ahead of its call, in pieces of plain text, and the
// call carries null in its place. The channel copies one multi-megabyte message through several
// fresh buffers on each side; small pieces reuse memory, and their JSON escapes cost the channel's
// reader little, so no wire-form pass over the whole text is needed either (a 5 MB save went from
// about half a second to about a quarter). The host joins the pieces of a call
// (host/core/staged_text.h); were pieces lost, the command would find null, not a shorter text.
import { wellFormed } from "./wire_text";

/** Characters per piece: the fastest of 4K to 1M for a 5 MB document (64K took half as long again). */
export const PIECE_LENGTH = 16_384;

/** What the call carries in place of a staged argument. */
export const STAGED = null;

/** What the call carries in place of a byte array staged as base64 text (host/core/staged_text.h). */
export const STAGED_BYTES = { staged: "bytes" } as const;

/**
 * A string argument given as the parts it is made of, in order: its pieces are cut from the
 * parts, and one multi-megabyte string is never made. Anywhere else it is the joined string.
 */
export class TextParts {
  constructor(readonly parts: readonly string[]) {}

  toJSON(): string {
    return this.parts.join("");
  }
}

/**
 * The pieces of a text long enough to be staged, or null for one that goes in the call. Each
 * piece is converted to UTF-8 on its own: none ends between the halves of a surrogate pair (so a
 * pair split across two parts is whole), and a lone surrogate becomes U+FFFD, as in wire form.
 */
export function stagedPieces(text: string | TextParts, pieceLength = PIECE_LENGTH): string[] | null {
  const parts = typeof text === "string" ? [text] : text.parts;
  let length = 0;
  for (const part of parts) length += part.length;
  if (length <= pieceLength) return null;
  const pieces: string[] = [];
  let pending = "";
  for (const part of parts) {
    pending += part;
    while (pending.length > pieceLength) {
      const end = isHighSurrogate(pending.charCodeAt(pieceLength - 1)) ? pieceLength - 1 : pieceLength;
      pieces.push(wellFormed(pending.slice(0, end)));
      pending = pending.slice(end);
    }
  }
  if (pending) pieces.push(wellFormed(pending));
  return pieces;
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
