// A short fingerprint of a file's text, so that the backup can say which text of a file a tab was
// based on without holding that text. Two texts with the same fingerprint are taken as the same.
import type { DocumentText } from "./ports";

/**
 * The text's length and a 53-bit hash of its UTF-16 code units, as "length:hash". A text given in
 * pieces has the fingerprint of the pieces joined.
 */
export function textPrint(text: DocumentText): string {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  let length = 0;
  for (const piece of typeof text === "string" ? [text] : text) {
    length += piece.length;
    for (let i = 0; i < piece.length; i++) {
      const unit = piece.charCodeAt(i);
      h1 = Math.imul(h1 ^ unit, 2654435761);
      h2 = Math.imul(h2 ^ unit, 1597334677);
    }
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  const hash = 4294967296 * (2097151 & h2) + (h1 >>> 0);
  return `${length}:${hash.toString(36)}`;
}
