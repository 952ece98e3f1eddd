// Replacing every match in one step: the top-level blocks from the first match to the last are
// put in again, rebuilt where they hold matches and reused as they are elsewhere. A step per
// match made every listener of the transaction walk thousands of steps (most of them through
// all the others), which took minutes for ten thousand matches.
import { Fragment, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";
import { TextSelection, type Transaction } from "@tiptap/pm/state";
import { StepMap } from "@tiptap/pm/transform";
import type { Match } from "./matcher";

/** `node` (whose content starts at `start`) with the matches inside it, sorted, replaced by `text`. */
function rebuilt(node: ProseMirrorNode, start: number, matches: readonly Match[], text: string, schema: Schema): ProseMirrorNode {
  if (node.isTextblock) {
    const pieces: ProseMirrorNode[] = [];
    let at = 0;
    const keep = (from: number, to: number) => {
      if (to > from) node.content.cut(from, to).forEach((child) => pieces.push(child));
    };
    for (const { from, to } of matches) {
      keep(at, from - start);
      // The replacement keeps the formatting the match had, as text typed over it would.
      if (text) pieces.push(schema.text(text, node.resolve(from - start).marksAcross(node.resolve(to - start)) ?? undefined));
      at = to - start;
    }
    keep(at, node.content.size);
    return node.copy(Fragment.fromArray(pieces));
  }
  return node.copy(rebuiltChildren(node, start, matches, text, schema).content);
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
  return { content: Fragment.fromArray(children), children, first, last };
}

/**
 * Replaces `matches` (sorted, apart, each inside one textblock) in `tr`'s document with `text`
 * as plain text, in one step; the selection keeps its place among the replacements.
 */
export function replaceAllMatches(tr: Transaction, matches: readonly Match[], text: string): Transaction {
  if (matches.length === 0) return tr;
  const { doc } = tr;
  const { children, first, last } = rebuiltChildren(doc, 0, matches, text, doc.type.schema);
  let from = 0;
  for (let index = 0; index < first; index++) from += doc.child(index).nodeSize;
  let to = from;
  for (let index = first; index <= last; index++) to += doc.child(index).nodeSize;
  const { anchor, head } = tr.selection;
  // Where the selection goes: as if each match were replaced on its own.
  const ranges: number[] = [];
  for (const match of matches) ranges.push(match.from, match.to - match.from, text.length);
  const each = new StepMap(ranges);
  tr.replaceWith(from, to, children.slice(first, last + 1));
  tr.setSelection(TextSelection.between(tr.doc.resolve(each.map(anchor, -1)), tr.doc.resolve(each.map(head, 1))));
  return tr;
}
