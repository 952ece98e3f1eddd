// In a long document only the top-level blocks near the screen take part in layout. The engine
// lays out all children of the editable root again after each keystroke; with thousands of
// blocks that is most of a keystroke's cost (about 70 ms at 6,000 blocks), and the first layout
// after loading a big file takes seconds. Blocks far off screen are therefore taken out of
// layout (display: none) by a node decoration, and each run of them is stood in for by one
// spacer of their measured or estimated height, so the scrollbar stays true. Scrolling brings
// blocks back before they are seen. The blocks stay in the document and in the DOM: text,
// selection, copying, counting and saving see the whole document.
import { Extension } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, Selection, TextSelection, type EditorState, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet, type EditorView, type NodeView, type NodeViewConstructor } from "@tiptap/pm/view";
import { estimatedLines } from "../estimated_lines";
import { topLevelElements } from "../top_level_dom";

/** Documents with fewer top-level blocks are laid out whole. */
export const MIN_BLOCKS = 300;
/** How far beyond the screen blocks are laid out, in screen heights, above and below. */
const MARGIN_SCREENS = 1;
/** Extra screens laid out when the window moves, so small scrolls move nothing. */
const SLACK_SCREENS = 0.5;
/** Blocks kept laid out on each side of the selection's ends, for the caret's next steps. */
const AROUND_SELECTION = 2;
/** Estimates for blocks never laid out, in px: a line, the space between blocks, a character. */
const LINE_HEIGHT = 26;
const DEFAULT_GAP = 12;
const CHAR_WIDTH = 8;

/** On the editor while blocks are hidden; on each block that is laid out; on the spacers. */
export const WINDOWED_CLASS = "offscreen-windowed";
export const LAID_OUT_CLASS = "laid-out";
/** A block that was never laid out is an empty stand-in of this class, without its content's DOM. */
export const PLACEHOLDER_CLASS = "offscreen-placeholder";
export const SPACER_CLASS = "offscreen-spacer";

interface Window {
  /** Document range of the blocks laid out around the screen. */
  from: number;
  to: number;
}

interface OffscreenState {
  active: boolean;
  window: Window;
  /** Top-level indices of the selection's two ends when the decorations were made. */
  selectionBlocks: [number, number];
  decorations: DecorationSet;
  /** Start positions of the top-level blocks, ascending. */
  starts: number[];
}

export const offscreenKey = new PluginKey<OffscreenState>("offscreenBlocks");

const LAID_OUT = {
  node: (from: number, to: number) => Decoration.node(from, to, { class: LAID_OUT_CLASS }, { laidOut: true }),
  in: (decorations: readonly Decoration[]) => decorations.some((decoration) => decoration.spec.laidOut),
};

const INACTIVE: OffscreenState = {
  active: false,
  window: { from: 0, to: 0 },
  selectionBlocks: [0, 0],
  decorations: DecorationSet.empty,
  starts: [],
};

/** Heights of laid-out blocks, and the space between blocks, as last measured. */
class BlockHeights {
  private heights = new WeakMap<ProseMirrorNode, number>();
  private width = 0;
  gap = DEFAULT_GAP;

  of(block: ProseMirrorNode): number {
    const measured = this.heights.get(block);
    if (measured !== undefined) return measured;
    const perLine = Math.max(20, Math.floor((this.width || 800) / CHAR_WIDTH));
    return Math.max(1, estimatedLines(block, perLine)) * LINE_HEIGHT;
  }

  record(block: ProseMirrorNode, height: number): void {
    this.heights.set(block, height);
  }

  /** Forgets every height when the width, and with it every wrap, changes. */
  setWidth(width: number): void {
    if (width === this.width) return;
    this.width = width;
    this.heights = new WeakMap();
  }
}

const screenHeight = () => (typeof window !== "undefined" && window.innerHeight) || 800;

/** The document range of top-level blocks `first` to `last`, both included and clamped. */
function blockRange(doc: ProseMirrorNode, first: number, last: number): Window {
  first = Math.max(0, first);
  last = Math.min(doc.childCount - 1, last);
  let pos = 0;
  let from = 0;
  for (let index = 0; index <= last; index++) {
    if (index === first) from = pos;
    pos += doc.child(index).nodeSize;
  }
  return { from, to: pos };
}

/** The blocks from `first` on that fill about `screens` screens, by their known or estimated heights. */
function blocksFilling(doc: ProseMirrorNode, first: number, screens: number, heights: BlockHeights): Window {
  let filled = 0;
  let last = first;
  while (last < doc.childCount - 1 && filled < screens * screenHeight()) filled += heights.of(doc.child(last++)) + heights.gap;
  return blockRange(doc, first, last);
}

function selectionBlocks(state: EditorState | Transaction): [number, number] {
  const { $anchor, $head } = state.selection;
  return [$anchor.index(0), $head.index(0)];
}

/** Whether a top-level block is laid out: in the window, or near one of the selection's ends. */
function laidOut(window: Window, around: [number, number], offset: number, block: ProseMirrorNode, index: number): boolean {
  return (offset + block.nodeSize > window.from && offset < window.to) || around.some((at) => Math.abs(index - at) <= AROUND_SELECTION);
}

/**
 * Marks the blocks in the window and near the selection's ends as laid out; every other block is
 * hidden by the style sheet, and each run of hidden ones gets a spacer of their height. (Marking
 * the few laid-out blocks, not the thousands of hidden ones, keeps the decorations cheap: the
 * view looks up a top-level block's decorations in a flat list.)
 */
function buildDecorations(
  doc: ProseMirrorNode,
  window: Window,
  around: [number, number],
  heights: BlockHeights,
  starts: number[],
): DecorationSet {
  const decorations: Decoration[] = [];
  let hiddenHeight = 0;
  let hidden = false;
  const closeRun = (pos: number, side: number) => {
    if (!hidden) return;
    const height = Math.round(hiddenHeight);
    decorations.push(
      Decoration.widget(pos, () => spacerElement(height), { side, key: `spacer-${height}`, ignoreSelection: true }),
    );
    hidden = false;
    hiddenHeight = 0;
  };
  doc.forEach((block, offset, index) => {
    starts.push(offset);
    if (laidOut(window, around, offset, block, index)) {
      closeRun(offset, -1);
      decorations.push(LAID_OUT.node(offset, offset + block.nodeSize));
    } else {
      hidden = true;
      hiddenHeight += heights.of(block) + heights.gap;
    }
  });
  closeRun(doc.content.size, 1);
  return DecorationSet.create(doc, decorations);
}

function spacerElement(height: number): HTMLElement {
  const element = document.createElement("div");
  element.className = SPACER_CLASS;
  element.contentEditable = "false";
  element.style.height = `${height}px`;
  return element;
}

function nextState(tr: Transaction, previous: OffscreenState, heights: BlockHeights): OffscreenState {
  const { doc } = tr;
  if (doc.childCount < MIN_BLOCKS) return previous.active ? layOutAll(doc) : INACTIVE;
  const moved = tr.getMeta(offscreenKey) as Window | undefined;
  const around = selectionBlocks(tr);
  // A caret moving within the blocks it was in changes nothing laid out.
  if (previous.active && !moved && !tr.docChanged && around[0] === previous.selectionBlocks[0] && around[1] === previous.selectionBlocks[1]) {
    return previous;
  }
  let window: Window;
  if (moved) window = moved;
  else if (!previous.active) window = blocksFilling(doc, 0, 1 + MARGIN_SCREENS + SLACK_SCREENS, heights);
  else window = { from: tr.mapping.map(previous.window.from, -1), to: tr.mapping.map(previous.window.to, 1) };
  const starts: number[] = [];
  const decorations = buildDecorations(doc, window, around, heights, starts);
  return { active: true, window, selectionBlocks: around, decorations, starts };
}

/**
 * When a document gets short again, every block is marked laid out once, so that the stand-ins
 * left in it are made again with their content.
 */
function layOutAll(doc: ProseMirrorNode): OffscreenState {
  const decorations: Decoration[] = [];
  doc.forEach((block, offset) => decorations.push(LAID_OUT.node(offset, offset + block.nodeSize)));
  return { ...INACTIVE, decorations: DecorationSet.create(doc, decorations) };
}

/**
 * The document ranges of the blocks that are laid out, or null when every block is: code that
 * works on what is near the screen (highlighting) looks only there.
 */
export function laidOutRanges(state: EditorState): [number, number][] | null {
  const offscreen = offscreenKey.getState(state);
  if (!offscreen?.active) return null;
  const ranges: [number, number][] = [];
  state.doc.forEach((block, offset, index) => {
    if (!laidOut(offscreen.window, offscreen.selectionBlocks, offset, block, index)) return;
    const last = ranges[ranges.length - 1];
    if (last && last[1] === offset) last[1] = offset + block.nodeSize;
    else ranges.push([offset, offset + block.nodeSize]);
  });
  return ranges;
}

/** Whether `pos` starts a top-level block. */
function startsBlock(starts: readonly number[], pos: number): boolean {
  let low = 0;
  let high = starts.length - 1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (starts[middle] === pos) return true;
    if (starts[middle] < pos) low = middle + 1;
    else high = middle - 1;
  }
  return false;
}

/** The stand-in of a top-level block that is not laid out: no DOM for its content at all. */
class Placeholder implements NodeView {
  readonly dom: HTMLElement;

  constructor() {
    this.dom = document.createElement("div");
    this.dom.className = PLACEHOLDER_CLASS;
  }

  /** Stays a stand-in while the block is not laid out, whatever its content becomes. */
  update(_node: ProseMirrorNode, decorations: readonly Decoration[]): boolean {
    return !LAID_OUT.in(decorations);
  }

  ignoreMutation(): boolean {
    return true;
  }
}

/**
 * A block type's view that renders a top-level block outside layout as a placeholder, and
 * otherwise as before: with the type's own view, or else the default rendering, which turns back
 * into a placeholder when the block leaves layout.
 */
function offscreenAware(original: NodeViewConstructor | undefined): NodeViewConstructor {
  return (node, view, getPos, outer, inner) => {
    const offscreen = offscreenKey.getState(view.state);
    const pos = getPos();
    const topLevel = offscreen?.active && pos !== undefined && startsBlock(offscreen.starts, pos);
    if (topLevel && !LAID_OUT.in(outer)) return new Placeholder();
    const own = original?.(node, view, getPos, outer, inner);
    if (own || !topLevel) return own as NodeView; // none: the default rendering
    let shown = node;
    // No dom: the default rendering, with this update.
    return {
      update(next: ProseMirrorNode, decorations: readonly Decoration[]) {
        if (!next.sameMarkup(shown) || !LAID_OUT.in(decorations)) return false;
        shown = next;
        return true;
      },
    } as unknown as NodeView;
  };
}

/**
 * Puts the placeholder-aware views in front of every block type's view. The editor's own views
 * come from its props and plugins; they are read once, here, after the editor is made.
 */
export function installOffscreenViews(view: EditorView): void {
  const effective: Record<string, NodeViewConstructor> = {};
  view.someProp("nodeViews", (views) => {
    for (const name of Object.keys(views)) if (!(name in effective)) effective[name] = views[name];
  });
  const nodeViews: Record<string, NodeViewConstructor> = { ...effective };
  for (const type of Object.values(view.state.schema.nodes)) {
    if (type.isBlock && type.name !== "doc") nodeViews[type.name] = offscreenAware(effective[type.name]);
  }
  view.setProps({ nodeViews });
}

export const OffscreenBlocks = Extension.create({
  name: "offscreenBlocks",

  addKeyboardShortcuts() {
    // The engine's own moves to the document's ends stop at the last block laid out.
    const toEnd = (atEnd: boolean, extend: boolean) => () => {
      const { state, view } = this.editor;
      if (!offscreenKey.getState(state)?.active) return false;
      const target = atEnd ? Selection.atEnd(state.doc) : Selection.atStart(state.doc);
      const selection = extend ? TextSelection.between(state.selection.$anchor, target.$head) : target;
      view.dispatch(state.tr.setSelection(selection).scrollIntoView());
      return true;
    };
    return {
      "Mod-Home": toEnd(false, false),
      "Mod-End": toEnd(true, false),
      "Shift-Mod-Home": toEnd(false, true),
      "Shift-Mod-End": toEnd(true, true),
    };
  },

  addProseMirrorPlugins() {
    const heights = new BlockHeights();
    return [
      new Plugin<OffscreenState>({
        key: offscreenKey,
        state: {
          init: () => INACTIVE,
          apply: (tr, previous) => (tr.docChanged || tr.selectionSet || tr.getMeta(offscreenKey) || !previous.active ? nextState(tr, previous, heights) : previous),
        },
        props: {
          decorations: (state) => offscreenKey.getState(state)!.decorations,
          attributes: (state): Record<string, string> => (offscreenKey.getState(state)!.active ? { class: WINDOWED_CLASS } : {}),
        },
        view: (view) => new WindowKeeper(view, heights),
      }),
    ];
  },
});

/** Moves the window of laid-out blocks along with scrolling, and measures the blocks laid out. */
class WindowKeeper {
  private frame: number | null = null;
  private readonly onScroll = () => this.schedule();
  /** A print shows the whole document: every block is laid out until it is done. */
  private readonly onBeforePrint = () => this.place({ from: 0, to: this.view.state.doc.content.size });
  private readonly onAfterPrint = () => this.follow(true);

  /**
   * A press that focuses the editor puts the page's selection where it lands first. Otherwise
   * the engine, focusing the editor, works from the old selection, which may lie thousands of
   * hidden blocks away: seconds for the first click after scrolling through a big file.
   */
  private readonly onMouseDown = (event: MouseEvent) => {
    const { view } = this;
    if (view.hasFocus() || !offscreenKey.getState(view.state)?.active) return;
    const range = view.dom.ownerDocument.caretRangeFromPoint?.(event.clientX, event.clientY);
    if (range && view.dom.contains(range.startContainer)) view.dom.ownerDocument.getSelection()?.collapse(range.startContainer, range.startOffset);
  };

  constructor(
    private readonly view: EditorView,
    private readonly heights: BlockHeights,
  ) {
    view.dom.addEventListener("mousedown", this.onMouseDown, true);
    window.addEventListener("scroll", this.onScroll, { capture: true, passive: true });
    window.addEventListener("resize", this.onScroll, { passive: true });
    window.addEventListener("beforeprint", this.onBeforePrint);
    window.addEventListener("afterprint", this.onAfterPrint);
    this.schedule();
  }

  update(): void {
    this.schedule();
  }

  destroy(): void {
    this.view.dom.removeEventListener("mousedown", this.onMouseDown, true);
    window.removeEventListener("scroll", this.onScroll, { capture: true });
    window.removeEventListener("resize", this.onScroll);
    window.removeEventListener("beforeprint", this.onBeforePrint);
    window.removeEventListener("afterprint", this.onAfterPrint);
    if (this.frame !== null) cancelAnimationFrame(this.frame);
  }

  private schedule(): void {
    if (this.frame !== null || typeof requestAnimationFrame !== "function") return;
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      this.follow();
    });
  }

  /**
   * Lays out the blocks that the screen and its margins now cover, when a spacer reaches into
   * that area (or `always`, after a print); otherwise does nothing, so that it can run after
   * every change.
   */
  private follow(always = false): void {
    const { view } = this;
    const offscreen = offscreenKey.getState(view.state);
    if (view.isDestroyed || !offscreen?.active || view.composing) return;
    const root = view.dom.getBoundingClientRect();
    if (root.width === 0 && root.height === 0) return; // not displayed
    const screen = screenHeight();
    const wantFrom = -MARGIN_SCREENS * screen;
    const wantTo = (1 + MARGIN_SCREENS) * screen;
    const spacers = Array.from(view.dom.querySelectorAll(`:scope > .${SPACER_CLASS}`));
    const short = spacers.some((spacer) => spacer.getBoundingClientRect().bottom > wantFrom && spacer.getBoundingClientRect().top < wantTo);
    if (!short && !always) return;
    this.heights.setWidth(Math.round(root.width));
    const { doc } = view.state;
    const tops = this.blockTops();
    if (!tops) return;
    const first = this.indexAt(tops, doc, wantFrom);
    const last = this.indexAt(tops, doc, wantTo);
    const slack = Math.ceil(((last - first + 1) * SLACK_SCREENS) / (1 + 2 * MARGIN_SCREENS));
    const window = blockRange(doc, first - slack, last + slack);
    this.place(window);
  }

  private place(window: Window): void {
    const { view } = this;
    const offscreen = offscreenKey.getState(view.state);
    if (view.isDestroyed || !offscreen?.active) return;
    if (window.from === offscreen.window.from && window.to === offscreen.window.to) return;
    view.dispatch(view.state.tr.setMeta(offscreenKey, window).setMeta("addToHistory", false));
  }

  /**
   * The screen position of the top of every top-level block: measured for the blocks laid out
   * (their heights are recorded), counted on from the nearest of them for the rest.
   */
  private blockTops(): number[] | null {
    const { view, heights } = this;
    const { doc } = view.state;
    const elements = topLevelElements(view);
    if (!elements) return null;
    const tops: number[] = new Array(doc.childCount);
    const measured: boolean[] = new Array(doc.childCount).fill(false);
    let gapSum = 0;
    let gapCount = 0;
    let previousBottom: number | null = null;
    elements.forEach((element, index) => {
      if (!element.classList.contains(LAID_OUT_CLASS)) {
        previousBottom = null;
        return;
      }
      const box = element.getBoundingClientRect();
      tops[index] = box.top;
      measured[index] = true;
      heights.record(doc.child(index), box.height);
      if (previousBottom !== null) {
        gapSum += box.top - previousBottom;
        gapCount++;
      }
      previousBottom = box.bottom;
    });
    if (gapCount > 0) heights.gap = Math.max(0, gapSum / gapCount);
    // The hidden ones follow from the laid-out ones before them (or after, at the start).
    const anchor = measured.indexOf(true);
    if (anchor < 0) return null;
    for (let index = anchor - 1; index >= 0; index--) tops[index] = tops[index + 1] - heights.of(doc.child(index)) - heights.gap;
    for (let index = anchor + 1; index < doc.childCount; index++) {
      if (!measured[index]) tops[index] = tops[index - 1] + heights.of(doc.child(index - 1)) + heights.gap;
    }
    return tops;
  }

  /** The block at screen position `y`: the last one whose top is at or above it. */
  private indexAt(tops: number[], doc: ProseMirrorNode, y: number): number {
    let low = 0;
    let high = doc.childCount - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (tops[middle] <= y) low = middle;
      else high = middle - 1;
    }
    return low;
  }
}
