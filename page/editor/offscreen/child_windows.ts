// A block with thousands of children (one long list, block quote or table) is laid out whole by
// the engine after every keystroke inside it, however few of its children are on screen. Such a
// container gets a window of shown children: the others stay in the document and in the DOM but
// are taken out of layout by a style rule (`display: none` by child index), and the space of each
// hidden run is kept by a margin on the child after it, so the scrollbar stays true. The DOM is
// left alone: a rule by index needs no change to the children's elements, which the editor would
// undo, and the text, selection, copying and saving see every child.
//
// The state: each long container carries a node decoration with its id (the rules' handle) and
// the child indices shown. The window follows the screen (child_window_keeper.ts) and always
// includes the children next to the selection's ends, so the caret is never in a hidden child.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";
import { changedRange } from "./changed_range";

/** Containers with fewer children are laid out whole. */
export const LONG_CHILDREN = 200;
/** Children shown in a container that has just become long, before the screen is measured. */
const FIRST_SHOWN = 120;
/** Children shown on each side of the one a selection end is in. */
const AROUND_SELECTION = 2;

export const CHILD_WINDOW_ATTRIBUTE = "data-child-window";

/** Child indices shown, first and last included, sorted and apart. */
export type IndexRange = [number, number];

export interface ChildWindow {
  id: number;
  /** The shown children as the window keeper last placed them, before the selection's are added. */
  window: IndexRange[];
}

export interface ChildWindowsState {
  /** One node decoration per long container, carrying its window. */
  windows: DecorationSet;
  /**
   * The windows, and the children next to the selection's ends marked as shown. They are marked
   * in the DOM, not only in the rules, because the view puts the selection into the DOM before
   * the rules are written, and a selection put into a hidden child makes the engine search
   * through every hidden child for a place to show it.
   */
  decorations: DecorationSet;
  nextId: number;
  /** Bumped whenever the rules change: the view writes them again. */
  version: number;
}

/** The meta that places a container's window: its id and the children to show. */
export interface PlaceChildWindow {
  id: number;
  window: IndexRange[];
}

export const childWindowsKey = new PluginKey<ChildWindowsState>("childWindows");

export const EMPTY_CHILD_WINDOWS: ChildWindowsState = { windows: DecorationSet.empty, decorations: DecorationSet.empty, nextId: 1, version: 0 };

/** On the children that are shown because a selection end is in or next to them. */
export const SHOWN_CHILD_ATTRIBUTE = "data-child-shown";

/** Whether a node is a container whose children get a window. */
export function isLongContainer(node: ProseMirrorNode): boolean {
  return node.childCount >= LONG_CHILDREN && !node.inlineContent;
}

/** The window of the long container whose decoration this is. */
export function windowOf(decoration: Decoration): ChildWindow | undefined {
  return (decoration.spec as { childWindow?: ChildWindow }).childWindow;
}

function windowDecoration(from: number, node: ProseMirrorNode, window: ChildWindow): Decoration {
  return Decoration.node(from, from + node.nodeSize, { [CHILD_WINDOW_ATTRIBUTE]: String(window.id) }, { childWindow: window });
}

export function nextChildWindows(tr: Transaction, previous: ChildWindowsState): ChildWindowsState {
  const placed = tr.getMeta(childWindowsKey) as PlaceChildWindow | undefined;
  if (!tr.docChanged && !placed && !tr.selectionSet) return previous;
  let decorations = tr.docChanged ? previous.windows.map(tr.mapping, tr.doc) : previous.windows;
  let { nextId, version } = previous;
  const changed = tr.docChanged ? changedRange(tr) : null;
  const remove: Decoration[] = [];
  const add: Decoration[] = [];
  if (changed) {
    // Containers in the changed stretch: new ones get a window, shrunk ones lose theirs, and a
    // container whose node was replaced gets its window back.
    const [from, to] = changed;
    const known = decorations.find(Math.max(0, from - 1), Math.min(tr.doc.content.size, to + 1));
    const lost = new Map(previous.windows.find().map((d) => [windowOf(d)!.id, windowOf(d)!]));
    for (const decoration of known) lost.delete(windowOf(decoration)!.id);
    visitContainers(tr.doc, from, to, (node, pos) => {
      const existing = known.find((d) => d.from === pos && d.to === pos + node.nodeSize);
      if (existing) {
        if (!isLongContainer(node)) remove.push(existing);
        return;
      }
      if (!isLongContainer(node)) return;
      // the same container, rebuilt by the change (a paste over it, say): the same window
      const old = [...lost.values()][0];
      const window = old ? (lost.delete(old.id), old) : { id: nextId++, window: [[0, FIRST_SHOWN - 1]] as IndexRange[] };
      add.push(windowDecoration(pos, node, window));
    });
    if (remove.length || add.length) version++;
  }
  if (placed) {
    const current = decorations.find(undefined, undefined, (spec) => (spec as { childWindow?: ChildWindow }).childWindow?.id === placed.id)[0];
    if (current) {
      const node = tr.doc.nodeAt(current.from);
      remove.push(current);
      if (node) add.push(windowDecoration(current.from, node, { id: placed.id, window: placed.window }));
      version++;
    }
  }
  if (remove.length) decorations = decorations.remove(remove);
  if (add.length) decorations = decorations.add(tr.doc, add);
  return { windows: decorations, decorations: withSelectionShown(tr, decorations), nextId, version };
}

/** `windows` with the children next to the selection's ends in each long container marked as shown. */
function withSelectionShown(tr: Transaction, windows: DecorationSet): DecorationSet {
  const marks: Decoration[] = [];
  const { doc } = tr;
  const { anchor, head } = tr.selection;
  for (const decoration of windows.find(Math.min(anchor, head), Math.max(anchor, head))) {
    const node = doc.nodeAt(decoration.from);
    if (!node) continue;
    const start = decoration.from + 1;
    const seen = new Set<number>();
    for (const pos of [anchor, head]) {
      if (pos < start || pos > start + node.content.size) continue;
      const { index, offset } = node.childAfter(pos - start);
      let childStart = start + offset;
      for (let k = index - 1; k >= Math.max(0, index - AROUND_SELECTION); k--) childStart -= node.child(k).nodeSize;
      for (let k = Math.max(0, index - AROUND_SELECTION); k <= Math.min(node.childCount - 1, index + AROUND_SELECTION); k++) {
        const size = node.child(k).nodeSize;
        if (!seen.has(k)) marks.push(Decoration.node(childStart, childStart + size, { [SHOWN_CHILD_ATTRIBUTE]: "" }));
        seen.add(k);
        childStart += size;
      }
    }
  }
  return marks.length ? windows.add(doc, marks) : windows;
}

/**
 * Calls `visit` for every node between `from` and `to` (and those around them) that is, or may
 * have been, a long container: nodes with many children, looked for only inside nodes big
 * enough to hold such a one.
 */
function visitContainers(doc: ProseMirrorNode, from: number, to: number, visit: (node: ProseMirrorNode, pos: number) => void): void {
  const walk = (node: ProseMirrorNode, start: number) => {
    node.nodesBetween(Math.max(0, from - start), Math.min(node.content.size, to - start), (child, offset) => {
      if (child.inlineContent || child.isLeaf) return false;
      visit(child, start + offset);
      // a long container can only be inside a node at least twice as long as its children count
      return child.nodeSize >= 2 * LONG_CHILDREN;
    });
  };
  walk(doc, 0);
}

/** The index ranges shown in a container: its window and the children next to the selection's ends. */
export function shownRanges(state: EditorState, from: number, node: ProseMirrorNode, window: IndexRange[]): IndexRange[] {
  const ranges = window.map(([a, b]): IndexRange => [a, b]);
  const start = from + 1;
  for (const pos of [state.selection.anchor, state.selection.head]) {
    if (pos < start || pos > start + node.content.size) continue;
    const index = node.childAfter(pos - start).index;
    ranges.push([index - AROUND_SELECTION, index + AROUND_SELECTION]);
  }
  return joined(ranges, node.childCount);
}

export const isTable = (node: ProseMirrorNode) => node.type.name === "table";

/** Sorted, clamped to `count` children, with overlapping or touching ranges joined. */
export function joined(ranges: IndexRange[], count: number): IndexRange[] {
  const sorted = ranges
    .map(([a, b]): IndexRange => [Math.max(0, a), Math.min(count - 1, b)])
    .filter(([a, b]) => a <= b)
    .sort((x, y) => x[0] - y[0]);
  const result: IndexRange[] = [];
  for (const [a, b] of sorted) {
    const last = result[result.length - 1];
    if (last && a <= last[1] + 1) last[1] = Math.max(last[1], b);
    else result.push([a, b]);
  }
  return result;
}

/** A container's hidden runs: what its shown ranges leave out, as index ranges. */
export function hiddenRuns(shown: IndexRange[], count: number): IndexRange[] {
  const runs: IndexRange[] = [];
  let next = 0;
  for (const [a, b] of shown) {
    if (a > next) runs.push([next, a - 1]);
    next = b + 1;
  }
  if (next < count) runs.push([next, count - 1]);
  return runs;
}

/**
 * The style rules of one container: each hidden run out of layout, and its height kept as a
 * margin on the child after it, above the table, or below the container; the list numbers of
 * the shown children stay as if the hidden ones were there. A table row takes no margin: a run
 * between shown rows is kept as a block at the top of the next row's first cell, and `spacers`
 * hears of each (row index, height), so that measuring can take it out again.
 */
export function containerRules(
  id: number,
  table: boolean,
  shown: IndexRange[],
  count: number,
  runHeight: (run: IndexRange) => number,
  spacers?: Map<number, number>,
): string {
  const container = `[${CHILD_WINDOW_ATTRIBUTE}="${id}"]`;
  const children = table ? `${container} tbody > ` : `${container} > `;
  const rules: string[] = [];
  for (const run of hiddenRuns(shown, count)) {
    const [a, b] = run;
    const height = Math.round(runHeight(run));
    // nth-child counts from 1. The last run is left open, so that children added at the end
    // stay hidden until the window is placed again.
    if (b + 1 >= count) {
      rules.push(`${children}:nth-child(n+${a + 1}):not([${SHOWN_CHILD_ATTRIBUTE}]){display:none!important}`);
      if (height > 0) rules.push(`${container}{padding-bottom:${height}px!important}`);
      continue;
    }
    rules.push(`${children}:nth-child(n+${a + 1}):nth-child(-n+${b + 1}):not([${SHOWN_CHILD_ATTRIBUTE}]){display:none!important}`);
    const after = `${children}:nth-child(${b + 2})`;
    if (!table) rules.push(`${after}{margin-top:${height}px!important;counter-increment:list-item ${b - a + 2}!important}`);
    else if (a === 0) rules.push(`${container} table{margin-top:${height}px!important}`);
    else {
      rules.push(`${after}>:first-child::before{content:"";display:block;height:${height}px}`);
      spacers?.set(b + 1, height);
    }
  }
  return rules.join("\n");
}
