// Moves the windows of long containers (child_windows.ts) along with scrolling, and writes their
// style rules when they change.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { EditorView } from "@tiptap/pm/view";
import type { BlockHeights } from "./block_heights";
import { childWindowsKey, containerRules, hiddenRuns, isTable, joined, shownRanges, windowOf, type IndexRange } from "./child_windows";
import { MARGIN_SCREENS, SLACK_SCREENS } from "./state";
import { caretRevealOf, type CaretReveal } from "./caret_reveal";
import { keepInPlace, readPendingSelection, screenHeight } from "./screen";

interface Container {
  from: number;
  node: ProseMirrorNode;
  id: number;
  window: IndexRange[];
}

/** The element of each child of a container, or null when they do not match its node. */
function childElements(element: HTMLElement, node: ProseMirrorNode): HTMLCollection | null {
  const holder = isTable(node) ? element.querySelector("tbody") : element;
  const children = holder?.children;
  return children && children.length === node.childCount ? children : null;
}

export class ChildWindowKeeper {
  private readonly style: HTMLStyleElement;
  private frame: number | null = null;
  /** What the rules were written for: the state's version and the selection's children outside windows. */
  private written = "";
  /**
   * Per container, its shown children's measured heights over their estimates: a list's items
   * or a table's rows share a look, so their estimates are off by much the same factor.
   */
  private readonly scales = new Map<number, number>();
  /** Per table, the rows that carry the space of a hidden run above their content, and its height. */
  private readonly rowSpacers = new Map<number, Map<number, number>>();
  private readonly reveal: CaretReveal;
  private readonly onScroll = () => this.schedule();

  constructor(
    private readonly view: EditorView,
    private readonly heights: BlockHeights,
  ) {
    this.reveal = caretRevealOf(view);
    this.style = document.createElement("style");
    document.head.appendChild(this.style);
    window.addEventListener("scroll", this.onScroll, { capture: true, passive: true });
    window.addEventListener("resize", this.onScroll, { passive: true });
    this.update();
  }

  update(): void {
    this.writeRules();
    this.reveal.update();
    this.schedule();
  }

  destroy(): void {
    this.style.remove();
    window.removeEventListener("scroll", this.onScroll, { capture: true });
    window.removeEventListener("resize", this.onScroll);
    if (this.frame !== null) cancelAnimationFrame(this.frame);
  }

  private containers(): Container[] {
    const { state } = this.view;
    const windows = childWindowsKey.getState(state);
    if (!windows) return [];
    return windows.windows.find().flatMap((decoration) => {
      const window = windowOf(decoration);
      const node = state.doc.nodeAt(decoration.from);
      return window && node ? [{ from: decoration.from, node, id: window.id, window: window.window }] : [];
    });
  }

  /**
   * Writes the rules of every container again when a window moved, a container came or went, or
   * a selection end went into a child outside its container's window.
   */
  private writeRules(): void {
    const { state } = this.view;
    const windows = childWindowsKey.getState(state);
    if (!windows) return;
    const { from, to } = state.selection;
    const outside = windows.windows
      .find(from, to)
      .map((decoration) => {
        const node = state.doc.nodeAt(decoration.from);
        const window = windowOf(decoration);
        if (!node || !window) return "";
        const shown = JSON.stringify(shownRanges(state, decoration.from, node, window.window));
        return shown === JSON.stringify(joined(window.window, node.childCount)) ? "" : `${window.id}:${shown}`;
      })
      .join();
    const signature = `${windows.version}|${outside}`;
    if (signature === this.written) return;
    this.written = signature;
    this.style.textContent = this.containers()
      .map(({ from, node, id, window }) => {
        const shown = shownRanges(state, from, node, window);
        const spacers = new Map<number, number>();
        this.rowSpacers.set(id, spacers);
        return containerRules(id, isTable(node), shown, node.childCount, ([a, b]) => {
          let height = 0;
          const scale = this.scales.get(id) ?? 1;
          for (let index = a; index <= b; index++) height += this.heights.of(node.child(index), scale);
          return height;
        }, spacers);
      })
      .join("\n");
  }

  private schedule(): void {
    if (this.frame !== null || typeof requestAnimationFrame !== "function") return;
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      this.follow();
    });
  }

  /** Moves the window of every container on screen whose shown children no longer cover the screen and its margins. */
  private follow(): void {
    const { view } = this;
    if (view.isDestroyed || view.composing) return;
    const screen = screenHeight();
    const wantFrom = -MARGIN_SCREENS * screen;
    const wantTo = (1 + MARGIN_SCREENS) * screen;
    for (const container of this.containers()) {
      const element = view.nodeDOM(container.from) as HTMLElement | null;
      if (!element?.isConnected) continue;
      const box = element.getBoundingClientRect();
      if (box.height === 0 || box.bottom < wantFrom || box.top > wantTo) continue;
      // the editor's width, as the top-level keeper gives it: heights are forgotten when it changes
      this.heights.setWidth(Math.round(view.dom.getBoundingClientRect().width));
      const moved = this.placed(container, element, wantFrom, wantTo, screen);
      if (moved) {
        readPendingSelection(view);
        const { window, anchor } = moved;
        view.dispatch(view.state.tr.setMeta(childWindowsKey, { id: container.id, window }).setMeta("addToHistory", false));
        if (anchor) this.reveal.ownScroll(() => keepInPlace(anchor.element, anchor.top));
        if (this.reveal.pending) this.reveal.reveal();
      }
    }
  }

  /**
   * The container's new window when its shown children leave part of the wanted area uncovered,
   * and the child on screen that must stay where it is meanwhile; null when it may stay.
   */
  private placed(container: Container, element: HTMLElement, wantFrom: number, wantTo: number, screen: number) {
    const { node } = container;
    const children = childElements(element, node);
    if (!children) return null;
    // Cheap first: the window's own first and last children still reach past the wanted area.
    const [windowFirst, windowLast] = [container.window[0]?.[0] ?? 0, container.window[container.window.length - 1]?.[1] ?? 0];
    const firstBox = children[windowFirst]?.getBoundingClientRect();
    const lastBox = children[Math.min(windowLast, node.childCount - 1)]?.getBoundingClientRect();
    if (firstBox && lastBox && firstBox.height > 0 && lastBox.height > 0) {
      const topCovered = windowFirst === 0 || firstBox.top <= wantFrom;
      const bottomCovered = windowLast >= node.childCount - 1 || lastBox.bottom >= wantTo;
      if (topCovered && bottomCovered) return null;
    }
    const shown = shownRanges(this.view.state, container.from, node, container.window);
    // Tops of every child: measured where shown, counted on from there where hidden.
    const tops = new Array<number>(node.childCount);
    let anchor: { element: HTMLElement; top: number } | null = null;
    let y = children[0]?.getBoundingClientRect().top ?? 0;
    let run = 0;
    let measured = 0;
    let estimated = 0;
    const scale = this.scales.get(container.id) ?? 1;
    const rowSpacers = isTable(node) ? this.rowSpacers.get(container.id) : undefined;
    const hidden = hiddenRuns(shown, node.childCount);
    const { head } = this.view.state.selection;
    const inside = head > container.from && head < container.from + node.nodeSize - 1;
    const headIndex = inside ? node.childAfter(head - container.from - 1).index : -1;
    if (hidden[0]?.[0] === 0) y = element.getBoundingClientRect().top; // the first run's space is above the first shown child
    for (let index = 0; index < node.childCount; index++) {
      while (run < hidden.length && hidden[run][1] < index) run++;
      const child = node.child(index);
      const isHidden = run < hidden.length && hidden[run][0] <= index;
      if (isHidden) {
        tops[index] = y;
        y += this.heights.of(child, scale);
        continue;
      }
      const childElement = children[index] as HTMLElement;
      const rect = childElement.getBoundingClientRect();
      // a row carrying a hidden run's space above its content: the run ends where the content starts
      const spacer = rowSpacers?.get(index) ?? 0;
      tops[index] = rect.top + spacer;
      y = rect.bottom;
      const height = rect.height - spacer;
      this.heights.record(child, height);
      measured += height;
      estimated += this.heights.estimate(child);
      // the caret's child, when on screen, else the first child on screen stays where it is
      const onScreen = rect.bottom > 0 && rect.top < screen;
      if (onScreen && (!anchor || index === headIndex)) anchor = { element: childElement, top: rect.top };
    }
    if (measured > 0 && estimated > 0) this.scales.set(container.id, measured / estimated);
    const at = (pos: number) => {
      let low = 0;
      let high = node.childCount - 1;
      while (low < high) {
        const middle = (low + high + 1) >> 1;
        if (tops[middle] <= pos) low = middle;
        else high = middle - 1;
      }
      return low;
    };
    const first = at(wantFrom);
    const last = at(wantTo);
    const covered = container.window.some(([a, b]) => a <= first && last <= b);
    if (covered) return null;
    const slack = Math.ceil(((last - first + 1) * SLACK_SCREENS) / (1 + 2 * MARGIN_SCREENS));
    return { window: joined([[first - slack, last + slack]], node.childCount), anchor };
  }
}
