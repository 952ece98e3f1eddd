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

/**
 * A copy of a string cut from a longer one. The engine keeps a cut-out piece as a view into the
 * string it came from, so a few kept pieces (text nodes read straight from a file) keep the
 * file's whole text alive, twice its size in memory when it is not all Latin-1.
 */
export function detached(text: string): string {
  return flattened(` ${text}`).slice(1);
}
