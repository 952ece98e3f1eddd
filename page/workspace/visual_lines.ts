// Counts the editor's rendered lines block by block. A top-level block that has not changed
// keeps its count, so after a keystroke only the edited block is measured again. Blocks lie
// below each other, so the sum over blocks equals the number of distinct line tops overall.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { EditorView } from "@tiptap/pm/view";
import { lineTopsUnder } from "./counting";

/** The class, set on an ancestor of the editor, under which every block is laid out. */
export const MEASURE_ALL_CLASS = "measure-all";

/** Above this many blocks to measure, all blocks are laid out in one go. */
const MANY_BLOCKS = 32;

export class VisualLineCounter {
  private counts = new WeakMap<ProseMirrorNode, number>();
  private width = -1;

  constructor(private readonly view: () => EditorView) {}

  /** Forgets every count, for when lines may wrap differently (fonts loaded, say). */
  reset(): void {
    this.counts = new WeakMap();
  }

  /** The number of rendered lines, at least 1; 1 while the editor is not displayed. */
  count(): number {
    const view = this.view();
    if (view.dom.getClientRects().length === 0) return 1;
    const width = view.dom.getBoundingClientRect().width;
    if (width !== this.width) {
      this.width = width;
      this.reset();
    }
    const unmeasured: { block: ProseMirrorNode; offset: number }[] = [];
    view.state.doc.forEach((block, offset) => {
      if (!this.counts.has(block)) unmeasured.push({ block, offset });
    });
    if (unmeasured.length > 0) this.measure(view, unmeasured);
    let total = 0;
    view.state.doc.forEach((block) => (total += this.counts.get(block) ?? 0));
    return Math.max(total, 1);
  }

  /**
   * Blocks far off screen are not laid out (the style sheet lets the engine skip them), and
   * measuring them one by one would lay out the page once per block. Many blocks are therefore
   * measured under MEASURE_ALL_CLASS, which lays the whole document out once.
   */
  private measure(view: EditorView, blocks: { block: ProseMirrorNode; offset: number }[]): void {
    const layoutRoot = blocks.length > MANY_BLOCKS ? view.dom.parentElement : null;
    layoutRoot?.classList.add(MEASURE_ALL_CLASS);
    const range = view.dom.ownerDocument.createRange();
    try {
      for (const { block, offset } of blocks) {
        const dom = view.nodeDOM(offset);
        this.counts.set(block, dom ? lineTopsUnder(dom, range) : 0);
      }
    } finally {
      range.detach();
      layoutRoot?.classList.remove(MEASURE_ALL_CLASS);
    }
  }
}
