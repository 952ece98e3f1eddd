import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { TEXT_BLOCKS } from "./block_forms";

export interface BlockRange {
  /** The position just before the block. */
  from: number;
  /** The position just after it. */
  to: number;
  node: ProseMirrorNode;
}

/**
 * The innermost text block (paragraph, heading or code block) holding `pos`, or null. A position
 * outside the document is clamped into it; one between blocks is taken as the start of the
 * content of the block that follows, and one after the last block of its parent (the document's
 * end) as the end of that block's content. Costs a resolve or two, whatever the document's length.
 */
export function textblockRangeAt(doc: ProseMirrorNode, pos: number): BlockRange | null {
  const clamped = Math.max(0, Math.min(Number.isFinite(pos) ? Math.floor(pos) : 0, doc.content.size));
  let $pos = doc.resolve(clamped);
  if (!$pos.parent.isTextblock) {
    const after = $pos.nodeAfter;
    const before = $pos.nodeBefore;
    if (after) $pos = doc.resolve(clamped + 1);
    else if (before) $pos = doc.resolve(clamped - 1);
    else return null;
  }
  const node = $pos.parent;
  if ($pos.depth === 0 || !TEXT_BLOCKS.has(node.type.name)) return null;
  const from = $pos.before();
  return { from, to: from + node.nodeSize, node };
}
