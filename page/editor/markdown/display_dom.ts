import { DOMParser as ProseMirrorDOMParser, type Fragment, type Node as PMNode, type Schema } from "@tiptap/pm/model";
import { imageNodeTakesSource } from "../extensions/image";
import { fillEmptyLinks } from "./empty_link";

const BLOCK_TAGS = new Set([
  "P", "H1", "H2", "H3", "H4", "H5", "H6", "BLOCKQUOTE", "UL", "OL", "LI", "PRE", "HR", "TABLE", "TR", "TH", "TD", "SECTION",
]);

function readsAsBlock(node: ChildNode): boolean {
  if (node.nodeType !== 1) return false;
  const element = node as Element;
  return BLOCK_TAGS.has(element.tagName) || (element.tagName === "IMG" && imageNodeTakesSource(element.getAttribute("src")));
}

function isBlank(element: Element): boolean {
  return element.children.length === 0 && /^[ \t\n\r\f]*$/.test(element.textContent ?? "");
}

/** A block element found directly inside a paragraph splits it; halves left blank disappear. */
function splitParagraph(paragraph: HTMLParagraphElement): void {
  // Only elements read as blocks; most paragraphs hold none, or only inline ones.
  if (!Array.from(paragraph.children).some(readsAsBlock)) return;
  const parts: Node[] = [];
  let current = paragraph.cloneNode(false) as Element;
  for (const child of Array.from(paragraph.childNodes)) {
    if (readsAsBlock(child)) {
      if (!isBlank(current)) parts.push(current);
      parts.push(child);
      current = paragraph.cloneNode(false) as Element;
    } else {
      current.appendChild(child);
    }
  }
  if (!isBlank(current)) parts.push(current);
  paragraph.replaceWith(...parts);
}

/** The reader ends every code block's text with a line break; the editor's code text does not. */
function dropFinalLineBreak(pre: HTMLPreElement): void {
  let last = pre.lastChild;
  if (last?.nodeName === "CODE") last = last.lastChild;
  if (last?.nodeType === 3 && last.nodeValue!.endsWith("\n")) last.nodeValue = last.nodeValue!.slice(0, -1);
}

/**
 * A list item begins with a paragraph: one that begins with another block gets an empty paragraph
 * ahead of it, or the element rules would lift that block, and the items after it, out of the list.
 * The list stays as tight as it was. Text right after a block in a tight item starts a paragraph,
 * so the white space at its start goes.
 */
function openWithParagraph(item: HTMLLIElement): void {
  let first = item.firstChild;
  while (first && ((first.nodeType === 3 && /^[ \t\n\r\f]*$/.test(first.nodeValue!)) || first.nodeType === 8)) first = first.nextSibling;
  if (first && first.nodeName !== "P" && readsAsBlock(first)) {
    const list = item.parentElement;
    if (list && !list.querySelector(":scope > li > p")) list.setAttribute("data-tight", "true");
    item.insertBefore(item.ownerDocument.createElement("p"), first);
  }
  for (let child = item.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === 3 && child.previousSibling && readsAsBlock(child.previousSibling)) {
      child.nodeValue = child.nodeValue!.replace(/^[ \t\n\r\f]+/, "");
    }
  }
}

/** The steps a display form goes through before the editor's element rules read it. */
export function prepareDisplayDom(root: HTMLElement): void {
  for (const paragraph of Array.from(root.getElementsByTagName("p"))) splitParagraph(paragraph);
  for (const pre of Array.from(root.getElementsByTagName("pre"))) dropFinalLineBreak(pre);
  for (const item of Array.from(root.getElementsByTagName("li"))) openWithParagraph(item);
  fillEmptyLinks(root);
}

const parsers = new WeakMap<Schema, ProseMirrorDOMParser>();

function parserFor(schema: Schema): ProseMirrorDOMParser {
  let parser = parsers.get(schema);
  if (!parser) parsers.set(schema, (parser = ProseMirrorDOMParser.fromSchema(schema)));
  return parser;
}

let inert: Document | null = null;

/** The HTML read into the body of one reused inert document: no scripts run, nothing loads. */
function bodyOf(html: string): HTMLElement {
  inert ??= document.implementation.createHTMLDocument("");
  const body = inert.body;
  body.innerHTML = html;
  prepareDisplayDom(body);
  return body;
}

/** A display form or the editor's own HTML form, read into a document. */
export function parseDisplayHtml(html: string, schema: Schema): PMNode {
  return parserFor(schema).parse(bodyOf(html));
}

/** A piece of a display form read into blocks, and what it leaves open for the pieces after it. */
export interface DisplayPiece {
  blocks: Fragment;
  /**
   * Opening tags of the formatting elements (such as an unclosed `<code>`) the piece leaves open:
   * the HTML parser reopens them at the line break after a block, and every block after that
   * lies inside them. Null when an element of another kind is left open, so that no piece may
   * start after this one.
   */
  carried: string | null;
}

/** Elements the HTML parser reopens after the block that closed them (names as the DOM gives them). */
export const FORMATTING_ELEMENTS: ReadonlySet<string> = new Set(["A", "B", "BIG", "CODE", "EM", "FONT", "I", "NOBR", "S", "SMALL", "STRIKE", "STRONG", "TT", "U"]);
const PROBE_TEXT = "\uE000";

/**
 * The blocks of a piece of a display form, read as they would be inside the whole form. Rules
 * around the piece stand for its neighbours: the one at the end marks where the piece stops (so an
 * empty piece gives no blocks rather than the empty paragraph a document must have), the one at
 * the start, when blocks precede the piece, keeps white space at its start as the whole form would.
 * `carried`, the formatting elements the pieces before left open, are opened ahead of it; a
 * paragraph after it tells which elements are open at its end.
 */
export function parseDisplayBlocks(html: string, schema: Schema, afterBlocks: boolean, carried = ""): DisplayPiece {
  inert ??= document.implementation.createHTMLDocument("");
  const body = inert.body;
  const start = `${carried}${afterBlocks ? "<hr>" : ""}${html}`;
  body.innerHTML = `${start}<hr><p>${PROBE_TEXT}</p>`;
  const after = openAtProbe(body);
  // A piece that swallows what follows it (into raw text, a table, a select) swallows the rule
  // at its end too: it is read again without either.
  const swallowed = after === undefined;
  if (swallowed) body.innerHTML = start;
  prepareDisplayDom(body);
  const doc = parserFor(schema).parse(body);
  let content = doc.content;
  const last = content.lastChild;
  if (!swallowed && last && last.type.name === "horizontalRule") content = content.cut(0, content.size - last.nodeSize);
  if (afterBlocks && content.firstChild?.type.name === "horizontalRule") content = content.cut(content.firstChild.nodeSize);
  return { blocks: content, carried: after ?? null };
}

/**
 * Takes out the probe paragraph at the end of `body` and gives the opening tags of the elements
 * around it, when all are formatting elements, otherwise null; undefined when it is not there.
 */
function openAtProbe(body: HTMLElement): string | null | undefined {
  let opened = "";
  let clean = true;
  for (let node = body.lastChild; node; node = node.lastChild) {
    if (node.nodeType !== 1) break;
    const element = node as Element;
    if (element.nodeName === "P" && element.textContent === PROBE_TEXT) {
      element.remove();
      return clean ? opened : null;
    }
    if (!FORMATTING_ELEMENTS.has(element.nodeName)) clean = false;
    const tag = element.cloneNode(false) as Element;
    opened += tag.outerHTML.slice(0, -`</${tag.localName}>`.length);
  }
  return undefined;
}
