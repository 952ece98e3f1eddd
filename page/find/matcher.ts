// What the find field's text and check boxes ask for, compiled once into a function that lists
// the matches in one piece of text (a text node, or a line of source text). Matches never overlap:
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

  /**
   * `before` and `after`: the characters right before and after the text in its block ("" at
   * its edges), which whole-word matching looks at but no match takes in.
   */
  constructor(
    readonly text: string,
    readonly before = "",
    readonly after = "",
  ) {}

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

function isWordChar({ text, before, after }: Haystack, index: number): boolean {
  if (index < 0) return before !== "" && WORD_CHAR.test(before);
  if (index >= text.length) return after !== "" && WORD_CHAR.test(after);
  // A letter outside the basic plane is two code units; either half tells.
  const code = text.charCodeAt(index);
  if (code >= 0xdc00 && code <= 0xdfff && index > 0) return WORD_CHAR.test(text.slice(index - 1, index + 1));
  if (code >= 0xd800 && code <= 0xdbff) return WORD_CHAR.test(text.slice(index, index + 2));
  return WORD_CHAR.test(text[index]);
}

/** A whole word: no letter, digit or underscore right before or after it. */
function atWordBounds(haystack: Haystack, from: number, to: number): boolean {
  return !isWordChar(haystack, from - 1) && !isWordChar(haystack, to);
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
  const accept = query.wholeWord ? atWordBounds : null;
  if (!query.regex && !query.caseSensitive) {
    const needle = query.text.toLowerCase();
    if (needle.length === query.text.length) return { kind: "ready", matcher: lowerCaseMatcher(needle, pattern, accept) };
  }
  if (!query.regex && query.caseSensitive) return { kind: "ready", matcher: literalMatcher(query.text, accept) };
  return { kind: "ready", matcher: expressionMatcher(pattern, accept) };
}

type Accept = ((haystack: Haystack, from: number, to: number) => boolean) | null;

function indexMatches(searched: string, needle: string, haystack: Haystack, offset: number, out: Match[], accept: Accept): void {
  const length = needle.length;
  let at = searched.indexOf(needle);
  while (at >= 0) {
    if (accept && !accept(haystack, at, at + length)) {
      at = searched.indexOf(needle, at + 1);
      continue;
    }
    out.push({ from: offset + at, to: offset + at + length });
    at = searched.indexOf(needle, at + length);
  }
}

function literalMatcher(needle: string, accept: Accept): Matcher {
  return (haystack, offset, out) => indexMatches(haystack.text, needle, haystack, offset, out, accept);
}

function lowerCaseMatcher(needle: string, pattern: RegExp, accept: Accept): Matcher {
  const fallback = expressionMatcher(pattern, accept);
  return (haystack, offset, out) => {
    const { lower } = haystack;
    if (lower === null) return fallback(haystack, offset, out);
    indexMatches(lower, needle, haystack, offset, out, accept);
  };
}

function expressionMatcher(pattern: RegExp, accept: Accept): Matcher {
  return (haystack, offset, out) => {
    const { text } = haystack;
    pattern.lastIndex = 0;
    for (let found = pattern.exec(text); found; found = pattern.exec(text)) {
      const from = found.index;
      const to = from + found[0].length;
      if (to === from || (accept && !accept(haystack, from, to))) {
        // An empty match selects nothing; a rejected one is retried one place further on.
        pattern.lastIndex = from + 1;
        continue;
      }
      out.push({ from: offset + from, to: offset + to });
      pattern.lastIndex = to;
    }
  };
}
