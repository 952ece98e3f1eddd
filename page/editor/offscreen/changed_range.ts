// The stretch of a document that a transaction changed.
import type { Transaction } from "@tiptap/pm/state";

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
