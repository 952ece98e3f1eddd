// Highlighting of a long text a few lines at a time. highlight.js reads a text from its start and
// carries its state (inside a comment, a string, ...) along, but cannot be started in a given
// state. The text is therefore cut into pieces of whole lines, each highlighted on its own from
// the language's top level; a piece may only end where the highlighter is back at the top level,
// so that the next one may start there. A piece that does not is joined with what follows until
// it does, up to a limit: past that a piece starts at the top level anyway. Only pieces that are
// asked for are highlighted, with the one before them for the check; an edit makes only the
// pieces it touched stale.
import type { ChangeDesc, Text } from "@codemirror/state";
import { highlightCode, type Token } from "./highlighter";

/**
 * Lines of a piece when the text is cut afresh: a keystroke highlights the piece it is in again
 * (highlight.js reads a few hundred kilobytes a second here, so this is a few milliseconds).
 */
export const PIECE_LINES = 16;
/**
 * Lines before the ones asked for whose pieces are highlighted too, so that a construct begun
 * there (a long comment) is known; what lies further back is settled in idle time.
 */
const LOOKBACK_LINES = 128;
/** A piece is read from this many lines before it, to check that it starts in step. */
const OVERLAP_LINES = 3;
/** A piece that does not end at the top level grows up to this many lines. */
export const MAX_PIECE_LINES = 1024;

interface Piece {
  lines: number;
  /** Tokens, from the piece's start; null when not highlighted or stale. */
  tokens: Token[] | null;
  /** Whether the piece ends at the language's top level; null when not known. */
  endsAtTop: boolean | null;
  /** The tokens of its last lines (as many as a piece after it reads again), as a text; null when not known. */
  tail: string | null;
  /**
   * For a piece cut afresh, the tail of the text it stands for before the edit: when its new
   * tail differs, the piece after it may no longer start in step and is highlighted again.
   */
  tailBefore?: string | null;
}

const freshPieces = (lines: number): Piece[] => {
  const pieces: Piece[] = [];
  for (let left = lines; left > 0; left -= PIECE_LINES) pieces.push({ lines: Math.min(left, PIECE_LINES), tokens: null, endsAtTop: null, tail: null });
  return pieces;
};

export class LineHighlighter {
  private pieces: Piece[];
  /** Lines highlighted so far, for measurements and tests. */
  highlightedLines = 0;

  constructor(
    private language: string | null,
    private doc: Text,
  ) {
    this.pieces = freshPieces(doc.lines);
  }

  setLanguage(language: string | null): void {
    if (language === this.language) return;
    this.language = language;
    this.pieces = freshPieces(this.doc.lines);
  }

  /** Follows a change of the text: the pieces it touched are cut afresh and wait to be highlighted. */
  update(changes: ChangeDesc, doc: Text): void {
    const old = this.doc;
    this.doc = doc;
    // edited stretches in old line numbers (first, last) and the change in their line count
    const edits: { first: number; last: number; delta: number }[] = [];
    changes.iterChangedRanges((fromA, toA, fromB, toB) => {
      const first = old.lineAt(fromA).number;
      const last = old.lineAt(toA).number;
      const delta = doc.lineAt(toB).number - doc.lineAt(fromB).number - (last - first);
      const previous = edits[edits.length - 1];
      if (previous && first <= previous.last) {
        previous.last = Math.max(previous.last, last);
        previous.delta += delta;
      } else edits.push({ first, last, delta });
    });
    if (!edits.length) return;
    const pieces: Piece[] = [];
    let start = 1; // old line number of the piece's first line
    let edit = 0;
    let i = 0;
    while (i < this.pieces.length) {
      const piece = this.pieces[i];
      const end = start + piece.lines - 1;
      if (edit >= edits.length || edits[edit].first > end) {
        pieces.push(piece);
        start = end + 1;
        i++;
        continue;
      }
      // the run of pieces that the edits reaching into this one cover, made anew
      let lines = 0;
      let runEnd = start - 1;
      let reach = start;
      do {
        do {
          lines += this.pieces[i].lines;
          runEnd += this.pieces[i].lines;
          i++;
        } while (i < this.pieces.length && runEnd < reach);
        for (; edit < edits.length && edits[edit].first <= runEnd; edit++) {
          reach = Math.max(reach, edits[edit].last);
          lines += edits[edit].delta;
        }
      } while (i < this.pieces.length && runEnd < reach);
      const fresh = freshPieces(lines);
      fresh[fresh.length - 1].tailBefore = this.pieces[i - 1].tail;
      pieces.push(...fresh);
      start = runEnd + 1;
    }
    this.pieces = pieces;
  }

  /**
   * The tokens of the lines from `from` to `to` (offsets in the text), highlighted where needed,
   * as offsets in the text, an enclosing token before those inside it. Tokens of pieces far from
   * the range are let go.
   */
  tokensIn(from: number, to: number): Token[] {
    if (!this.language || this.doc.length === 0) return [];
    const firstLine = this.doc.lineAt(from).number;
    const lastLine = this.doc.lineAt(Math.min(to, this.doc.length)).number;
    // the pieces before the wanted ones first, in order: a piece may join the ones after it
    for (;;) {
      const wanted = this.piecesOf(firstLine, lastLine);
      const firstWanted = wanted[0].index;
      let next = -1;
      for (let i = firstWanted, lines = 0; i > 0 && lines < LOOKBACK_LINES; i--) {
        lines += this.pieces[i - 1].lines;
        if (this.pieces[i - 1].endsAtTop === null) next = i - 1;
      }
      if (next < 0) next = wanted.find(({ index }) => this.pieces[index].tokens === null)?.index ?? -1;
      if (next < 0) break;
      this.highlight(next);
    }
    const tokens: Token[] = [];
    const wanted = this.piecesOf(firstLine, lastLine);
    const keep = new Set(wanted.map(({ index }) => index));
    for (const { index, line } of wanted) {
      const offset = this.doc.line(line).from;
      for (const [start, end, classes] of this.pieces[index].tokens!) {
        if (offset + end > from && offset + start < to) tokens.push([offset + start, offset + end, classes]);
      }
    }
    for (let i = 0; i < this.pieces.length; i++) {
      if (!keep.has(i) && !keep.has(i - 1) && !keep.has(i + 1)) this.pieces[i].tokens = null;
    }
    return tokens;
  }

  /**
   * Learns, in order from the top, how the pieces not highlighted yet end, until `deadline` (a
   * `performance.now()` time): until then a piece far down is highlighted as if what comes before
   * it ended at the top level. Returns whether pieces holding tokens were highlighted again
   * (joined with one before them) and true when all are known.
   */
  settle(deadline: number): { changed: boolean; done: boolean } {
    let changed = false;
    if (!this.language) return { changed, done: true };
    for (let index = 0; index < this.pieces.length; index++) {
      const piece = this.pieces[index];
      if (piece.endsAtTop !== null) continue;
      if (performance.now() > deadline) return { changed, done: false };
      const hadTokens = piece.tokens !== null;
      const count = this.pieces.length;
      this.highlight(index);
      // a piece joined with those after it: any that held tokens now has others
      if (this.pieces.length !== count) changed = true;
      if (!hadTokens && this.pieces.length === count) piece.tokens = null;
    }
    return { changed, done: true };
  }

  /** Indices and first lines of the pieces holding the lines `first` to `last`. */
  private piecesOf(first: number, last: number): { index: number; line: number }[] {
    const found: { index: number; line: number }[] = [];
    let line = 1;
    for (let index = 0; index < this.pieces.length && line <= last; index++) {
      const next = line + this.pieces[index].lines;
      if (next > first) found.push({ index, line });
      line = next;
    }
    return found;
  }

  /**
   * Highlights the piece at `index`, joining the pieces after it while it does not end at the
   * top level. The piece is read from the last lines of the one before it, so that a construct
   * begun there (in JavaScript, a comma before a comment line and a regular expression) is read
   * as in the whole text; when those lines' tokens come out other than they did for the piece
   * before, the two are out of step and become one piece.
   */
  private highlight(index: number): void {
    let piece = this.pieces[index];
    let first = 1;
    for (let i = 0; i < index; i++) first += this.pieces[i].lines;
    for (;;) {
      const last = first + piece.lines - 1;
      const isLast = index === this.pieces.length - 1;
      const previous = index > 0 ? this.pieces[index - 1] : null;
      const overlap = previous ? Math.min(OVERLAP_LINES, previous.lines) : 0;
      const from = this.doc.line(first - overlap).from;
      const start = this.doc.line(first).from - from;
      // a piece takes its last line break along: some constructs end at one
      const to = isLast ? this.doc.length : this.doc.line(last + 1).from;
      const text = this.doc.sliceString(from, to);
      const result = highlightCode(this.language!, text);
      this.highlightedLines += piece.lines;
      const inStep = previous?.tail == null || previous.tail === signature(result.tokens, 0, start);
      if (!inStep && previous!.lines + piece.lines <= MAX_PIECE_LINES) {
        first -= previous!.lines;
        previous!.lines += piece.lines;
        this.pieces.splice(index, 1);
        index--;
        piece = previous!;
        continue;
      }
      piece.tokens = [];
      for (const [tokenFrom, tokenTo, classes] of result.tokens) if (tokenFrom >= start) piece.tokens.push([tokenFrom - start, tokenTo - start, classes]);
      piece.endsAtTop = result.endsAtTop;
      const tailStart = this.doc.line(Math.max(first, last - OVERLAP_LINES + 1)).from - from;
      const tailBefore = piece.tailBefore === undefined ? piece.tail : piece.tailBefore;
      piece.tail = signature(result.tokens, tailStart, to - from);
      piece.tailBefore = undefined;
      const following = this.pieces[index + 1];
      if (following && piece.tail !== tailBefore) {
        // the next piece was read after other tokens: it is read again
        following.tokens = null;
        following.endsAtTop = null;
      }
      if (result.endsAtTop || isLast || piece.lines >= MAX_PIECE_LINES) return;
      // join pieces until this one is twice as long, so that a long comment is read a few times, not once a piece
      const target = Math.min(MAX_PIECE_LINES, piece.lines * 2);
      while (index + 1 < this.pieces.length && piece.lines < target) {
        const next = this.pieces.splice(index + 1, 1)[0];
        piece.lines += next.lines;
      }
    }
  }
}

/** The tokens over the stretch `from` to `to` of a text, from its start, as a text to compare. */
function signature(tokens: Token[], from: number, to: number): string {
  let text = "";
  for (const [start, end, classes] of tokens) if (end > from && start < to) text += `${start - from},${end - from},${classes};`;
  return text;
}
