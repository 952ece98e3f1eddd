// A document's nodes as HTML text, written from the schema's own DOM output rules: the same
// elements, attributes and mark nesting as ProseMirror's DOM serializer builds, but as one string,
// which the engine parses in one go far faster than it takes the same elements made one by one.
import { DOMSerializer, type DOMOutputSpec, type Fragment, type Mark, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";

/** Writes one node as HTML text; `inner` writes its content. */
export type NodeHtmlWriter = (node: ProseMirrorNode, inner: (content: Fragment) => string) => string;

const VOID_ELEMENTS = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"]);

export function escapeText(text: string): string {
  return text.replace(/[&<>\u00a0]/g, (c) => (c === "&" ? "&amp;" : c === "<" ? "&lt;" : c === ">" ? "&gt;" : "&nbsp;"));
}

export function escapeAttribute(text: string): string {
  return text.replace(/[&"\u00a0]/g, (c) => (c === "&" ? "&amp;" : c === '"' ? "&quot;" : "&nbsp;"));
}

/** An output rule as text around its content hole; `close` is null without a hole. Null when text cannot say it. */
interface OutputHtml {
  open: string;
  close: string | null;
}

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  !!value && typeof value === "object" && !Array.isArray(value) && (value as { nodeType?: unknown }).nodeType == null;

/**
 * An array output rule as text. Null for what only the DOM serializer handles as it should: elements in
 * a namespace, ready-made DOM nodes, and misplaced or repeated holes (which it refuses).
 */
function outputHtml(output: DOMOutputSpec): OutputHtml | null {
  if (typeof output === "string") return { open: escapeText(output), close: null };
  if (!Array.isArray(output) || typeof output[0] !== "string" || output[0].includes(" ")) return null;
  const tag = output[0];
  let open = `<${tag}`;
  let start = 1;
  const attrs = output[1];
  if (isPlainObject(attrs)) {
    start = 2;
    for (const name in attrs) {
      const value = attrs[name];
      if (value == null) continue;
      if (name.includes(" ")) return null;
      open += ` ${name}="${escapeAttribute(String(value))}"`;
    }
  }
  open += ">";
  if (VOID_ELEMENTS.has(tag)) return output.length > start ? null : { open, close: null };
  let inner = "";
  let close: string | null = null;
  for (let i = start; i < output.length; i++) {
    const child = output[i] as DOMOutputSpec | 0;
    if (child === 0) {
      if (i < output.length - 1 || i > start) return null;
      return { open, close: `</${tag}>` };
    }
    const part = outputHtml(child);
    if (!part) return null;
    if (part.close !== null) {
      if (close !== null) return null;
      inner += part.open;
      close = part.close;
    } else if (close !== null) close += part.open;
    else inner += part.open;
  }
  return close === null ? { open: open + inner + `</${tag}>`, close: null } : { open: open + inner, close: `${close}</${tag}>` };
}

/** Whether attributes hold arrays, which must never be taken for output rules: the DOM serializer checks those. */
function holdsArrays(attrs: Record<string, unknown>): boolean {
  for (const name in attrs) {
    const value = attrs[name];
    if (value && typeof value === "object") return true;
  }
  return false;
}

export class HtmlSerializer {
  private readonly dom: DOMSerializer;

  constructor(
    schema: Schema,
    private readonly own: Record<string, NodeHtmlWriter>,
    private readonly page: Document,
  ) {
    this.dom = DOMSerializer.fromSchema(schema);
  }

  /** The fragment's nodes, marks kept open across neighbours that share them, as the DOM serializer does. */
  fragment(content: Fragment): string {
    let out = "";
    const active: { mark: Mark; close: string }[] = [];
    content.forEach((node) => {
      if (active.length || node.marks.length) {
        let keep = 0;
        let rendered = 0;
        while (keep < active.length && rendered < node.marks.length) {
          const next = node.marks[rendered];
          if (!this.dom.marks[next.type.name]) {
            rendered++;
            continue;
          }
          if (!next.eq(active[keep].mark) || next.type.spec.spanning === false) break;
          keep++;
          rendered++;
        }
        while (keep < active.length) out += active.pop()!.close;
        while (rendered < node.marks.length) {
          const mark = node.marks[rendered++];
          const html = this.markHtml(mark, node.isInline);
          if (!html) continue;
          out += html.open;
          active.push({ mark, close: html.close ?? "" });
        }
      }
      out += this.node(node);
    });
    while (active.length) out += active.pop()!.close;
    return out;
  }

  /** One node without its marks. */
  node(node: ProseMirrorNode): string {
    if (node.isText) return escapeText(node.text ?? "");
    const own = this.own[node.type.name];
    if (own) return own(node, (content) => this.fragment(content));
    const toDOM = this.dom.nodes[node.type.name];
    if (!toDOM) return "";
    const output = toDOM(node);
    const html = (holdsArrays(node.attrs) ? null : outputHtml(output)) ?? this.viaDom(output, node.attrs);
    if (html.close === null) return html.open;
    if (node.isLeaf) throw new RangeError("Content hole not allowed in a leaf node's output");
    return html.open + this.fragment(node.content) + html.close;
  }

  private markHtml(mark: Mark, inline: boolean): OutputHtml | null {
    const toDOM = this.dom.marks[mark.type.name];
    if (!toDOM) return null;
    const output = toDOM(mark, inline);
    return (holdsArrays(mark.attrs) ? null : outputHtml(output)) ?? this.viaDom(output, mark.attrs);
  }

  /** An output rule the text cannot say, built by the DOM serializer and read back as text around its hole. */
  private viaDom(output: DOMOutputSpec, attrs: Record<string, unknown>): OutputHtml {
    // (the attributes let it refuse an array of theirs passed as an output rule, as it does for the DOM)
    const render = DOMSerializer.renderSpec as (...args: [Document, DOMOutputSpec, string | null, Record<string, unknown>]) => ReturnType<typeof DOMSerializer.renderSpec>;
    const { dom, contentDOM } = render(this.page, output, null, attrs);
    const holder = this.page.createElement("div");
    holder.append(dom);
    if (!contentDOM) return { open: holder.innerHTML, close: null };
    const hole = "\u0000";
    contentDOM.append(hole);
    const whole = holder.innerHTML;
    const at = whole.indexOf(hole);
    return { open: whole.slice(0, at), close: whole.slice(at + hole.length) };
  }
}
