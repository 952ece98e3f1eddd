import { Node, mergeAttributes } from "@tiptap/core";
import type { Node as PMNode } from "@tiptap/pm/model";
import { renderTex } from "./render_tex";

const latexAttribute = {
  latex: {
    default: "",
    parseHTML: (element: HTMLElement) => element.textContent ?? "",
    rendered: false,
  },
};

/** A node view showing the typeset formula; a formula has no editing surface of its own. */
function formulaView(tag: "section" | "span", type: string, display: boolean) {
  return ({ node }: { node: PMNode }) => {
    const dom = document.createElement(tag);
    dom.setAttribute("data-type", type);
    let shown = node;
    dom.innerHTML = renderTex(node.attrs.latex, display);
    return {
      dom,
      update(updated: PMNode) {
        if (updated.type !== shown.type) return false;
        if (updated.attrs.latex !== shown.attrs.latex) dom.innerHTML = renderTex(updated.attrs.latex, display);
        shown = updated;
        return true;
      },
      ignoreMutation: () => true,
    };
  };
}

export const MathBlock = Node.create({
  name: "mathBlock",
  group: "block",
  atom: true,
  selectable: true,
  draggable: true,
  addAttributes: () => latexAttribute,
  parseHTML: () => [{ tag: "section" }],
  renderHTML: ({ node, HTMLAttributes }) => [
    "section",
    mergeAttributes(HTMLAttributes, { "data-type": "mathBlock" }),
    node.attrs.latex,
  ],
  addNodeView: () => formulaView("section", "mathBlock", true),
});

export const InlineMath = Node.create({
  name: "inlineMath",
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,
  addAttributes: () => latexAttribute,
  parseHTML: () => [{ tag: "eq" }],
  renderHTML: ({ node, HTMLAttributes }) => ["eq", mergeAttributes(HTMLAttributes, { "data-type": "inlineMath" }), node.attrs.latex],
  addNodeView: () => formulaView("span", "inlineMath", false),
});
