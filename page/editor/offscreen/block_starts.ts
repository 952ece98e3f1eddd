// Start positions of a document's top-level blocks. ProseMirror finds a top-level block by a walk
// over the blocks before it; a long document's per-keystroke work looks blocks up by position
// several times, so the starts are kept as a list, carried over from one state to the next.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { Transaction } from "@tiptap/pm/state";

export type BlockStarts = readonly number[];

export function startsOf(doc: ProseMirrorNode): number[] {
  const starts: number[] = [];
  doc.forEach((_block, offset) => starts.push(offset));
  return starts;
}

/**
 * The starts after `tr`, from `previous` (those of `tr.before`): shifted when every change lies
 * inside a block and leaves it one block, counted again otherwise.
 */
export function nextStarts(tr: Transaction, previous: BlockStarts | null): BlockStarts {
  if (!previous || previous.length !== tr.before.childCount) return startsOf(tr.doc);
  if (!tr.docChanged) return previous;
  let starts: number[] | null = null;
  let size = tr.before.content.size;
  const touched = new Set<number>();
  for (const map of tr.mapping.maps) {
    const changes: [number, number, number][] = [];
    map.forEach((oldStart, oldEnd, newStart, newEnd) => changes.push([oldStart, oldEnd - oldStart, newEnd - newStart]));
    // the last change first: the earlier ones' positions stay valid
    for (let i = changes.length - 1; i >= 0; i--) {
      const [from, oldSize, newSize] = changes[i];
      const current: BlockStarts = starts ?? previous;
      const index = indexAt(current, from);
      const end = index + 1 < current.length ? current[index + 1] : size;
      if (index < 0 || from <= current[index] || from + oldSize >= end) return startsOf(tr.doc);
      starts ??= previous.slice();
      touched.add(index);
      const delta = newSize - oldSize;
      for (let j = index + 1; j < starts.length; j++) starts[j] += delta;
      size += delta;
    }
  }
  // A change inside a block may still split it, or lift a block out of it.
  const { doc } = tr;
  if (doc.childCount !== previous.length) return startsOf(doc);
  for (const index of touched) {
    const end = index + 1 < doc.childCount ? starts![index + 1] : doc.content.size;
    if (doc.child(index).nodeSize !== end - starts![index]) return startsOf(doc);
  }
  return starts ?? previous;
}

/** The index of the last block starting at or before `pos`; -1 before the first. */
export function indexAt(starts: BlockStarts, pos: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (starts[middle] <= pos) low = middle + 1;
    else high = middle - 1;
  }
  return high;
}

/**
 * The stretch of the new document that `tr` changed, from its steps' maps, or null when it
 * changed nothing.
 */
export function changedRange(tr: Transaction): [number, number] | null {
  let from = Infinity;
  let to = -Infinity;
  tr.mapping.maps.forEach((map, index) => {
    const rest = tr.mapping.slice(index + 1);
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      from = Math.min(from, rest.map(newStart, -1));
      to = Math.max(to, rest.map(newEnd, 1));
    });
  });
  return from <= to ? [from, to] : null;
}
