// A code block's text as the editor shows it highlighted: the highlighter's tokens as nested
// spans with its class names around the text.
import type { Token } from "../editor/code/highlighter";
import { escapeAttribute, escapeText } from "./schema_html";

/**
 * `text` as HTML, each token a span around its range. Tokens come in text order, an enclosing
 * one before those inside it, and never overlap partly.
 */
export function highlightedHtml(text: string, tokens: readonly Token[]): string {
  const parts: string[] = [];
  const open: number[] = [text.length];
  let pos = 0;
  const textUpTo = (end: number) => {
    if (end > pos) parts.push(escapeText(text.slice(pos, end)));
    pos = Math.max(pos, end);
  };
  const closeUpTo = (at: number) => {
    while (open.length > 1 && open[open.length - 1] <= at) {
      textUpTo(open.pop()!);
      parts.push("</span>");
    }
  };
  for (const [from, to, classes] of tokens) {
    closeUpTo(from);
    textUpTo(from);
    parts.push(`<span class="${escapeAttribute(classes)}">`);
    open.push(to);
  }
  closeUpTo(text.length);
  textUpTo(text.length);
  return parts.join("");
}
