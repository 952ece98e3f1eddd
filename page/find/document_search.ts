// Finding in the editor's document: each text node is searched on its own. A text node is a run of
// characters with the same formatting inside one block, so a match never spans two blocks or a
// change of formatting, and never takes in an inline node that is not text (a formula, a break).
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Haystack, type Match, type Matcher } from "./matcher";

/** A text node of a textblock, ready to search, with its offset in the block's content. */
interface TextPiece {
  haystack: Haystack;
  offset: number;
}

/**
 * The text pieces of each textblock searched. Nodes never change, so a block's pieces are made
 * once and go with it: each key in the find field searches only the blocks edited since.
 */
const blockPieces = new WeakMap<ProseMirrorNode, TextPiece[]>();

/**
 * The searched text of each text node of `block`, with the characters of the same block on
 * either side of it (whole-word matching looks at them; they are never part of a match).
 */
function piecesOf(block: ProseMirrorNode): TextPiece[] {
  let pieces = blockPieces.get(block);
  if (pieces) return pieces;
  pieces = [];
  const count = block.childCount;
  for (let index = 0, offset = 0; index < count; index++) {
    const child = block.child(index);
    if (child.isText) {
      const before = index > 0 ? block.child(index - 1) : null;
      const after = index + 1 < count ? block.child(index + 1) : null;
      const haystack = new Haystack(child.text!, before?.isText ? lastChar(before.text!) : "", after?.isText ? firstChar(after.text!) : "");
      pieces.push({ haystack, offset });
    }
    offset += child.nodeSize;
  }
  blockPieces.set(block, pieces);
  return pieces;
}

const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;
const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

/** The last character of `text`, a surrogate pair kept whole. */
export function lastChar(text: string): string {
  const end = text.length;
  if (end >= 2 && isLowSurrogate(text.charCodeAt(end - 1)) && isHighSurrogate(text.charCodeAt(end - 2))) return text.slice(end - 2);
  return text.slice(end - 1);
}

/** The first character of `text`, a surrogate pair kept whole. */
export function firstChar(text: string): string {
  if (text.length >= 2 && isHighSurrogate(text.charCodeAt(0)) && isLowSurrogate(text.charCodeAt(1))) return text.slice(0, 2);
  return text.slice(0, 1);
}

function searchTextblock(block: ProseMirrorNode, contentStart: number, matcher: Matcher, out: Match[]): void {
  for (const { haystack, offset } of piecesOf(block)) matcher(haystack, contentStart + offset, out);
}

/** The text pieces under a top-level block, with offsets from the block's start. */
interface TopLevelPieces {
  pieces: readonly TextPiece[];
  /** Added to each piece's offset: a textblock's own pieces count from its content. */
  shift: number;
  /** The first textblock's start and the last one's end, from the block's start; -1 when it holds none. */
  first: number;
  last: number;
}

/**
 * The pieces of each top-level block, gathered once per block: a search of the whole document
 * then walks the top-level blocks only, not every list item and table cell inside them again.
 */
const topLevelPieces = new WeakMap<ProseMirrorNode, TopLevelPieces>();

function piecesUnder(block: ProseMirrorNode): TopLevelPieces {
  let found = topLevelPieces.get(block);
  if (found) return found;
  if (block.isTextblock) {
    found = { pieces: piecesOf(block), shift: 1, first: 0, last: block.nodeSize };
  } else {
    const pieces: TextPiece[] = [];
    let first = -1;
    let last = -1;
    // `pos` counts from the block's content, one after the block's start.
    block.descendants((node, pos) => {
      if (!node.isTextblock) return true;
      if (first < 0) first = pos + 1;
      last = pos + 1 + node.nodeSize;
      for (const { haystack, offset } of piecesOf(node)) pieces.push({ haystack, offset: pos + 2 + offset });
      return false;
    });
    found = { pieces, shift: 0, first, last };
  }
  topLevelPieces.set(block, found);
  return found;
}

function searchWholeDocument(doc: ProseMirrorNode, matcher: Matcher): SearchedStretch {
  const matches: Match[] = [];
  let first = -1;
  let last = -1;
  doc.forEach((block, start) => {
    const under = piecesUnder(block);
    if (under.first < 0) return;
    if (first < 0) first = start + under.first;
    last = start + under.last;
    const base = start + under.shift;
    for (const { haystack, offset } of under.pieces) matcher(haystack, base + offset, matches);
  });
  return { matches, blocks: first < 0 ? null : [first, last] };
}

export interface SearchedStretch {
  matches: Match[];
  /** From the start of the first textblock searched to the end of the last; null when none was. */
  blocks: [number, number] | null;
}

/** The matches in every textblock that `from` to `to` touches, in document order. */
export function searchDocument(doc: ProseMirrorNode, matcher: Matcher, from = 0, to = doc.content.size): SearchedStretch {
  const matches: Match[] = [];
  let first = -1;
  let last = -1;
  const end = Math.min(Math.max(to, from), doc.content.size);
  const start = Math.max(0, Math.min(from, end));
  if (start === 0 && end === doc.content.size && end > 0) return searchWholeDocument(doc, matcher);
  const visit = (node: ProseMirrorNode, pos: number): boolean => {
    if (!node.isTextblock) return true;
    if (first < 0) first = pos;
    last = pos + node.nodeSize;
    searchTextblock(node, pos + 1, matcher, matches);
    return false;
  };
  // An empty stretch still touches the textblock it lies in.
  if (start === end) {
    const $pos = doc.resolve(start);
    for (let depth = $pos.depth; depth > 0; depth--) {
      if ($pos.node(depth).isTextblock) {
        visit($pos.node(depth), $pos.before(depth));
        break;
      }
    }
  } else {
    doc.nodesBetween(start, end, visit);
  }
  return { matches, blocks: first < 0 ? null : [first, last] };
}

/** The index of the first match that ends after `pos` (matches.length when none does). */
export function firstEndingAfter(matches: readonly Match[], pos: number): number {
  let low = 0;
  let high = matches.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (matches[mid].to <= pos) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** The index of the first match that starts at or after `pos`. */
export function firstStartingAt(matches: readonly Match[], pos: number): number {
  let low = 0;
  let high = matches.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (matches[mid].from < pos) low = mid + 1;
    else high = mid;
  }
  return low;
}
