import type { Node as ProseMirrorNode } from "@tiptap/pm/model";

/**
 * A guess at how many lines a block's text takes when `perLine` characters fit a line: each
 * line of code is a line, other text wraps. Textblocks without text take none. For blocks that
 * have not been laid out yet.
 */
export function estimatedLines(block: ProseMirrorNode, perLine: number): number {
  const linesOf = (textblock: ProseMirrorNode) => {
    const text = textblock.textContent;
    if (!text) return 0;
    return textblock.type.spec.code ? lineCount(text) : Math.ceil(text.length / perLine);
  };
  if (block.isTextblock) return linesOf(block);
  let lines = 0;
  block.descendants((node) => {
    if (!node.isTextblock) return true;
    lines += linesOf(node);
    return false;
  });
  return lines;
}

/** Lines of a text: one more than its line breaks, counted without cutting the text apart. */
function lineCount(text: string): number {
  let lines = 1;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) lines++;
  return lines;
}
