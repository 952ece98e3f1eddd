// Replacing every match in one step: the top-level blocks from the first match to the last are
// put in again, rebuilt where they hold matches and reused as they are elsewhere. A step per
// match made every listener of the transaction walk thousands of steps (most of them through
// all the others), which took minutes for ten thousand matches.
import { Fragment, type Mark, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";
import { TextSelection, type Transaction } from "@tiptap/pm/state";
import { StepMap } from "@tiptap/pm/transform";
import type { Match } from "./matcher";

/**
 * The marks the replacement of `[from, to)` in text node `index` of `textblock` takes: those the
 * match had, as text typed over it would (a mark that is not inclusive, like a link, is dropped
 * when the match ends where the mark does).
 */
function replacementMarks(textblock: ProseMirrorNode, index: number, to: number): readonly Mark[] {
  const child = textblock.child(index);
  const next = to < child.nodeSize ? child : textblock.maybeChild(index + 1);
  let marks = child.marks;
  for (const mark of child.marks) {
    if (mark.type.spec.inclusive === false && (!next || !mark.isInSet(next.marks))) marks = mark.removeFromSet(marks);
  }
  return marks;
}

/** `node` (whose content starts at `start`) with the matches inside it, sorted, replaced by `text`. */
function rebuilt(node: ProseMirrorNode, start: number, matches: readonly Match[], text: string, schema: Schema): ProseMirrorNode {
  if (!node.isTextblock) return node.copy(Fragment.fromArray(rebuiltChildren(node, start, matches, text, schema).children));
  // Each match lies inside one text node: the text nodes holding matches are cut around them.
  const pieces: ProseMirrorNode[] = [];
  let next = 0;
  node.forEach((child, offset, index) => {
    const childStart = start + offset;
    const childEnd = childStart + child.nodeSize;
    if (next >= matches.length || matches[next].from >= childEnd) return void pieces.push(child);
    let at = 0;
    while (next < matches.length && matches[next].from < childEnd) {
      const from = matches[next].from - childStart;
      const to = matches[next].to - childStart;
      next++;
      if (from > at) pieces.push(child.cut(at, from));
      if (text) pieces.push(schema.text(text, replacementMarks(node, index, to)));
      at = to;
    }
    if (at < child.nodeSize) pieces.push(child.cut(at));
  });
  return node.copy(Fragment.fromArray(pieces));
}

/** The children of `node` with those holding matches rebuilt; also the index range that changed. */
function rebuiltChildren(node: ProseMirrorNode, start: number, matches: readonly Match[], text: string, schema: Schema) {
  const children: ProseMirrorNode[] = [];
  let first = -1;
  let last = -1;
  let next = 0;
  node.forEach((child, offset, index) => {
    const from = start + offset;
    const to = from + child.nodeSize;
    let end = next;
    while (end < matches.length && matches[end].from < to) end++;
    if (end > next) {
      children.push(rebuilt(child, from + 1, matches.slice(next, end), text, schema));
      if (first < 0) first = index;
      last = index;
      next = end;
    } else {
      children.push(child);
    }
  });
  return { children, first, last };
}

/** A block put in again with its matches replaced, and its start in the new document. */
export interface RebuiltBlock {
  node: ProseMirrorNode;
  pos: number;
}

/**
 * Replaces `matches` (sorted, apart, each inside one textblock) in `tr`'s document with `text`
 * as plain text, in one step; the selection keeps its place among the replacements. Gives the
 * top-level blocks that held matches as they are in the new document: every other block is the
 * one it was.
 */
export function replaceAllMatches(tr: Transaction, matches: readonly Match[], text: string): RebuiltBlock[] {
  if (matches.length === 0) return [];
  const { doc } = tr;
  const { children, first, last } = rebuiltChildren(doc, 0, matches, text, doc.type.schema);
  let from = 0;
  for (let index = 0; index < first; index++) from += doc.child(index).nodeSize;
  let to = from;
  const rebuiltBlocks: RebuiltBlock[] = [];
  for (let index = first, pos = from; index <= last; index++) {
    if (children[index] !== doc.child(index)) rebuiltBlocks.push({ node: children[index], pos });
    to += doc.child(index).nodeSize;
    pos += children[index].nodeSize;
  }
  const { anchor, head } = tr.selection;
  // Where the selection goes: as if each match were replaced on its own.
  const ranges: number[] = [];
  for (const match of matches) ranges.push(match.from, match.to - match.from, text.length);
  const each = new StepMap(ranges);
  tr.replaceWith(from, to, children.slice(first, last + 1));
  tr.setSelection(TextSelection.between(tr.doc.resolve(each.map(anchor, -1)), tr.doc.resolve(each.map(head, 1))));
  return rebuiltBlocks;
}
