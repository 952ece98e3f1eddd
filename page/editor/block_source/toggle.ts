// Pressing a label: reveal the block's source, or, on the revealed block's own label, put the
// edited source back into the document as a block.
import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode, Schema } from "@tiptap/pm/model";
import { TextSelection } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { parseBlockSource, type ParsedBlock } from "./parse_block_source";
import { blockSourceKey, liveReveal, type Reveal, type RevealMeta } from "./reveal_plugin";
import { focusBox } from "./source_box";
import { textblockRangeAt, type BlockRange } from "./textblock_range";

/** The press on a label at `pos`; false only when no text block is there. */
export function toggleBlockSource(editor: Editor, pos: number): boolean {
  return toggleInView(editor.view, pos);
}

export function toggleInView(view: EditorView, pos: number): boolean {
  const { state } = view;
  const range = textblockRangeAt(state.doc, pos);
  if (!range) return false;
  const reveal = liveReveal(state);
  if (reveal && reveal.pos === range.from) {
    applyReveal(view, reveal, range);
    return true;
  }
  const meta: RevealMeta = { revealAt: range.from };
  view.dispatch(state.tr.setMeta(blockSourceKey, meta).setMeta("addToHistory", false));
  const shown = liveReveal(view.state);
  if (shown) focusBox(shown.box);
  return true;
}

/** Ends any reveal, unapplied; called before every load of a document into the editor. */
export function resetBlockSource(editor: Editor): void {
  const own = blockSourceKey.getState(editor.state);
  if (!own) return;
  const revealed = liveReveal(editor.state) !== null;
  own.epoch.value++;
  // The load that follows draws the editor anew; a reset on its own must draw the box away.
  if (revealed) editor.view.dispatch(editor.state.tr.setMeta("addToHistory", false));
}

function applyReveal(view: EditorView, reveal: Reveal, range: BlockRange): void {
  const { state } = view;
  const parsed = parseBlockSource(reveal.box.text, range.node.type.name === "codeBlock" ? "codeBlock" : "heading");
  const $from = state.doc.resolve(range.from);
  const index = $from.index();
  let node = blockOf(state.schema, parsed);
  if (!$from.parent.canReplaceWith(index, index + 1, node.type)) node = blockOf(state.schema, { kind: "paragraph", text: reveal.box.text });
  const meta: RevealMeta = { revealAt: null };
  const tr = state.tr.replaceWith(range.from, range.to, node).setMeta(blockSourceKey, meta);
  tr.setSelection(TextSelection.create(tr.doc, range.from + 1)).scrollIntoView();
  view.dispatch(tr);
  view.focus();
}

/** The block a box's text was read as, its text plain; a paragraph's line breaks become hard breaks. */
export function blockOf(schema: Schema, parsed: ParsedBlock): ProseMirrorNode {
  const { nodes } = schema;
  if (parsed.kind === "heading") return nodes.heading.create({ level: parsed.level }, parsed.text ? schema.text(parsed.text) : null);
  if (parsed.kind === "codeBlock") return nodes.codeBlock.create({ language: parsed.language || null }, parsed.text ? schema.text(parsed.text) : null);
  const content: ProseMirrorNode[] = [];
  parsed.text.split(/\r?\n/).forEach((line, index) => {
    if (index > 0) content.push(nodes.hardBreak ? nodes.hardBreak.create() : schema.text("\n"));
    if (line) content.push(schema.text(line));
  });
  return nodes.paragraph.create(null, content);
}
