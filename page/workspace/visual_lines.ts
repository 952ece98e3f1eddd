// Counts the editor's rendered lines block by block. A top-level block that has not changed
// keeps its count, so after a keystroke only the edited block is measured again. Blocks lie
// below each other, so the sum over blocks equals the number of distinct line tops overall.
//
// Blocks are measured as copies in a hidden box beside the editor, with the editor's classes
// and width. The engine skips the layout of off-screen blocks in the editor itself, and reading
// the geometry of one of those lays the whole document out: about half a second per block in a
// document of a megabyte. The box is laid out on its own.
import { DOMSerializer, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";
import type { EditorView } from "@tiptap/pm/view";
import { estimatedLines } from "../editor/estimated_lines";
import { isPlaceholder } from "../editor/offscreen/views";
import { topLevelElements } from "../editor/top_level_dom";
import { lineTopsUnder } from "./counting";
import { inputPending, sinceLastInput } from "../editor/input_pending";

/** Up to this many blocks are measured when the count is asked for; more wait for idle time. */
const MEASURED_AT_ONCE = 32;
/** Budget of one idle slice of measuring, in milliseconds, and blocks laid out at once in it. */
const SLICE_BUDGET = 8;
const BATCH = 4;
/** Measuring in idle time waits until input has paused this long, in milliseconds. */
const QUIET_AFTER_INPUT = 500;
/** Width of an average character, for estimating lines of blocks not measured yet. */
const ESTIMATED_CHAR_WIDTH = 8;
/**
 * Blocks larger than this (one long list, table or code block) are never laid out to be
 * counted: a copy of a megabyte takes seconds. Their lines are estimated child by child, and an
 * edit estimates again only the child it changed.
 */
const MEASURED_AT_MOST = 64 * 1024;

interface Waiting {
  block: ProseMirrorNode;
  offset: number;
  index: number;
}

/** How far measuring in idle time has come through one document. */
interface Pass {
  doc: ProseMirrorNode;
  elements: HTMLElement[] | null;
  next: number;
  offset: number;
}

export class VisualLineCounter {
  private counts = new WeakMap<ProseMirrorNode, number>();
  private estimates = new WeakMap<ProseMirrorNode, number>();
  private pass: Pass | null = null;
  private width = -1;
  private box: HTMLElement | null = null;
  private idleHandle: number | null = null;
  private readonly settledListeners = new Set<() => void>();

  constructor(private readonly view: () => EditorView) {}

  /** Forgets every count, for when lines may wrap differently (fonts loaded, say). */
  reset(): void {
    this.counts = new WeakMap();
    this.estimates = new WeakMap();
    this.pass = null;
  }

  /** Calls `listener` whenever measuring in idle time has finished, so the exact count can be read. */
  onSettled(listener: () => void): void {
    this.settledListeners.add(listener);
  }

  /**
   * The number of rendered lines, at least 1; 1 while the editor is not displayed. While many
   * blocks wait to be measured (after a load), their lines are estimated from their text and the
   * exact count follows once idle time has measured them.
   */
  count(): number {
    const view = this.view();
    if (view.dom.getClientRects().length === 0) return 1;
    const width = view.dom.getBoundingClientRect().width;
    if (width !== this.width) {
      this.width = width;
      this.reset();
    }
    const waiting = this.waiting(view);
    if (waiting.length > MEASURED_AT_ONCE) this.measureWhenIdle();
    else if (waiting.length > 0) this.measure(view, waiting);
    let total = 0;
    view.state.doc.forEach((block) => (total += this.counts.get(block) ?? this.estimate(block)));
    return Math.max(total, 1);
  }

  private waiting(view: EditorView): Waiting[] {
    const waiting: Waiting[] = [];
    view.state.doc.forEach((block, offset, index) => {
      if (!this.counts.has(block) && block.nodeSize <= MEASURED_AT_MOST) waiting.push({ block, offset, index });
    });
    return waiting;
  }

  private estimate(block: ProseMirrorNode): number {
    if (block.nodeSize > MEASURED_AT_MOST && !block.isTextblock) {
      let sum = 0;
      block.forEach((child) => (sum += this.estimate(child)));
      return sum;
    }
    let lines = this.estimates.get(block);
    if (lines === undefined) {
      lines = estimatedLines(block, Math.max(20, Math.floor(this.width / ESTIMATED_CHAR_WIDTH)));
      this.estimates.set(block, lines);
    }
    return lines;
  }

  /**
   * Measures the blocks without a count in idle slices, going on through the document from where
   * the last slice stopped; a changed document is walked again from its start.
   */
  private measureWhenIdle(): void {
    if (this.idleHandle !== null) return;
    this.idleHandle = whenIdle(() => {
      this.idleHandle = null;
      const view = this.view();
      if (view.isDestroyed || view.dom.getClientRects().length === 0) return;
      const quiet = sinceLastInput();
      if (quiet < QUIET_AFTER_INPUT) {
        this.idleHandle = setTimeout(() => {
          this.idleHandle = null;
          this.measureWhenIdle();
        }, QUIET_AFTER_INPUT - quiet) as unknown as number;
        return;
      }
      const { doc } = view.state;
      if (this.pass?.doc !== doc) this.pass = { doc, elements: topLevelElements(view), next: 0, offset: 0 };
      const pass = this.pass;
      const start = performance.now();
      while (pass.next < doc.childCount && performance.now() - start < SLICE_BUDGET && !inputPending()) {
        const batch: Waiting[] = [];
        for (; pass.next < doc.childCount && batch.length < BATCH; pass.next++) {
          const block = doc.child(pass.next);
          if (!this.counts.has(block) && block.nodeSize <= MEASURED_AT_MOST) batch.push({ block, offset: pass.offset, index: pass.next });
          pass.offset += block.nodeSize;
        }
        if (batch.length > 0) this.measure(view, batch, pass.elements);
      }
      if (pass.next < doc.childCount) return this.measureWhenIdle();
      this.pass = null;
      for (const listener of this.settledListeners) listener();
    });
  }

  /** Measures copies of the blocks, all laid out at once in the box. */
  private measure(view: EditorView, blocks: Waiting[], elements = blocks.length > 4 ? topLevelElements(view) : null): void {
    const box = this.measuringBox(view);
    const range = view.dom.ownerDocument.createRange();
    try {
      const copies = blocks.map(({ block, offset, index }) => {
        const dom = elements ? elements[index] : view.nodeDOM(offset);
        if (!dom || !box) return dom;
        // A block never laid out has no content in the editor: it is rendered from the document.
        const copy = dom instanceof HTMLElement && isPlaceholder(dom) ? serializerOf(view).serializeNode(block) : dom.cloneNode(true);
        if (copy instanceof HTMLElement) copy.style.contentVisibility = "visible";
        box.append(copy);
        return copy;
      });
      blocks.forEach(({ block }, i) => {
        const copy = copies[i];
        this.counts.set(block, copy ? lineTopsUnder(copy, range) : 0);
      });
    } finally {
      range.detach();
      box?.replaceChildren();
    }
  }

  /** The hidden box beside the editor, matching its classes and width; none when the editor is not placed. */
  private measuringBox(view: EditorView): HTMLElement | null {
    const parent = view.dom.parentElement;
    if (!parent) return null;
    if (!this.box || this.box.parentElement !== parent) {
      this.box?.remove();
      this.box = view.dom.ownerDocument.createElement("div");
      this.box.setAttribute("aria-hidden", "true");
      parent.append(this.box);
    }
    this.box.className = view.dom.className;
    const style = this.box.style;
    style.cssText = "position:absolute;left:0;top:0;height:0;min-height:0;overflow:hidden;visibility:hidden;pointer-events:none;contain:strict;";
    style.width = `${this.width}px`;
    return this.box;
  }
}

const serializers = new WeakMap<Schema, DOMSerializer>();

function serializerOf(view: EditorView): DOMSerializer {
  const { schema } = view.state;
  let serializer = serializers.get(schema);
  if (!serializer) serializers.set(schema, (serializer = DOMSerializer.fromSchema(schema)));
  return serializer;
}

/** Work for when the page is idle; engines without idle callbacks get the next task. */
function whenIdle(task: () => void): number {
  return typeof requestIdleCallback === "function" ? requestIdleCallback(task, { timeout: 1000 }) : (setTimeout(task, 0) as unknown as number);
}
