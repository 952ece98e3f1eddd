// Counts the editor's rendered lines block by block. A top-level block that has not changed
// keeps its count, so after a keystroke only the edited block is measured again. Blocks lie
// below each other, so the sum over blocks equals the number of distinct line tops overall.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { EditorView } from "@tiptap/pm/view";
import { lineTopsUnder } from "./counting";

export class VisualLineCounter {
  private counts = new WeakMap<ProseMirrorNode, number>();
  private width = -1;

  constructor(
    private readonly view: () => EditorView,
    private readonly budgetMs = 12,
    private readonly clock: () => number = () => performance.now(),
  ) {}

  /** Forgets every count, for when lines may wrap differently (fonts loaded, say). */
  reset(): void {
    this.counts = new WeakMap();
  }

  /**
   * The number of rendered lines, at least 1; 1 while the editor is not displayed. Null when
   * measuring took longer than the budget: call again later to go on where it stopped.
   */
  count(): number | null {
    const view = this.view();
    const width = view.dom.getBoundingClientRect().width;
    if (view.dom.getClientRects().length === 0) return 1;
    if (width !== this.width) {
      this.width = width;
      this.reset();
    }
    const started = this.clock();
    const range = view.dom.ownerDocument.createRange();
    let total = 0;
    let finished = true;
    view.state.doc.forEach((block, offset) => {
      if (!finished) return;
      let lines = this.counts.get(block);
      if (lines === undefined) {
        if (this.clock() - started > this.budgetMs) {
          finished = false;
          return;
        }
        const dom = view.nodeDOM(offset);
        lines = dom ? lineTopsUnder(dom, range) : 0;
        this.counts.set(block, lines);
      }
      total += lines;
    });
    range.detach();
    if (!finished) return null;
    return Math.max(total, 1);
  }
}
