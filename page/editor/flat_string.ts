/**
 * A string built piece by piece is kept by the script engine as a tree of its pieces, several
 * times the size of its text. Reading one character joins it into one flat string and lets the
 * pieces go, so strings that are kept for long (per-block caches of a long document) go through
 * here once.
 */
export function flattened(text: string): string {
  if (text.length > 0) text.charCodeAt(0);
  return text;
}
