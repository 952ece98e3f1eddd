import type { Node as PMNode, Schema } from "@tiptap/pm/model";
import { wholeTextBlocks } from "./doc_builder";

/** How much of a text is read to show the blocks it starts with: a few screens. */
const LEADING_TEXT = 24 * 1024;

/**
 * The blocks a text starts with, as far as its first lines tell: those lines are read as a text
 * of their own, and the last block, which may go on after them, keeps only its children before
 * the last (with none left, it is left out). Null when nothing is left. What the whole text
 * reads as may still differ (a list found loose further on, a definition further on): the
 * caller checks.
 */
export function leadingBlocks(text: string, currentDir: string, schema: Schema, length = LEADING_TEXT): PMNode[] | null {
  const lineEnd = text.indexOf("\n", length);
  if (lineEnd < 0) return null;
  const { blocks } = wholeTextBlocks(text.slice(0, lineEnd + 1), currentDir, schema);
  const last = blocks.pop();
  if (last && !last.inlineContent && last.childCount > 1) {
    try {
      blocks.push(last.type.createChecked(last.attrs, last.children.slice(0, -1), last.marks));
    } catch {
      // a block that cannot stand without its last child is left out
    }
  }
  return blocks.length > 0 ? blocks : null;
}
