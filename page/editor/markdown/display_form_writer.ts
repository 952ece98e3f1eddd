// The display form of a block written as text, straight from the schema's DOM outputs (`toDOM`), with
// the same result as building the DOM with ProseMirror's DOMSerializer and reading its innerHTML:
// the same mark nesting, tag and attribute case, attribute order, style rewriting and escaping.
// Building and serialising the DOM costs several times more than writing the text. Whatever the
// text cannot reproduce for sure (a DOM output that is a node itself, a namespace, elements the engine
// writes in a special way) gives null, and the caller serialises that block through the DOM.
import { DOMSerializer, Fragment, type Mark, type Node as PMNode, type Schema } from "@tiptap/pm/model";
import { engineEscaping, normalisedStyle, type HtmlEscaping } from "./html_serialisation";

/** Thrown inside the writer when part of a block cannot be written as text. */
const NOT_AS_TEXT = Symbol("not as text");

/** The text of an element's DOM output around its content hole (close is empty for void elements). */
interface Piece {
  open: string;
  close: string;
  hole: boolean;
  isVoid: boolean;
  /** The hole is the first child of an element that some engines write with an extra line break. */
  holeAtNewlineStart?: boolean;
}

const SIMPLE_TAG = /^[a-zA-Z][a-zA-Z0-9-]*$/;
const SIMPLE_ATTRIBUTE = /^[a-zA-Z_:][a-zA-Z0-9_:.-]*$/;
const VOID = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"]);
/** Raw-text elements, template contents, and legacy void elements engines disagree about. */
const DOM_ONLY = new Set([
  "script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext", "noscript", "template",
  "basefont", "bgsound", "frame", "keygen", "param", "image", "menuitem",
]);

/**
 * Elements whose text starting with a line break was once written with one more; the engines at
 * hand no longer do, but such text is rare enough to leave to the DOM anyway.
 */
const NEWLINE_START = new Set(["pre", "textarea", "listing"]);

type Attributes = Record<string, unknown>;

/** Arrays inside attribute values, which ProseMirror refuses to render as DOM output. */
const suspiciousCache = new WeakMap<object, unknown[] | null>();

function suspiciousArrays(attrs: Attributes): unknown[] | null {
  let found = suspiciousCache.get(attrs);
  if (found !== undefined) return found;
  found = null;
  const scan = (value: unknown) => {
    if (!value || typeof value !== "object") return;
    if (Array.isArray(value)) {
      if (typeof value[0] === "string") (found ??= []).push(value);
      else value.forEach(scan);
    } else {
      for (const key in value) scan((value as Attributes)[key]);
    }
  };
  scan(attrs);
  suspiciousCache.set(attrs, found);
  return found;
}

function attributesText(attrs: Attributes, escaping: HtmlEscaping): string {
  const names: string[] = [];
  const values: string[] = [];
  for (const name in attrs) {
    const value = attrs[name];
    if (value == null) continue;
    if (!SIMPLE_ATTRIBUTE.test(name) || typeof value === "symbol") throw NOT_AS_TEXT;
    let key = name;
    let text: string | null;
    if (name === "style") {
      text = normalisedStyle(String(value));
    } else {
      key = name.toLowerCase();
      text = String(value);
    }
    const at = names.indexOf(key);
    if (text === null) {
      if (at >= 0) throw NOT_AS_TEXT;
    } else if (at >= 0) {
      values[at] = text;
    } else {
      names.push(key);
      values.push(text);
    }
  }
  let written = "";
  for (let i = 0; i < names.length; i++) written += ` ${names[i]}="${escaping.attribute(values[i])}"`;
  return written;
}

function outputPiece(structure: unknown, escaping: HtmlEscaping, suspicious: unknown[] | null): Piece {
  if (!Array.isArray(structure)) throw NOT_AS_TEXT;
  const tagName: unknown = structure[0];
  if (typeof tagName !== "string" || !SIMPLE_TAG.test(tagName)) throw NOT_AS_TEXT;
  if (suspicious?.includes(structure)) throw NOT_AS_TEXT;
  const tag = tagName.toLowerCase();
  if (DOM_ONLY.has(tag)) throw NOT_AS_TEXT;
  let open = `<${tag}`;
  let start = 1;
  const attrs: unknown = structure[1];
  if (attrs && typeof attrs === "object" && (attrs as { nodeType?: unknown }).nodeType == null && !Array.isArray(attrs)) {
    start = 2;
    open += attributesText(attrs as Attributes, escaping);
  }
  open += ">";
  if (VOID.has(tag)) {
    if (structure.length > start) throw NOT_AS_TEXT;
    return { open, close: "", hole: false, isVoid: true };
  }
  const newlineStart = NEWLINE_START.has(tag);
  if (newlineStart && typeof structure[start] === "string" && structure[start].startsWith("\n")) throw NOT_AS_TEXT;
  let close = "";
  let hole = false;
  let holeAtNewlineStart: boolean | undefined;
  for (let i = start; i < structure.length; i++) {
    const child: unknown = structure[i];
    if (child === 0) {
      if (i < structure.length - 1 || i > start) throw NOT_AS_TEXT;
      return { open, close: `</${tag}>`, hole: true, isVoid: false, holeAtNewlineStart: newlineStart };
    }
    let text: string;
    if (typeof child === "string") {
      text = escaping.text(child);
    } else {
      const inner = outputPiece(child, escaping, suspicious);
      if (inner.hole) {
        if (hole) throw NOT_AS_TEXT;
        hole = true;
        holeAtNewlineStart = inner.holeAtNewlineStart;
        open += inner.open;
        close += inner.close;
        continue;
      }
      text = inner.open + inner.close;
    }
    if (hole) close += text;
    else open += text;
  }
  return { open, close: close + `</${tag}>`, hole, isVoid: false, holeAtNewlineStart };
}

type MarkToDOM = (mark: Mark, inline: boolean) => unknown;
type NodeToDOM = (node: PMNode) => unknown;

/** Mark pieces by mark: marks are immutable and shared, and their DOM output depends on nothing else. */
const markPieces = new WeakMap<Mark, { inline?: Piece; block?: Piece }>();
/** The children of a block with more than this many (one long list, say) are each written once and kept. */
export const CHILDREN_KEPT_ABOVE = 64;
const keptChildren = new WeakMap<PMNode, string>();

class BlockWriter {
  html = "";
  private readonly nodes: Record<string, NodeToDOM>;
  private readonly marks: Record<string, MarkToDOM>;

  constructor(
    nodes: Record<string, NodeToDOM>,
    marks: Record<string, MarkToDOM>,
    private readonly escaping: HtmlEscaping,
  ) {
    this.nodes = nodes;
    this.marks = marks;
  }

  /** The same walk as DOMSerializer.serializeFragment: marks shared by neighbours stay open. */
  fragment(fragment: Fragment): void {
    const active: { mark: Mark; close: string }[] = [];
    fragment.forEach((node) => {
      if (active.length || node.marks.length) {
        let keep = 0;
        let rendered = 0;
        while (keep < active.length && rendered < node.marks.length) {
          const next = node.marks[rendered];
          if (!this.marks[next.type.name]) {
            rendered++;
            continue;
          }
          if (!next.eq(active[keep].mark) || next.type.spec.spanning === false) break;
          keep++;
          rendered++;
        }
        while (keep < active.length) this.html += active.pop()!.close;
        while (rendered < node.marks.length) {
          const mark = node.marks[rendered++];
          const piece = this.markPiece(mark, node.isInline);
          if (piece) {
            active.push({ mark, close: piece.close });
            this.html += piece.open;
          }
        }
      }
      this.node(node);
    });
    while (active.length) this.html += active.pop()!.close;
  }

  node(node: PMNode): void {
    if (node.isText) {
      this.html += this.escaping.text(node.text!);
      return;
    }
    const toDOM = this.nodes[node.type.name];
    if (!toDOM) throw NOT_AS_TEXT;
    const piece = outputPiece(toDOM(node), this.escaping, suspiciousArrays(node.attrs));
    this.html += piece.open;
    if (piece.hole) {
      if (node.isLeaf) throw NOT_AS_TEXT;
      if (piece.holeAtNewlineStart && node.firstChild?.isText && node.firstChild.text!.startsWith("\n")) throw NOT_AS_TEXT;
      if (node.childCount > CHILDREN_KEPT_ABOVE && !node.inlineContent && node.children.every((child) => child.marks.length === 0)) {
        node.forEach((child) => (this.html += this.kept(child)));
      } else {
        this.fragment(node.content);
      }
    }
    this.html += piece.close;
  }

  /** A child of a long block, written once for as long as the node lives. */
  private kept(child: PMNode): string {
    let html = keptChildren.get(child);
    if (html === undefined) {
      const writer = new BlockWriter(this.nodes, this.marks, this.escaping);
      writer.node(child);
      html = writer.html;
      keptChildren.set(child, html);
    }
    return html;
  }

  private markPiece(mark: Mark, inline: boolean): Piece | null {
    const toDOM = this.marks[mark.type.name];
    if (!toDOM) return null;
    let cached = markPieces.get(mark);
    if (!cached) markPieces.set(mark, (cached = {}));
    const side = inline ? "inline" : "block";
    let piece = cached[side];
    if (!piece) {
      piece = outputPiece(toDOM(mark, inline), this.escaping, suspiciousArrays(mark.attrs));
      // Content goes at the end of a mark without a hole; a void element would drop it.
      if ((!piece.hole && piece.isVoid) || piece.holeAtNewlineStart) throw NOT_AS_TEXT;
      cached[side] = piece;
    }
    return piece;
  }
}

/**
 * Writes a child of a long block ahead and keeps it, so that writing the block finds it done;
 * one the DOM must serialise is left to the block's writing.
 */
export function writeChildAhead(child: PMNode, schema: Schema): void {
  if (keptChildren.has(child)) return;
  const escaping = engineEscaping();
  if (!escaping) return;
  const serializer = DOMSerializer.fromSchema(schema);
  const writer = new BlockWriter(serializer.nodes as Record<string, NodeToDOM>, serializer.marks as Record<string, MarkToDOM>, escaping);
  try {
    writer.node(child);
    keptChildren.set(child, writer.html);
  } catch {
    // written with its block, which then goes through the DOM
  }
}

/**
 * A block (with its marks) as the HTML the DOM serialiser would give for it alone, or null when
 * only the DOM can tell: the caller then serialises it that way.
 */
export function writeBlockHTML(block: PMNode, schema: Schema): string | null {
  const escaping = engineEscaping();
  if (!escaping) return null;
  const serializer = DOMSerializer.fromSchema(schema);
  const writer = new BlockWriter(serializer.nodes as Record<string, NodeToDOM>, serializer.marks as Record<string, MarkToDOM>, escaping);
  try {
    writer.fragment(Fragment.from(block));
  } catch {
    // Not only NOT_AS_TEXT: a DOM output the DOM serialiser refuses fails there too, with its own error.
    return null;
  }
  return writer.html;
}
