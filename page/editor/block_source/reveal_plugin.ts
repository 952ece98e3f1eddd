// The block source reveal's plugin. Its state is the revealed block, if any, and the decorations:
// the label of the caret's heading or code block, the box of the revealed block and the class
// that hides that block. They are made from the selection and from the revealed block mapped
// through each change: a few resolves per transaction, whatever the document's length.
//
// The box keeps its element, and so the text typed into it, across every change of editor
// state that leaves the revealed block as it was; it shows the block's new source only when the
// block itself changed.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet, type EditorView } from "@tiptap/pm/view";
import { blockKindLabel, blockSourceText, isLabelled, TEXT_BLOCKS } from "./block_forms";
import { boxElement, HIDDEN_CLASS, HOLDER_CLASS, LABEL_CLASS, LABEL_TITLE, labelElement, type SourceBox } from "./source_box";
import { textblockRangeAt } from "./textblock_range";

/** Counts `resetBlockSource` calls: a reveal made before the latest one is over. Shared by every state of one editor. */
export interface RevealEpoch {
  value: number;
}

export interface Reveal {
  /** The revealed block's start position (`revealedPos`). */
  pos: number;
  node: ProseMirrorNode;
  /** The block's source when the box was filled. */
  source: string;
  box: SourceBox;
  /** Names the box's widget, so that its element is kept while the box stays. */
  id: number;
  epoch: number;
}

/** The caret's labelled block: its start and its label. */
interface CaretLabel {
  from: number;
  text: string;
}

export interface BlockSourceState {
  epoch: RevealEpoch;
  reveal: Reveal | null;
  label: CaretLabel | null;
  decorations: DecorationSet;
  /** The decorations without the box: what a state shows whose reveal is over. */
  labelOnly: DecorationSet;
}

/** Ends the reveal (null) or reveals the text block starting at a position. */
export interface RevealMeta {
  revealAt: number | null;
}

export const blockSourceKey = new PluginKey<BlockSourceState>("blockSource");

let boxes = 0;

function newReveal(pos: number, node: ProseMirrorNode, epoch: number): Reveal {
  const source = blockSourceText(node);
  return { pos, node, source, box: { text: source, applyLabel: null, editable: null }, id: ++boxes, epoch };
}

function revealAt(doc: ProseMirrorNode, pos: number, epoch: number): Reveal | null {
  const node = pos >= 0 && pos < doc.content.size ? doc.nodeAt(pos) : null;
  return node && TEXT_BLOCKS.has(node.type.name) ? newReveal(pos, node, epoch) : null;
}

/** The reveal after a change: on its block where that moved to, with a fresh box only when the block's source changed. */
function mappedReveal(reveal: Reveal, tr: Transaction): Reveal | null {
  const mapped = tr.mapping.mapResult(reveal.pos, 1);
  if (mapped.deleted) return null;
  const node = tr.doc.nodeAt(mapped.pos);
  if (!node || !TEXT_BLOCKS.has(node.type.name)) return null;
  if (node === reveal.node) return mapped.pos === reveal.pos ? reveal : { ...reveal, pos: mapped.pos };
  if (blockSourceText(node) === reveal.source && node.type === reveal.node.type) return { ...reveal, pos: mapped.pos, node };
  return newReveal(mapped.pos, node, reveal.epoch);
}

/** The reveal of a state, unless a reset has ended it since. */
export function liveReveal(state: EditorState): Reveal | null {
  const own = blockSourceKey.getState(state);
  return own?.reveal && own.reveal.epoch === own.epoch.value ? own.reveal : null;
}

/** The top-level block around `pos` (a block start or a place inside one), for the holder class. */
function topLevelRange(doc: ProseMirrorNode, pos: number): [number, number] | null {
  const $pos = doc.resolve(pos);
  if ($pos.depth > 0) return [$pos.before(1), $pos.after(1)];
  const node = $pos.nodeAfter;
  return node ? [pos, pos + node.nodeSize] : null;
}

function holder(doc: ProseMirrorNode, pos: number): Decoration[] {
  const range = topLevelRange(doc, pos);
  return range ? [Decoration.node(range[0], range[1], { class: HOLDER_CLASS })] : [];
}

function labelWidget(pos: number, text: string): Decoration {
  return Decoration.widget(pos, (view) => labelElement(view.dom.ownerDocument, text, pos, LABEL_TITLE), {
    side: -1000,
    key: `block-label ${pos} ${text}`,
    ignoreSelection: true,
  });
}

function boxWidget(reveal: Reveal): Decoration {
  const { box, pos } = reveal;
  const labelText = blockKindLabel(reveal.node) || "p";
  return Decoration.widget(pos, (view) => boxElement(view.dom.ownerDocument, box, labelText, pos), {
    side: -1,
    key: `block-source-box ${reveal.id}`,
    ignoreSelection: true,
    // The editor takes no key, input or press inside the box, but for presses on its apply label.
    stopEvent: (event: Event) => !(box.applyLabel && event.target instanceof Node && box.applyLabel.contains(event.target)),
  });
}

function caretLabel(doc: ProseMirrorNode, selectionFrom: number, reveal: Reveal | null): CaretLabel | null {
  const caret = textblockRangeAt(doc, selectionFrom);
  return caret && isLabelled(caret.node) && caret.from !== reveal?.pos ? { from: caret.from, text: blockKindLabel(caret.node) } : null;
}

function build(epoch: RevealEpoch, doc: ProseMirrorNode, label: CaretLabel | null, reveal: Reveal | null): BlockSourceState {
  const labels = label ? [labelWidget(label.from + 1, label.text), ...holder(doc, label.from)] : [];
  // A copy: making a set empties the array given of the decorations it puts in child sets.
  const labelOnly = labels.length ? DecorationSet.create(doc, [...labels]) : DecorationSet.empty;
  if (!reveal) return { epoch, reveal, label, decorations: labelOnly, labelOnly };
  const shown = [
    ...labels,
    boxWidget(reveal),
    Decoration.node(reveal.pos, reveal.pos + reveal.node.nodeSize, { class: HIDDEN_CLASS }),
    ...holder(doc, reveal.pos),
  ];
  return { epoch, reveal, label, decorations: DecorationSet.create(doc, shown), labelOnly };
}

/**
 * The state after a change that leaves the same label on a block that did not move and the same
 * box: the decorations are mapped, since making a set goes over every top-level block.
 */
function mapped(previous: BlockSourceState, tr: Transaction, label: CaretLabel | null, reveal: Reveal | null): BlockSourceState | null {
  if (reveal?.id !== previous.reveal?.id || reveal?.node !== previous.reveal?.node) return null;
  const before = previous.label;
  if (before !== label && !(before && label && before.text === label.text && before.from === label.from && tr.mapping.map(before.from, 1) === label.from)) return null;
  return {
    ...previous,
    reveal,
    label,
    decorations: previous.decorations.map(tr.mapping, tr.doc),
    labelOnly: previous.labelOnly.map(tr.mapping, tr.doc),
  };
}

/** Presses on a label: its data-pos, read as a number, goes to `toggle`. */
function onMouseDown(view: EditorView, event: MouseEvent, toggle: (view: EditorView, pos: number) => void): boolean {
  const target = event.target;
  const label = target instanceof Element ? target.closest(`.${LABEL_CLASS}`) : null;
  if (!label || !view.dom.contains(label)) return false;
  event.preventDefault();
  const raw = label.getAttribute("data-pos") ?? "";
  const pos = raw.trim() === "" ? NaN : Number(raw);
  if (Number.isFinite(pos)) toggle(view, pos);
  return true;
}

export function blockSourcePlugin(toggle: (view: EditorView, pos: number) => void): Plugin<BlockSourceState> {
  const epoch: RevealEpoch = { value: 0 };
  return new Plugin<BlockSourceState>({
    key: blockSourceKey,
    state: {
      init: (_config, state) => build(epoch, state.doc, caretLabel(state.doc, state.selection.from, null), null),
      apply(tr, previous) {
        const meta = tr.getMeta(blockSourceKey) as RevealMeta | undefined;
        let reveal = previous.reveal && previous.reveal.epoch === epoch.value ? previous.reveal : null;
        if (meta) reveal = meta.revealAt === null ? null : revealAt(tr.doc, meta.revealAt, epoch.value);
        else if (reveal && tr.docChanged) reveal = mappedReveal(reveal, tr);
        if (!meta && !tr.docChanged && !tr.selectionSet && reveal === previous.reveal) return previous;
        const label = caretLabel(tr.doc, tr.selection.from, reveal);
        return (tr.docChanged && mapped(previous, tr, label, reveal)) || build(epoch, tr.doc, label, reveal);
      },
    },
    props: {
      decorations(state) {
        const own = blockSourceKey.getState(state)!;
        return own.reveal && own.reveal.epoch !== own.epoch.value ? own.labelOnly : own.decorations;
      },
      handleDOMEvents: {
        mousedown: (view, event) => onMouseDown(view, event, toggle),
      },
    },
    view: () => ({
      // The apply label names the revealed block's start, which edits above it move.
      update(view) {
        const reveal = liveReveal(view.state);
        const label = reveal?.box.applyLabel;
        if (label && label.dataset.pos !== String(reveal.pos)) label.dataset.pos = String(reveal.pos);
      },
    }),
  });
}
