import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet, type EditorView } from "@tiptap/pm/view";
import { common, createLowlight } from "lowlight";

/** The common language set of highlight.js, aliases included. */
export const lowlight = createLowlight(common);

/** Automatic detection reads only this much of a block: detection over big blocks is slow. */
const DETECTION_PREFIX = 2000;
/** Budget of one idle slice, in milliseconds. */
const SLICE_BUDGET = 8;

interface HighlightState {
  decorations: DecorationSet;
  /** Start positions of code blocks whose decorations are missing or stale. */
  pending: number[];
}

interface Highlighted {
  from: number;
  to: number;
  decorations: Decoration[];
}

export const highlightKey = new PluginKey<HighlightState>("codeHighlight");

interface HastNode {
  type: string;
  value?: string;
  properties?: { className?: string[] };
  children?: HastNode[];
}

function collect(nodes: HastNode[], from: number, out: Decoration[]): number {
  let pos = from;
  for (const node of nodes) {
    if (node.type === "text") {
      pos += node.value!.length;
    } else if (node.children) {
      const start = pos;
      pos = collect(node.children, pos, out);
      const classes = node.properties?.className;
      if (classes?.length && pos > start) out.push(Decoration.inline(start, pos, { class: classes.join(" ") }));
    }
  }
  return pos;
}

/** The language a block is shown in: its own when known, otherwise the best guess from its start. */
export function highlightLanguage(language: string | null, text: string): string | null {
  if (language && lowlight.registered(language)) return language;
  const guess = lowlight.highlightAuto(text.slice(0, DETECTION_PREFIX)).data?.language;
  return guess && guess !== "plaintext" ? guess : null;
}

function decorate(block: PMNode, pos: number): Decoration[] {
  const text = block.textContent;
  const language = text ? highlightLanguage(block.attrs.language, text) : null;
  if (!language) return [];
  const out: Decoration[] = [];
  collect(lowlight.highlight(language, text).children as HastNode[], pos + 1, out);
  return out;
}

/** Code blocks touched by the transaction's changes, found without walking the whole document. */
function touchedCodeBlocks(tr: Transaction, typeName: string): number[] {
  const ranges: [number, number][] = [];
  tr.mapping.maps.forEach((map, index) => {
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      const rest = tr.mapping.slice(index + 1);
      ranges.push([rest.map(newStart, -1), rest.map(newEnd, 1)]);
    });
  });
  return ranges.flatMap(([from, to]) => codeBlocksBetween(tr.doc, from - 1, to + 1, typeName));
}

function codeBlocksBetween(doc: PMNode, from: number, to: number, typeName: string): number[] {
  const found: number[] = [];
  doc.nodesBetween(Math.max(0, from), Math.min(doc.content.size, to), (node, pos) => {
    if (node.type.name === typeName) found.push(pos);
    return !node.isTextblock && !node.isAtom;
  });
  return found;
}

function mergePending(pending: number[], added: number[]): number[] {
  if (!added.length) return pending;
  return [...new Set([...pending, ...added])].sort((a, b) => a - b);
}

/**
 * Syntax highlighting as view decorations, kept incremental for big documents: decorations are
 * mapped through edits, only code blocks touched by a change are redone, and the work runs in
 * idle slices, blocks in view first. Blocks without a known language wait until they are seen.
 */
export function highlightPlugin(typeName: string): Plugin<HighlightState> {
  return new Plugin<HighlightState>({
    key: highlightKey,
    state: {
      init: (_config, state) => ({
        decorations: DecorationSet.empty,
        pending: codeBlocksBetween(state.doc, 0, state.doc.content.size, typeName),
      }),
      apply(tr, value) {
        let { decorations, pending } = value;
        if (tr.docChanged) {
          decorations = decorations.map(tr.mapping, tr.doc);
          pending = pending.map((pos) => tr.mapping.mapResult(pos, 1)).filter((r) => !r.deleted).map((r) => r.pos);
          pending = mergePending(pending, touchedCodeBlocks(tr, typeName));
        }
        const done = tr.getMeta(highlightKey) as Highlighted[] | undefined;
        if (done) {
          for (const block of done.filter((entry) => entry.to > entry.from)) {
            decorations = decorations.remove(decorations.find(block.from, block.to)).add(tr.doc, block.decorations);
          }
          const finished = new Set(done.map((block) => block.from));
          pending = pending.filter((pos) => !finished.has(pos));
        }
        return decorations === value.decorations && pending === value.pending ? value : { decorations, pending };
      },
    },
    props: {
      decorations: (state) => highlightKey.getState(state)!.decorations,
    },
    view: (view) => new HighlightScheduler(view, typeName),
  });
}

function visibleRange(view: EditorView): [number, number] | null {
  try {
    const box = view.dom.getBoundingClientRect();
    const top = Math.max(box.top, 0) + 1;
    const bottom = Math.min(box.bottom, window.innerHeight) - 1;
    if (bottom <= top) return null;
    const left = box.left + 1;
    const from = view.posAtCoords({ left, top })?.pos;
    const to = view.posAtCoords({ left, top: bottom })?.pos;
    return from === undefined || to === undefined ? null : [from, to];
  } catch {
    return null;
  }
}

/** Highlights every pending code block at once; for tests and measurements. */
export function flushHighlighting(view: EditorView): void {
  const pending = highlightKey.getState(view.state)?.pending ?? [];
  if (!pending.length) return;
  const done = pending.map((pos) => highlightBlock(view, pos)).filter((block): block is Highlighted => !!block);
  view.dispatch(view.state.tr.setMeta(highlightKey, done).setMeta("addToHistory", false));
}

function highlightBlock(view: EditorView, pos: number): Highlighted | null {
  const block = view.state.doc.nodeAt(pos);
  if (!block || block.type.name !== "codeBlock") return { from: pos, to: pos, decorations: [] };
  return { from: pos, to: pos + block.nodeSize, decorations: decorate(block, pos) };
}

/** Work for when the page is idle; engines without idle callbacks get the next task. */
const whenIdle = (task: () => void): number =>
  typeof requestIdleCallback === "function" ? requestIdleCallback(task, { timeout: 500 }) : window.setTimeout(task, 0);
const cancelIdle = (handle: number): void =>
  typeof cancelIdleCallback === "function" ? cancelIdleCallback(handle) : clearTimeout(handle);

class HighlightScheduler {
  private handle: number | null = null;
  private readonly onScroll = () => this.schedule();

  constructor(
    private readonly view: EditorView,
    private readonly typeName: string,
  ) {
    window.addEventListener("scroll", this.onScroll, { capture: true, passive: true });
    this.schedule();
  }

  update(): void {
    this.schedule();
  }

  destroy(): void {
    window.removeEventListener("scroll", this.onScroll, { capture: true });
    if (this.handle !== null) cancelIdle(this.handle);
  }

  private schedule(): void {
    if (this.handle !== null || !highlightKey.getState(this.view.state)?.pending.length) return;
    this.handle = whenIdle(() => {
      this.handle = null;
      this.runSlice();
    });
  }

  private runSlice(): void {
    if (this.view.isDestroyed) return;
    const { state } = this.view;
    const pending = highlightKey.getState(state)!.pending;
    const visible = visibleRange(this.view);
    const seen = (pos: number) => !visible || (pos <= visible[1] && pos + (state.doc.nodeAt(pos)?.nodeSize ?? 0) >= visible[0]);
    const order = [...pending.filter(seen), ...pending.filter((pos) => !seen(pos))];
    const start = performance.now();
    const done: Highlighted[] = [];
    for (const pos of order) {
      if (done.length && performance.now() - start > SLICE_BUDGET) break;
      const block = state.doc.nodeAt(pos);
      const known = block?.type.name === this.typeName && block.attrs.language && lowlight.registered(block.attrs.language);
      if (block && block.type.name === this.typeName && !known && !seen(pos)) continue;
      const result = highlightBlock(this.view, pos);
      if (result) done.push(result);
    }
    if (done.length) this.view.dispatch(state.tr.setMeta(highlightKey, done).setMeta("addToHistory", false));
  }
}
