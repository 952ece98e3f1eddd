// A document as still HTML, the way the editor shows it laid out in full: every block, formulas
// typeset, code highlighted, nothing left for later. The editor's own node and mark rules write
// it, so that it holds what the editor would, and nothing the editor leaves out (raw HTML it has
// no rule for stays out here too).
import { DOMSerializer, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";
import { blockLanguage } from "../editor/code/block_language";
import { highlightCode } from "../editor/code/highlighter";
import { renderTex } from "../editor/math/render_tex";
import { fillHighlighted } from "./highlighted_code";

type NodeWriter = (node: ProseMirrorNode) => HTMLElement;

function formulaWriter(doc: Document, tag: "section" | "span", type: string, display: boolean): NodeWriter {
  return (node) => {
    const element = doc.createElement(tag);
    element.setAttribute("data-type", type);
    element.innerHTML = renderTex(node.attrs.latex as string, display);
    return element;
  };
}

function codeWriter(doc: Document): NodeWriter {
  return (node) => {
    const pre = doc.createElement("pre");
    const code = pre.appendChild(doc.createElement("code"));
    const own = node.attrs.language as string | null;
    if (own) code.className = `language-${own}`;
    const text = node.textContent;
    const language = blockLanguage(node);
    if (language && text) fillHighlighted(code, text, highlightCode(language, text).tokens);
    else code.textContent = text;
    return pre;
  };
}

/** The serializer of the editor's schema, with formulas and code written as shown. */
function staticSerializer(schema: Schema, doc: Document): DOMSerializer {
  const base = DOMSerializer.fromSchema(schema);
  const nodes = { ...base.nodes };
  const own: Record<string, NodeWriter> = {
    mathBlock: formulaWriter(doc, "section", "mathBlock", true),
    inlineMath: formulaWriter(doc, "span", "inlineMath", false),
    codeBlock: codeWriter(doc),
  };
  for (const [name, write] of Object.entries(own)) if (nodes[name]) nodes[name] = write;
  return new DOMSerializer(nodes, base.marks);
}

/** The document's blocks as elements of `doc`. */
export function staticDocument(document: ProseMirrorNode, schema: Schema, doc: Document = globalThis.document): DocumentFragment {
  return staticSerializer(schema, doc).serializeFragment(document.content, { document: doc }) as DocumentFragment;
}
