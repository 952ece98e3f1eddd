// What the block source reveal shows of a block: the label that names its kind and the source
// form that the box holds. Only headings and code blocks are labelled.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";

const FENCE = "```";

/** The text blocks the reveal finds around a position. */
export const TEXT_BLOCKS: ReadonlySet<string> = new Set(["paragraph", "heading", "codeBlock"]);

/** Whether the block gets a label (and so may be revealed). */
export function isLabelled(node: ProseMirrorNode): boolean {
  return node.type.name === "heading" || node.type.name === "codeBlock";
}

function headingLevel(node: ProseMirrorNode): number {
  const level = Number(node.attrs.level);
  return Number.isInteger(level) && level >= 1 && level <= 6 ? level : 1;
}

/** "h1" to "h6" for a heading, three backticks for a code block, "" for any other block. */
export function blockKindLabel(node: ProseMirrorNode): string {
  if (node.type.name === "heading") return `h${headingLevel(node)}`;
  if (node.type.name === "codeBlock") return FENCE;
  return "";
}

/** The block's characters without marks; formulas, hard breaks and other inline nodes add nothing. */
export function plainBlockText(node: ProseMirrorNode): string {
  let text = "";
  node.forEach((child) => {
    if (child.isText) text += child.text;
  });
  return text;
}

/** The Markdown-like source of a labelled block; a plain block gives its plain text. */
export function blockSourceText(node: ProseMirrorNode): string {
  if (node.type.name === "heading") return `${"#".repeat(headingLevel(node))} ${plainBlockText(node)}`;
  if (node.type.name === "codeBlock") {
    const language = typeof node.attrs.language === "string" ? node.attrs.language : "";
    return `${FENCE}${language}\n${node.textContent}\n${FENCE}`;
  }
  return plainBlockText(node);
}
