import type { Node as ProseMirrorNode } from "@tiptap/pm/model";

/**
 * Code blocks with more text than this are drawn by a code view of their own (long_code_view.ts)
 * and highlighted there; shorter ones are drawn as the editor draws any block.
 */
export const LONG_CODE_CHARS = 4000;

export function isLongCode(node: ProseMirrorNode): boolean {
  return node.type.spec.code === true && node.content.size > LONG_CODE_CHARS;
}
