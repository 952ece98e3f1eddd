import { Node, mergeAttributes } from "@tiptap/core";
import type { Node as PMNode } from "@tiptap/pm/model";
import { renderTex } from "./render_tex";
import { forget, whenVisible } from "./when_visible";

const latexAttribute = {
  latex: {
    default: "",
    parseHTML: (element: HTMLElement) => element.textContent ?? "",
    rendered: false,
  },
};

/**
 * A node view showing the typeset formula; a formula has no editing surface of its own. Until it
 * comes near the viewport it shows its source as text, so loading a big document stays cheap.
 */
function formulaView(tag: "section" | "span", type: string, display: boolean) {
  return ({ node }: { node: PMNode }) => {
    const dom = document.createElement(tag);
    dom.setAttribute("data-type", type);
    let shown = node;
    const typeset = (latex: string) => {
      dom.textContent = latex;
      whenVisible(dom, () => (dom.innerHTML = renderTex(latex, display)));
    };
    typeset(node.attrs.latex);
    return {
      dom,
      update(updated: PMNode) {
        if (updated.type !== shown.type) return false;
        if (updated.attrs.latex !== shown.attrs.latex) typeset(updated.attrs.latex);
        shown = updated;
        return true;
      },
      ignoreMutation: () => true,
      destroy: () => forget(dom),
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
