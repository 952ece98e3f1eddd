// Finding in the editor's document: the text of each textblock, searched on its own, so that a
// match may run across a change of formatting but never across two blocks. An inline node that
// is not text (a formula, a line break) stands in the text as one character no query matches.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Haystack, type Match, type Matcher } from "./matcher";

/** Stands for an inline node that is not text: an object replacement character. */
export const INLINE_NODE_CHAR = "\uFFFC";

/** The searched text of a textblock: one character per document position of its content. */
export function textblockText(block: ProseMirrorNode): string {
  return block.textBetween(0, block.content.size, undefined, INLINE_NODE_CHAR);
}

/** Blocks never change: the text of each is made once, and goes with the block. */
const haystacks = new WeakMap<ProseMirrorNode, Haystack>();

function haystackOf(block: ProseMirrorNode): Haystack {
  let haystack = haystacks.get(block);
  if (!haystack) haystacks.set(block, (haystack = new Haystack(textblockText(block))));
  return haystack;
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
  const visit = (node: ProseMirrorNode, pos: number): boolean => {
    if (!node.isTextblock) return true;
    if (first < 0) first = pos;
    last = pos + node.nodeSize;
    if (node.content.size > 0) matcher(haystackOf(node), pos + 1, matches);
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
