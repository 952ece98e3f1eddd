// Finding in the editor's document: the text nodes of a block are joined into one haystack, searched
// in one pass, and a match lies inside one text node. A text node is a run of characters with the
// same formatting inside one block, so a match never spans two blocks or a change of formatting,
// and never takes in an inline node that is not text (a formula, a break).
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Haystack, PIECE_SEPARATOR, type HaystackPart, type Match, type Matcher } from "./matcher";

/** The text nodes under `node` as pieces: where each starts in the joined text, and its position. */
class PieceCollector {
  private text = "";
  private readonly starts: number[] = [];
  private readonly ends: number[] = [];
  private readonly positions: number[] = [];
  private readonly joined: boolean[] = [];

  /** Adds the text nodes of `textblock`, whose content starts at `contentStart`. */
  addTextblock(textblock: ProseMirrorNode, contentStart: number): void {
    let previousIsText = false;
    textblock.forEach((child, offset) => {
      if (child.isText) {
        if (this.starts.length > 0) this.text += PIECE_SEPARATOR;
        this.starts.push(this.text.length);
        this.text += child.text!;
        this.ends.push(this.text.length);
        this.positions.push(contentStart + offset);
        this.joined.push(previousIsText);
      }
      previousIsText = child.isText;
    });
  }

  haystack(): Haystack | null {
    if (this.starts.length === 0) return null;
    const { starts, ends, positions, joined } = this;
    return new Haystack(this.text, "", "", { starts, ends, positions, joined });
  }
}

/** A block's text ready to search: positions count from the block's start. */
interface BlockText {
  /** Null when the block holds no text. */
  haystack: Haystack | null;
  /** The first textblock's start and the last one's end, from the block's start; -1 when it holds none. */
  first: number;
  last: number;
}

/**
 * The searched text of each block, top-level or textblock. Nodes never change, so a block's text
 * is joined once and goes with it: a new document's text is put together from its blocks' texts,
 * and only the blocks edited since are read again.
 */
const blockTexts = new WeakMap<ProseMirrorNode, BlockText>();

function textOf(block: ProseMirrorNode): BlockText {
  let found = blockTexts.get(block);
  if (found) return found;
  const pieces = new PieceCollector();
  if (block.isTextblock) {
    pieces.addTextblock(block, 1);
    found = { haystack: pieces.haystack(), first: 0, last: block.nodeSize };
  } else {
    let first = -1;
    let last = -1;
    // `pos` counts from the block's content, one after the block's start.
    block.descendants((node, pos) => {
      if (!node.isTextblock) return true;
      if (first < 0) first = pos + 1;
      last = pos + 1 + node.nodeSize;
      pieces.addTextblock(node, pos + 2);
      return false;
    });
    found = { haystack: pieces.haystack(), first, last };
  }
  blockTexts.set(block, found);
  return found;
}

/** The whole document's text: its blocks' texts joined, searched in one pass. */
interface DocumentText {
  haystack: Haystack | null;
  blocks: [number, number] | null;
}

/**
 * Kept per document: the keys typed in the find field search the same document again and again.
 * A new document joins its blocks' texts again, each block's taken as it was where it is unchanged.
 */
const documentTexts = new WeakMap<ProseMirrorNode, DocumentText>();

function documentText(doc: ProseMirrorNode): DocumentText {
  let found = documentTexts.get(doc);
  if (found) return found;
  const texts: string[] = [];
  const parts: HaystackPart[] = [];
  const starts: number[] = [];
  const ends: number[] = [];
  const positions: number[] = [];
  const joined: boolean[] = [];
  let length = -1;
  let first = -1;
  let last = -1;
  doc.forEach((block, start) => {
    const text = textOf(block);
    if (text.first < 0) return;
    if (first < 0) first = start + text.first;
    last = start + text.last;
    const { haystack } = text;
    if (!haystack?.layout) return;
    const base = length + 1;
    const layout = haystack.layout;
    for (let piece = 0; piece < layout.starts.length; piece++) {
      starts.push(base + layout.starts[piece]);
      ends.push(base + layout.ends[piece]);
      positions.push(start + layout.positions[piece]);
      joined.push(layout.joined[piece]);
    }
    texts.push(haystack.text);
    parts.push({ haystack, offset: start });
    length = base + haystack.text.length;
  });
  const haystack = texts.length > 0 ? new Haystack(texts.join(PIECE_SEPARATOR), "", "", { starts, ends, positions, joined }, parts) : null;
  found = { haystack, blocks: first < 0 ? null : [first, last] };
  documentTexts.set(doc, found);
  return found;
}

function searchWholeDocument(doc: ProseMirrorNode, matcher: Matcher): SearchedStretch {
  const matches: Match[] = [];
  const { haystack, blocks } = documentText(doc);
  if (haystack) matcher(haystack, 0, matches);
  return { matches, blocks };
}

/** The matches in `blocks` (nodes of one document, in order, each with its start there). */
export function searchBlocks(blocks: readonly { node: ProseMirrorNode; pos: number }[], matcher: Matcher): Match[] {
  const matches: Match[] = [];
  for (const { node, pos } of blocks) {
    const { haystack } = textOf(node);
    if (haystack) matcher(haystack, pos, matches);
  }
  return matches;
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
    const { haystack } = textOf(node);
    if (haystack) matcher(haystack, pos, matches);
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
