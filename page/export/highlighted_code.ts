// A code block's text as the editor shows it highlighted: the highlighter's tokens as nested
// spans with its class names around the text.
import type { Token } from "../editor/code/highlighter";

/**
 * Fills `code` with `text`, each token a span around its range. Tokens come in text order, an
 * enclosing one before those inside it, and never overlap partly.
 */
export function fillHighlighted(code: HTMLElement, text: string, tokens: readonly Token[]): void {
  const doc = code.ownerDocument;
  const open: { element: HTMLElement; to: number }[] = [{ element: code, to: text.length }];
  let pos = 0;
  const textUpTo = (end: number) => {
    if (end > pos) open[open.length - 1].element.append(doc.createTextNode(text.slice(pos, end)));
    pos = Math.max(pos, end);
  };
  const closeUpTo = (at: number) => {
    while (open.length > 1 && open[open.length - 1].to <= at) {
      textUpTo(open[open.length - 1].to);
      open.pop();
    }
  };
  for (const [from, to, classes] of tokens) {
    closeUpTo(from);
    textUpTo(from);
    const span = doc.createElement("span");
    span.className = classes;
    open[open.length - 1].element.append(span);
    open.push({ element: span, to });
  }
  closeUpTo(text.length);
  textUpTo(text.length);
}
