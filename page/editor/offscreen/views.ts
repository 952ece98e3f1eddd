// The views of top-level blocks in a long document: a block that is not laid out is an empty
// stand-in, without any DOM for its content; a block that is, is drawn by its type's own view or
// the default rendering. A view learns that its block changed state from a poke (see state.ts),
// or, when its block was edited, from the state's list of edited blocks or else by looking up
// its own position.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { Decoration, EditorView, NodeView, NodeViewConstructor } from "@tiptap/pm/view";
import { isLaidOut, offscreenKey, PLACEHOLDER_CLASS, pokedLaidOut } from "./state";

type GetPos = () => number | undefined;

/** Whether `pos` starts a top-level block of the view's document. */
function startsBlock(view: EditorView, pos: number): boolean {
  const { doc } = view.state;
  if (pos < 0 || pos >= doc.content.size) return false;
  const { offset } = doc.childAfter(pos);
  return offset === pos;
}

/**
 * Whether a top-level block whose view is asked to show `node` is now laid out: as poked, or
 * else looked up at the view's position. Keeps `current` when the position does not hold that
 * node (the view is being moved over to another block), rather than drop the view mid-update.
 */
function laidOutNow(view: EditorView, getPos: GetPos, node: ProseMirrorNode, shown: ProseMirrorNode, decorations: readonly Decoration[], current: boolean): boolean {
  const poked = pokedLaidOut(decorations);
  if (poked !== undefined) return poked;
  if (node === shown) return current;
  const offscreen = offscreenKey.getState(view.state);
  if (!offscreen) return current;
  const known = offscreen.edited?.get(node);
  if (known !== undefined) return known;
  const start = topLevelStart(view.state.doc, node);
  if (start === undefined) return current;
  if (start !== AMBIGUOUS) return isLaidOut(offscreen, start, start + node.nodeSize);
  const pos = getPos();
  if (pos === undefined || view.state.doc.nodeAt(pos) !== node) return current;
  return isLaidOut(offscreen, pos, pos + node.nodeSize);
}

/** A node found at two places of the document at top level. */
const AMBIGUOUS = -1;
const topLevelStarts = new WeakMap<ProseMirrorNode, Map<ProseMirrorNode, number>>();

/**
 * Where `node` starts among the top-level blocks of `doc`: undefined when it is none of them.
 * A view's own position is a walk over every block before it: when the views of thousands of
 * blocks ask at once (a long file read whole over its parts), one map per document is cheaper.
 */
function topLevelStart(doc: ProseMirrorNode, node: ProseMirrorNode): number | undefined {
  let starts = topLevelStarts.get(doc);
  if (!starts) {
    const made = new Map<ProseMirrorNode, number>();
    doc.forEach((child, offset) => made.set(child, made.has(child) ? AMBIGUOUS : offset));
    topLevelStarts.set(doc, (starts = made));
  }
  return starts.get(node);
}

const placeholders = new WeakSet<Element>();

/**
 * Whether an element of the editor is a stand-in. Asked of every top-level block at times: a
 * look at its class list would give each of thousands of stand-ins a class-list object to keep.
 */
export function isPlaceholder(element: Element): boolean {
  return placeholders.has(element);
}

/** The stand-in of a top-level block that is not laid out. */
class Placeholder implements NodeView {
  readonly dom: HTMLElement;

  constructor(
    private readonly view: EditorView,
    private readonly getPos: GetPos,
    private shown: ProseMirrorNode,
  ) {
    this.dom = document.createElement("div");
    this.dom.className = PLACEHOLDER_CLASS;
    placeholders.add(this.dom);
  }

  /** Stays a stand-in while the block is not laid out, whatever its content becomes. */
  update(node: ProseMirrorNode, decorations: readonly Decoration[]): boolean {
    if (laidOutNow(this.view, this.getPos, node, this.shown, decorations, false)) return false;
    this.shown = node;
    return true;
  }

  ignoreMutation(): boolean {
    return true;
  }
}

/**
 * A laid-out top-level block's view, `own` or else the default rendering, that gives way (to a
 * stand-in, made by the constructor) when the block leaves layout.
 */
function leavingWhenHidden(own: NodeView | undefined, view: EditorView, getPos: GetPos, node: ProseMirrorNode): NodeView {
  let shown = node;
  const ownUpdate = own?.update?.bind(own);
  const leaving = (own ?? {}) as NodeView;
  leaving.update = (next, decorations, inner) => {
    if (!laidOutNow(view, getPos, next, shown, decorations, true)) return false;
    // What the view does without an update of its own: keep a node of the same markup.
    const kept = ownUpdate ? ownUpdate(next, decorations, inner) : (!own?.dom || !!own.contentDOM || next.isLeaf) && next.sameMarkup(shown);
    if (kept) shown = next;
    return kept;
  };
  return leaving;
}

/**
 * A block type's view that draws a top-level block outside layout as a stand-in, and otherwise
 * as before.
 */
function offscreenAware(original: NodeViewConstructor | undefined): NodeViewConstructor {
  return (node, view, getPos, outer, inner) => {
    const offscreen = offscreenKey.getState(view.state);
    const pos = getPos();
    // Short documents get the wrapper too, for the day they grow long.
    if (pos === undefined || !startsBlock(view, pos)) return original?.(node, view, getPos, outer, inner) as NodeView;
    const laidOut = pokedLaidOut(outer) ?? (!offscreen || isLaidOut(offscreen, pos, pos + node.nodeSize));
    if (!laidOut) return new Placeholder(view, getPos, node);
    // No view of its own: the default rendering, with this update.
    return leavingWhenHidden(original?.(node, view, getPos, outer, inner) as NodeView | undefined, view, getPos, node);
  };
}

const originalViews = new WeakMap<EditorView, Record<string, NodeViewConstructor>>();

/**
 * Puts the stand-in-aware views in front of every block type's view. The editor's own views come
 * from its props and plugins; they are read once, here, after the editor is made.
 */
export function installOffscreenViews(view: EditorView): void {
  const effective: Record<string, NodeViewConstructor> = {};
  view.someProp("nodeViews", (views) => {
    for (const name of Object.keys(views)) if (!(name in effective)) effective[name] = views[name];
  });
  originalViews.set(view, effective);
  setViews(view, effective);
}

/** Draws every block again, each as what its state now asks for. */
export function redrawBlocks(view: EditorView): void {
  const effective = originalViews.get(view);
  if (effective) setViews(view, effective); // new view functions: the view draws everything anew
}

function setViews(view: EditorView, effective: Record<string, NodeViewConstructor>): void {
  const nodeViews: Record<string, NodeViewConstructor> = { ...effective };
  for (const type of Object.values(view.state.schema.nodes)) {
    if (type.isBlock && type.name !== "doc") nodeViews[type.name] = offscreenAware(effective[type.name]);
  }
  view.setProps({ nodeViews });
}
