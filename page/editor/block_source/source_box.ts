// The page elements of the block source reveal: the label of the caret's block, and the box that
// stands in for a revealed block. A label's text is drawn by the stylesheet from its data-label
// attribute, so that the document's text as the page reads it (copying, its text content) never
// holds a label.

export const LABEL_CLASS = "block-type-label";
export const WRAP_CLASS = "block-source-wrap";
export const BOX_CLASS = "block-source";
export const HIDDEN_CLASS = "block-source-hidden";
/** On the top-level block that holds a label or a box: it lets them stand out into the margin. */
export const HOLDER_CLASS = "block-source-holder";

export const LABEL_TITLE = "点击切换源码显示";
export const APPLY_TITLE = "点击应用源码并恢复";

/** A revealed block's box: its text as last edited (`pendingSource`) and its elements once drawn. */
export interface SourceBox {
  text: string;
  applyLabel: HTMLElement | null;
  editable: HTMLElement | null;
}

export function labelElement(document: Document, text: string, pos: number, title: string): HTMLElement {
  const label = document.createElement("span");
  label.className = LABEL_CLASS;
  label.dataset.label = text;
  label.dataset.pos = String(pos);
  label.title = title;
  return label;
}

/** The box's text: line breaks as the engine shows them (a typed Enter may be a <br>). */
export function boxText(element: HTMLElement): string {
  const text = typeof element.innerText === "string" ? element.innerText : (element.textContent ?? "");
  return text;
}

/** The wrapper with the apply label and the editable box, filled with the box's text. */
export function boxElement(document: Document, box: SourceBox, labelText: string, pos: number): HTMLElement {
  const wrap = document.createElement("div");
  wrap.className = WRAP_CLASS;
  const apply = labelElement(document, labelText, pos, APPLY_TITLE);
  const editable = document.createElement("pre");
  editable.className = BOX_CLASS;
  editable.setAttribute("contenteditable", "plaintext-only");
  editable.setAttribute("spellcheck", "false");
  editable.textContent = box.text;
  editable.addEventListener("input", () => (box.text = boxText(editable)));
  // A press beside the box's text must not reach the editor's text around it.
  wrap.addEventListener("mousedown", (event) => {
    const target = event.target as Node | null;
    if (target && !apply.contains(target) && !editable.contains(target)) event.preventDefault();
  });
  wrap.append(apply, editable);
  box.applyLabel = apply;
  box.editable = editable;
  return wrap;
}

/** Gives the box the keyboard, the caret after its text. */
export function focusBox(box: SourceBox): void {
  const element = box.editable;
  if (!element?.isConnected) return;
  element.focus();
  const selection = element.ownerDocument.getSelection();
  if (!selection) return;
  selection.selectAllChildren(element);
  selection.collapseToEnd();
}
