// What the find field's text and check boxes ask for, compiled once into a function that lists
// the matches in one piece of text (a textblock, or a line of source text). Matches never overlap:
// the search goes on right after each one.

export interface FindQuery {
  text: string;
  caseSensitive: boolean;
  wholeWord: boolean;
  regex: boolean;
}

export const EMPTY_QUERY: FindQuery = { text: "", caseSensitive: false, wholeWord: false, regex: false };

/** A match, as start and end offsets (end excluded). */
export interface Match {
  from: number;
  to: number;
}

/**
 * A text to search, with its lower-cased form made once when asked for: kept per block, so that
 * each key in the find field searches a long document without lower-casing it again.
 */
export class Haystack {
  private lowered: string | null | undefined;

  constructor(readonly text: string) {}

  /** The text lower-cased, or null when lower-casing changes its length (positions would not hold). */
  get lower(): string | null {
    if (this.lowered === undefined) {
      const lower = this.text.toLowerCase();
      this.lowered = lower.length === this.text.length ? lower : null;
    }
    return this.lowered;
  }
}

/** Pushes the matches in `haystack` onto `out`, with `offset` added to their positions. */
export type Matcher = (haystack: Haystack, offset: number, out: Match[]) => void;

export type CompiledQuery = { kind: "empty" } | { kind: "invalid" } | { kind: "ready"; matcher: Matcher };

const WORD_CHAR = /[\p{L}\p{N}_]/u;

function isWordChar(text: string, index: number): boolean {
  if (index < 0 || index >= text.length) return false;
  // A letter outside the basic plane is two code units; either half tells.
  const code = text.charCodeAt(index);
  if (code >= 0xdc00 && code <= 0xdfff && index > 0) return WORD_CHAR.test(text.slice(index - 1, index + 1));
  if (code >= 0xd800 && code <= 0xdbff) return WORD_CHAR.test(text.slice(index, index + 2));
  return WORD_CHAR.test(text[index]);
}

/** A whole word: no letter, digit or underscore right before or after it. */
function atWordBounds(text: string, from: number, to: number): boolean {
  return !isWordChar(text, from - 1) && !isWordChar(text, to);
}

export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/**
 * The query as a matcher; "invalid" for a regular expression JavaScript does not accept. Plain
 * text without match case compares lower-cased text, as long as lower-casing keeps the text's
 * length (it does for nearly every text); otherwise a case-insensitive expression does it.
 */
export function compileQuery(query: FindQuery): CompiledQuery {
  if (query.text === "") return { kind: "empty" };
  let pattern: RegExp;
  try {
    pattern = new RegExp(query.regex ? query.text : escapeRegExp(query.text), query.caseSensitive ? "gm" : "gim");
  } catch {
    return { kind: "invalid" };
  }
  const accept = query.wholeWord ? (text: string, from: number, to: number) => atWordBounds(text, from, to) : null;
  if (!query.regex && !query.caseSensitive) {
    const needle = query.text.toLowerCase();
    if (needle.length === query.text.length) return { kind: "ready", matcher: lowerCaseMatcher(needle, pattern, accept) };
  }
  if (!query.regex && query.caseSensitive) return { kind: "ready", matcher: literalMatcher(query.text, accept) };
  return { kind: "ready", matcher: expressionMatcher(pattern, accept) };
}

type Accept = ((text: string, from: number, to: number) => boolean) | null;

function indexMatches(haystack: string, needle: string, text: string, offset: number, out: Match[], accept: Accept): void {
  const length = needle.length;
  let at = haystack.indexOf(needle);
  while (at >= 0) {
    if (accept && !accept(text, at, at + length)) {
      at = haystack.indexOf(needle, at + 1);
      continue;
    }
    out.push({ from: offset + at, to: offset + at + length });
    at = haystack.indexOf(needle, at + length);
  }
}

function literalMatcher(needle: string, accept: Accept): Matcher {
  return ({ text }, offset, out) => indexMatches(text, needle, text, offset, out, accept);
}

function lowerCaseMatcher(needle: string, pattern: RegExp, accept: Accept): Matcher {
  const fallback = expressionMatcher(pattern, accept);
  return (haystack, offset, out) => {
    const { lower, text } = haystack;
    if (lower === null) return fallback(haystack, offset, out);
    indexMatches(lower, needle, text, offset, out, accept);
  };
}

function expressionMatcher(pattern: RegExp, accept: Accept): Matcher {
  return ({ text }, offset, out) => {
    pattern.lastIndex = 0;
    for (let found = pattern.exec(text); found; found = pattern.exec(text)) {
      const from = found.index;
      const to = from + found[0].length;
      if (to === from || (accept && !accept(text, from, to))) {
        // An empty match selects nothing; a rejected one is retried one place further on.
        pattern.lastIndex = from + 1;
        continue;
      }
      out.push({ from: offset + from, to: offset + to });
      pattern.lastIndex = to;
    }
  };
}
