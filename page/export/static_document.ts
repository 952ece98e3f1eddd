// A document as still HTML, the way the editor shows it laid out in full: every block, formulas
// typeset, code highlighted, nothing left for later. The editor's own node and mark rules write
// it, so that it holds what the editor would, and nothing the editor leaves out (raw HTML it has
// no rule for stays out here too).
import type { Node as ProseMirrorNode, Schema } from "@tiptap/pm/model";
import { blockLanguage } from "../editor/code/block_language";
import { highlightCode } from "../editor/code/highlighter";
import { renderTex } from "../editor/math/render_tex";
import { highlightedHtml } from "./highlighted_code";
import { escapeAttribute, HtmlSerializer, type NodeHtmlWriter } from "./schema_html";

function formulaWriter(tag: "section" | "span", type: string, display: boolean): NodeHtmlWriter {
  return (node) => `<${tag} data-type="${type}">${renderTex(node.attrs.latex as string, display)}</${tag}>`;
}

const writeCode: NodeHtmlWriter = (node) => {
  const own = node.attrs.language as string | null;
  const open = own ? `<pre><code class="language-${escapeAttribute(own)}">` : "<pre><code>";
  const text = node.textContent;
  const language = text ? blockLanguage(node) : null;
  return `${open}${highlightedHtml(text, language ? highlightCode(language, text).tokens : [])}</code></pre>`;
};

const serializers = new WeakMap<Schema, HtmlSerializer>();

function serializerOf(schema: Schema): HtmlSerializer {
  let serializer = serializers.get(schema);
  if (!serializer) {
    const own: Record<string, NodeHtmlWriter> = {
      mathBlock: formulaWriter("section", "mathBlock", true),
      inlineMath: formulaWriter("span", "inlineMath", false),
      codeBlock: writeCode,
    };
    serializer = new HtmlSerializer(schema, own, globalThis.document);
    serializers.set(schema, serializer);
  }
  return serializer;
}

/**
 * Each top-level block's HTML, by the block: a document is made of the same block objects until
 * they are edited, so a second print writes again only the blocks changed since the first.
 */
const blockHtml = new WeakMap<ProseMirrorNode, string>();

function topLevelHtml(block: ProseMirrorNode, serializer: HtmlSerializer): string {
  let html = blockHtml.get(block);
  if (html === undefined) {
    html = block.marks.length ? serializer.fragment(block.type.schema.topNodeType.create(null, block).content) : serializer.node(block);
    blockHtml.set(block, html);
  }
  return html;
}

/** The document's blocks as HTML text. */
export function staticDocumentHtml(document: ProseMirrorNode, schema: Schema): string {
  const serializer = serializerOf(schema);
  const parts: string[] = [];
  document.forEach((block) => parts.push(topLevelHtml(block, serializer)));
  return parts.join("");
}
