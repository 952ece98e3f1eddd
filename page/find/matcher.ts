// What the find field's text and check boxes ask for, compiled once into a function that lists
// the matches in a haystack: a line of source text, or the text nodes of a block joined into one
// string. Matches never overlap (the search goes on right after each one) and never span two
// pieces of a haystack.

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
 * Put between the pieces of a joined haystack: neither cased nor ignored by casing, so each piece
 * lower-cases as it would alone; and one byte, so a text of one-byte characters stays one.
 */
export const PIECE_SEPARATOR = "\n";

/** Where the pieces of a joined haystack lie: piece `k` is `text[starts[k], ends[k])`. */
export interface PieceLayout {
  starts: readonly number[];
  ends: readonly number[];
  /** Where each piece starts among the positions the matches are given in. */
  positions: readonly number[];
  /** Whether each piece directly follows the one before in the same run of text, so whole words see across. */
  joined: readonly boolean[];
}

/** A haystack that holds some of the pieces of a joined one, and what to add to its positions. */
export interface HaystackPart {
  haystack: Haystack;
  offset: number;
}

/**
 * A text to search, with its lower-cased form made once when asked for: kept per block, so that
 * each key in the find field searches a long document without lower-casing it again. A joined
 * haystack holds several pieces (the text nodes of a block, or of a whole document) separated by
 * `PIECE_SEPARATOR`, so one `indexOf` pass goes over all of them; a match is always inside one piece.
 */
export class Haystack {
  private lowered: string | null | undefined;
  private pieceHaystacks: Haystack[] | undefined;

  /**
   * `before` and `after`: the characters right before and after the text in its block ("" at
   * its edges), which whole-word matching looks at but no match takes in. `layout`: the pieces
   * of a joined text; without it the text is one piece, its offsets the positions. `parts`: the
   * joined haystacks this one was made of, searched one by one where one pass cannot do (an
   * expression, or text whose lower-cased form is longer); by default its pieces.
   */
  constructor(
    readonly text: string,
    readonly before = "",
    readonly after = "",
    readonly layout: PieceLayout | null = null,
    private readonly parts: readonly HaystackPart[] | null = null,
  ) {}

  /** The haystacks that hold this one's pieces, for a search that goes through them one by one; none for a single piece. */
  split(): readonly HaystackPart[] {
    if (this.parts) return this.parts;
    const split: HaystackPart[] = [];
    for (let piece = 0; piece < this.pieceCount && this.layout; piece++) split.push({ haystack: this.piece(piece), offset: this.layout.positions[piece] });
    return split;
  }

  /** The text lower-cased, or null when lower-casing changes its length (positions would not hold). */
  get lower(): string | null {
    if (this.lowered === undefined) {
      const lower = this.text.toLowerCase();
      this.lowered = lower.length === this.text.length ? lower : null;
    }
    return this.lowered;
  }

  get pieceCount(): number {
    return this.layout ? this.layout.starts.length : 1;
  }

  pieceStart(piece: number): number {
    return this.layout ? this.layout.starts[piece] : 0;
  }

  pieceEnd(piece: number): number {
    return this.layout ? this.layout.ends[piece] : this.text.length;
  }

  /** The position of `index`, an offset in piece `piece`. */
  position(piece: number, index: number): number {
    return this.layout ? this.layout.positions[piece] + index - this.layout.starts[piece] : index;
  }

  /** The character right before piece `piece` that whole-word matching looks at. */
  contextBefore(piece: number): string {
    const { layout } = this;
    if (!layout || piece === 0) return this.before;
    return layout.joined[piece] ? lastChar(this.text, layout.starts[piece - 1], layout.ends[piece - 1]) : "";
  }

  /** The character right after piece `piece` that whole-word matching looks at. */
  contextAfter(piece: number): string {
    const { layout } = this;
    if (!layout || piece === layout.starts.length - 1) return this.after;
    return layout.joined[piece + 1] ? firstChar(this.text, layout.starts[piece + 1], layout.ends[piece + 1]) : "";
  }

  /** Piece `piece` as a haystack of its own, its positions those of the joined text's piece. */
  piece(piece: number): Haystack {
    if (!this.layout) return this;
    this.pieceHaystacks ??= [];
    return (this.pieceHaystacks[piece] ??= new Haystack(
      this.text.slice(this.pieceStart(piece), this.pieceEnd(piece)),
      this.contextBefore(piece),
      this.contextAfter(piece),
    ));
  }
}

const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;
const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

/** The last character of `text` from `start` to `end`, a surrogate pair kept whole. */
export function lastChar(text: string, start = 0, end = text.length): string {
  if (end - start >= 2 && isLowSurrogate(text.charCodeAt(end - 1)) && isHighSurrogate(text.charCodeAt(end - 2))) return text.slice(end - 2, end);
  return text.slice(Math.max(start, end - 1), end);
}

/** The first character of `text` from `start` to `end`, a surrogate pair kept whole. */
export function firstChar(text: string, start = 0, end = text.length): string {
  if (end - start >= 2 && isHighSurrogate(text.charCodeAt(start)) && isLowSurrogate(text.charCodeAt(start + 1))) return text.slice(start, start + 2);
  return text.slice(start, Math.min(end, start + 1));
}

/** Pushes the matches in `haystack` onto `out`, with `offset` added to their positions. */
export type Matcher = (haystack: Haystack, offset: number, out: Match[]) => void;

export type CompiledQuery = { kind: "empty" } | { kind: "invalid" } | { kind: "ready"; matcher: Matcher };

const WORD_CHAR = /[\p{L}\p{N}_]/u;

/** Whether the character at `index` of the haystack's piece `piece` (or its context outside the piece) is a letter, digit or underscore. */
function isWordChar(haystack: Haystack, piece: number, index: number): boolean {
  const { text } = haystack;
  const start = haystack.pieceStart(piece);
  const end = haystack.pieceEnd(piece);
  if (index < start) {
    const before = haystack.contextBefore(piece);
    return before !== "" && WORD_CHAR.test(before);
  }
  if (index >= end) {
    const after = haystack.contextAfter(piece);
    return after !== "" && WORD_CHAR.test(after);
  }
  // A letter outside the basic plane is two code units; either half tells.
  const code = text.charCodeAt(index);
  if (isLowSurrogate(code) && index > start) return WORD_CHAR.test(text.slice(index - 1, index + 1));
  if (isHighSurrogate(code)) return WORD_CHAR.test(text.slice(index, Math.min(end, index + 2)));
  return WORD_CHAR.test(text[index]);
}

/** A whole word: no letter, digit or underscore right before or after it. */
function atWordBounds(haystack: Haystack, piece: number, from: number, to: number): boolean {
  return !isWordChar(haystack, piece, from - 1) && !isWordChar(haystack, piece, to);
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

type Accept = ((haystack: Haystack, piece: number, from: number, to: number) => boolean) | null;

/**
 * The matches of `needle` in `searched` (the haystack's text, or its lower-cased form), in one
 * pass over all its pieces. A hit that runs past its piece's end lies across a separator: the
 * next hit that can fit starts in the next piece.
 */
function indexMatches(searched: string, needle: string, haystack: Haystack, offset: number, out: Match[], accept: Accept): void {
  const length = needle.length;
  const last = haystack.pieceCount - 1;
  let piece = 0;
  let end = haystack.pieceEnd(0);
  let at = searched.indexOf(needle);
  while (at >= 0) {
    while (piece < last && at >= haystack.pieceStart(piece + 1)) end = haystack.pieceEnd(++piece);
    if (at + length > end) {
      if (piece === last) return;
      at = searched.indexOf(needle, haystack.pieceStart(piece + 1));
      continue;
    }
    if (accept && !accept(haystack, piece, at, at + length)) {
      at = searched.indexOf(needle, at + 1);
      continue;
    }
    const from = offset + haystack.position(piece, at);
    out.push({ from, to: from + length });
    at = searched.indexOf(needle, at + length);
  }
}

function literalMatcher(needle: string, accept: Accept): Matcher {
  return (haystack, offset, out) => indexMatches(haystack.text, needle, haystack, offset, out, accept);
}

function lowerCaseMatcher(needle: string, pattern: RegExp, accept: Accept): Matcher {
  const fallback = expressionMatcher(pattern, accept);
  const matcher: Matcher = (haystack, offset, out) => {
    const { lower } = haystack;
    if (lower !== null) return indexMatches(lower, needle, haystack, offset, out, accept);
    if (!haystack.layout) return fallback(haystack, offset, out);
    // Some piece lower-cases to another length: its parts are searched one by one.
    for (const part of haystack.split()) matcher(part.haystack, offset + part.offset, out);
  };
  return matcher;
}

/** An expression sees one piece at a time, as its anchors and look-arounds would in that text alone. */
function expressionMatcher(pattern: RegExp, accept: Accept): Matcher {
  const inPiece = (haystack: Haystack, offset: number, out: Match[]) => {
    const { text } = haystack;
    pattern.lastIndex = 0;
    for (let found = pattern.exec(text); found; found = pattern.exec(text)) {
      const from = found.index;
      const to = from + found[0].length;
      if (to === from || (accept && !accept(haystack, 0, from, to))) {
        // An empty match selects nothing; a rejected one is retried one place further on.
        pattern.lastIndex = from + 1;
        continue;
      }
      out.push({ from: offset + from, to: offset + to });
      pattern.lastIndex = to;
    }
  };
  const matcher: Matcher = (haystack, offset, out) => {
    if (!haystack.layout) return inPiece(haystack, offset, out);
    for (const part of haystack.split()) matcher(part.haystack, offset + part.offset, out);
  };
  return matcher;
}
