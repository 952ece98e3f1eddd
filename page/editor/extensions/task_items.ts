import { Plugin } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { CHECKED_ATTRIBUTE } from "../markdown/task_items";

/**
 * The `checked` attribute of list items: null for an ordinary item, true or false for a task
 * item, carried in the HTML form as `data-checked`. The check box is drawn by the stylesheet in
 * front of the item, so an item needs no node view of its own.
 */
export const checkedAttribute = {
  default: null,
  keepOnSplit: false,
  parseHTML: (element: HTMLElement) => {
    const value = element.getAttribute(CHECKED_ATTRIBUTE);
    return value === null ? null : value === "true";
  },
  renderHTML: (attributes: { checked?: boolean | null }) =>
    attributes.checked == null ? {} : { [CHECKED_ATTRIBUTE]: attributes.checked ? "true" : "false" },
};

/**
 * The task item whose check box (drawn left of its content) a pointer event hit, as a position.
 * The engine gives such a press to the item or, outside the item's box, to its list.
 */
function checkBoxAt(view: EditorView, event: MouseEvent): number | null {
  const target = event.target;
  if (!(target instanceof HTMLElement)) return null;
  let item: Element | undefined = target;
  if (target.tagName === "UL" || target.tagName === "OL") {
    item = Array.from(target.children).find((child) => {
      const box = child.getBoundingClientRect();
      return event.clientY >= box.top && event.clientY < box.bottom;
    });
  }
  if (!item || item.tagName !== "LI" || !item.hasAttribute(CHECKED_ATTRIBUTE)) return null;
  if (event.clientX >= item.getBoundingClientRect().left) return null;
  const inside = view.posAtDOM(item, 0);
  const $inside = view.state.doc.resolve(inside);
  for (let depth = $inside.depth; depth > 0; depth--) {
    const node = $inside.node(depth);
    if (node.type.name === "listItem") return node.attrs.checked == null ? null : $inside.before(depth);
  }
  return null;
}

/** A click on a task item's check box checks or unchecks it; the caret stays where it was. */
export function taskItemToggle(): Plugin {
  return new Plugin({
    props: {
      handleDOMEvents: {
        mousedown(view, event) {
          const pos = checkBoxAt(view, event);
          if (pos === null) return false;
          event.preventDefault();
          const item = view.state.doc.nodeAt(pos)!;
          view.dispatch(view.state.tr.setNodeMarkup(pos, undefined, { ...item.attrs, checked: !item.attrs.checked }));
          return true;
        },
      },
    },
  });
}
