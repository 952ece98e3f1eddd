import type { EditorView } from "@tiptap/pm/view";

interface ViewDescription {
  node?: unknown;
}

/**
 * The element of each top-level block, in document order, or null when the editor's DOM does not
 * match its document (mid-composition, say). Read from the elements' view descriptions, which
 * ProseMirror puts on every element it makes: asking for each block's element by position would
 * cost a walk over the blocks before it, each time.
 */
export function topLevelElements(view: EditorView): HTMLElement[] | null {
  const elements: HTMLElement[] = [];
  // A walk over siblings: copying the children into an array first takes four times as long.
  for (let child = view.dom.firstElementChild; child; child = child.nextElementSibling) {
    const description = (child as unknown as { pmViewDesc?: ViewDescription }).pmViewDesc;
    if (description?.node) elements.push(child as HTMLElement);
  }
  return elements.length === view.state.doc.childCount ? elements : null;
}

/**
 * The element of the top-level block that starts at `start`, or null. A block with content is
 * found from a position inside it, which a long document finds by halves, where the block's own
 * start would be looked up by a walk over every block before it.
 */
export function topLevelElementAt(view: EditorView, start: number): HTMLElement | null {
  const block = view.state.doc.nodeAt(start);
  if (!block) return null;
  let node: Node | null;
  try {
    node = block.nodeSize > 1 ? view.domAtPos(start + 1).node : view.nodeDOM(start);
  } catch {
    return null; // the DOM does not match the document (mid-composition, say)
  }
  while (node && node.parentNode !== view.dom) node = node.parentNode;
  return node?.nodeType === 1 ? (node as HTMLElement) : null;
}
