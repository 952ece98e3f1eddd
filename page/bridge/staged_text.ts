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

/**
 * The pieces of a string long enough to be staged, or null for one that goes in the call. Each
 * piece is converted to UTF-8 on its own: none ends between the halves of a surrogate pair, and
 * a lone surrogate becomes U+FFFD, as in wire form.
 */
export function stagedPieces(text: string, pieceLength = PIECE_LENGTH): string[] | null {
  if (text.length <= pieceLength) return null;
  const whole = wellFormed(text);
  const pieces: string[] = [];
  for (let start = 0; start < whole.length; ) {
    let end = Math.min(start + pieceLength, whole.length);
    if (end < whole.length && isHighSurrogate(whole.charCodeAt(end - 1))) end--;
    pieces.push(whole.slice(start, end));
    start = end;
  }
  return pieces;
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
