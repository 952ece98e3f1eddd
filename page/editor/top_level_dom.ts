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
