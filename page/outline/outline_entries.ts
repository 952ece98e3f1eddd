// The document's headings of levels 1 to 5, kept in the editor's state. Each change reads again
// only the headings it touched and moves the others along, so a keystroke in a long document does
// not walk its thousands of blocks; the list of levels and texts keeps its identity while no
// heading changed, and only then does the panel draw anew.
import { Extension } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";
import { AddMarkStep, RemoveMarkStep, ReplaceAroundStep, ReplaceStep } from "@tiptap/pm/transform";
import { changedRange } from "../editor/offscreen/changed_range";

export const OUTLINE_MAX_LEVEL = 5;

export interface OutlineItem {
  level: number;
  text: string;
}

export interface OutlineEntry extends OutlineItem {
  /** Just inside the heading, where its text starts. */
  pos: number;
}

export interface OutlineState {
  items: readonly OutlineItem[];
  /** The position of each item's heading node, in document order. */
  starts: readonly number[];
}

export const outlineKey = new PluginKey<OutlineState>("outline");

const EMPTY: OutlineState = { items: [], starts: [] };

export function outlineState(state: EditorState): OutlineState {
  return outlineKey.getState(state) ?? EMPTY;
}

export function outlineEntries(state: EditorState): OutlineEntry[] {
  const { items, starts } = outlineState(state);
  return items.map((item, index) => ({ ...item, pos: starts[index] + 1 }));
}

const isListed = (node: ProseMirrorNode) => node.type.name === "heading" && (node.attrs.level as number) <= OUTLINE_MAX_LEVEL;
const isListedAt = (doc: ProseMirrorNode, pos: number) => {
  const node = doc.nodeAt(pos);
  return node !== null && isListed(node);
};

/** The headings of `doc` that overlap `from`..`to` (all of them without a range). */
function collect(doc: ProseMirrorNode, from = 0, to = doc.content.size): { items: OutlineItem[]; starts: number[] } {
  const items: OutlineItem[] = [];
  const starts: number[] = [];
  doc.nodesBetween(from, to, (node, pos) => {
    if (node.isTextblock) {
      if (isListed(node)) {
        items.push({ level: node.attrs.level as number, text: node.textContent.trim() });
        starts.push(pos);
      }
      return false;
    }
    return !node.isLeaf;
  });
  return { items, starts };
}

export function initialOutline(doc: ProseMirrorNode): OutlineState {
  return collect(doc);
}

/** Steps whose changes the step maps describe; any other step has the document read again. */
const mapped = (tr: Transaction) =>
  tr.steps.every((step) => step instanceof ReplaceStep || step instanceof ReplaceAroundStep || step instanceof AddMarkStep || step instanceof RemoveMarkStep);

export function nextOutline(tr: Transaction, previous: OutlineState): OutlineState {
  if (!tr.docChanged) return previous;
  if (!mapped(tr)) return sameItems(previous, initialOutline(tr.doc));
  const range = changedRange(tr);
  if (!range) return previous; // marks only: no text and no position moved
  const [from, to] = range;
  const { doc } = tr;
  const kept: OutlineItem[] = [];
  const keptStarts: number[] = [];
  let insertAt = -1;
  let dropped = false;
  previous.starts.forEach((start, index) => {
    const { pos, deletedAfter } = tr.mapping.mapResult(start, 1);
    // Headings starting in the changed stretch, or taken away by it, are read again below.
    // (Looking a node up walks the document's blocks, so it is done only at the stretch's edges.)
    const touched = pos >= from && (pos < to || (pos === to && (deletedAfter || !isListedAt(doc, pos))));
    if (touched) {
      dropped = true;
      return;
    }
    if (insertAt < 0 && pos >= from) insertAt = kept.length;
    kept.push(previous.items[index]);
    keptStarts.push(pos);
  });
  if (insertAt < 0) insertAt = kept.length;
  // Headings do not nest: only the last one starting before the stretch can reach into it.
  const before = insertAt - 1;
  if (before >= 0) {
    const node = doc.nodeAt(keptStarts[before]);
    if (!node || !isListed(node) || keptStarts[before] + node.nodeSize > from) {
      kept.splice(before, 1);
      keptStarts.splice(before, 1);
      insertAt = before;
      dropped = true;
    }
  }
  const fresh = collect(doc, from, to);
  if (fresh.items.length === 0 && !dropped) return { items: previous.items, starts: keptStarts };
  keptStarts.splice(insertAt, 0, ...fresh.starts);
  kept.splice(insertAt, 0, ...fresh.items);
  return sameItems(previous, { items: kept, starts: keptStarts });
}

/** `next`, holding the previous list of items when it has the same levels and texts. */
function sameItems(previous: OutlineState, next: OutlineState): OutlineState {
  const same =
    previous.items.length === next.items.length &&
    previous.items.every((item, index) => item.level === next.items[index].level && item.text === next.items[index].text);
  return same ? { items: previous.items, starts: next.starts } : next;
}

export const OutlineHeadings = Extension.create({
  name: "outlineHeadings",
  addProseMirrorPlugins() {
    return [
      new Plugin<OutlineState>({
        key: outlineKey,
        state: {
          init: (_config, state) => initialOutline(state.doc),
          apply: (tr, previous) => nextOutline(tr, previous),
        },
      }),
    ];
  },
});
