import { DOMSerializer, Fragment, type Mark, type Node as PMNode } from "@tiptap/pm/model";
import type { MarkdownSerializer, MarkdownSerializerState } from "prosemirror-markdown";
import { encodeImagePath, isAbsolutePath, isLocalFileUrl, localPathFromUrl, relativeToDir } from "../paths/image_paths";
import { LOCAL_FILE_SCHEME } from "../paths/local_file_url";
import { editorPathStyle } from "../paths/path_setting";
import { flattened } from "../flat_string";
import { fitEmphasisEdges } from "./emphasis_edges";
import { LinearState, type StateInternals } from "./linear_state";

type NodeWriter = MarkdownSerializer["nodes"][string];
type State = MarkdownSerializerState & { inTableCell: boolean; currentDir: string };

const internals = (state: MarkdownSerializerState) => state as unknown as StateInternals;

/** How many lists of the same kind stand right before this node, empty paragraphs not counted. */
function listsBefore(parent: PMNode, index: number, typeName: string): number {
  let count = 0;
  for (let i = index - 1; i >= 0; i--) {
    const node = parent.child(i);
    if (node.type.name === "paragraph" && node.childCount === 0) continue;
    if (node.type.name !== typeName) break;
    count++;
  }
  return count;
}

/**
 * Whether a block in a tight list item can follow the one before it on the next line, without
 * the blank line that would make the list loose, and still read back as its own block. (A list
 * right after a list of its kind reads apart thanks to its other marker or delimiter.)
 */
function startsOnNextLine(previous: PMNode, next: PMNode): boolean {
  switch (next.type.name) {
    case "codeBlock":
    case "heading":
    case "bulletList":
      return true;
    case "orderedList":
      return (next.attrs.start ?? 1) <= 1;
    case "blockquote":
      return previous.type !== next.type;
    default:
      return false;
  }
}

function flushLine(state: MarkdownSerializerState): void {
  (state as unknown as { flushClose(size: number): void }).flushClose(1);
}

/** Whether only hard breaks, which write nothing at the end of a block, follow this child. */
function endsBlock(parent: PMNode, index: number): boolean {
  for (let i = index + 1; i < parent.childCount; i++) if (parent.child(i).type.name !== "hardBreak") return false;
  return true;
}

/** The path an image source is written with: local files relative to the document folder. */
export function writtenImagePath(src: string, currentDir: string): string {
  let path = src;
  if (src.toLowerCase().startsWith(LOCAL_FILE_SCHEME) || isLocalFileUrl(src)) path = relativeToDir(localPathFromUrl(src), currentDir);
  else if (isAbsolutePath(src)) path = relativeToDir(src, currentDir);
  return encodeImagePath(path);
}

function imageMarkdown(node: PMNode, currentDir: string): string {
  const alt = (node.attrs.alt ?? "").replace(/[\\[\]]/g, "\\$&");
  const title = node.attrs.title ? ` "${String(node.attrs.title).replace(/[\\"]/g, "\\$&")}"` : "";
  return `![${alt}](${writtenImagePath(node.attrs.src ?? "", currentDir)}${title})`;
}

function htmlOf(node: PMNode): string {
  const wrapper = document.createElement("div");
  wrapper.appendChild(DOMSerializer.fromSchema(node.type.schema).serializeNode(node));
  return wrapper.innerHTML;
}

/** A table fits the pipe form when it is a plain grid: one header row, one paragraph or image per cell. */
function isPipeTable(table: PMNode): boolean {
  let fits = true;
  table.forEach((row, _offset, rowIndex) => {
    row.forEach((cell) => {
      const header = cell.type.name === "tableHeader";
      const block = cell.firstChild;
      if (header !== (rowIndex === 0) || cell.attrs.colspan !== 1 || cell.attrs.rowspan !== 1 || cell.childCount !== 1) fits = false;
      else if (block!.type.name !== "paragraph" && block!.type.name !== "image") fits = false;
    });
  });
  return fits;
}

function cellMarkdown(state: State, cell: PMNode): string {
  const block = cell.firstChild!;
  if (block.type.name === "image") return imageMarkdown(block, state.currentDir).replace(/\|/g, "\\|");
  const inner = newState(state.currentDir);
  inner.inTableCell = true;
  inner.renderInline(inNestingOrder(fitEmphasisEdges(block)));
  return inner.output().replace(/\n/g, " ").replace(/\|/g, "\\|").trim();
}

function writeTable(state: State, node: PMNode, parent: PMNode): void {
  if (!isPipeTable(node)) {
    const html = htmlOf(node);
    state.text(parent.type.name === "doc" ? html.replace(/^<table[^>]*>/, "$&\n").replace(/<\/table>$/, "\n</table>") : html, false);
    state.closeBlock(node);
    return;
  }
  const lines: string[] = [];
  node.forEach((row, _offset, rowIndex) => {
    const cells: string[] = [];
    row.forEach((cell) => cells.push(cellMarkdown(state, cell)));
    lines.push(`| ${cells.join(" | ")} |`);
    if (rowIndex === 0) lines.push(`| ${cells.map(() => "---").join(" | ")} |`);
  });
  lines.forEach((line, index) => {
    if (index) state.ensureNewLine();
    state.write(line);
  });
  state.closeBlock(node);
}

/**
 * Marks that run on longer are opened first, so they enclose the shorter ones and every span can
 * close where it ends; a code mark stays innermost.
 */
function inNestingOrder(block: PMNode): PMNode {
  let mixed = false;
  block.forEach((child) => (mixed ||= child.marks.length > 1));
  if (!mixed) return block;
  const children: PMNode[] = [];
  block.forEach((child) => children.push(child));
  let following = new Map<Mark, number>();
  for (let i = children.length - 1; i >= 0; i--) {
    const next = children[i + 1];
    const runs = new Map<Mark, number>();
    for (const mark of children[i].marks) {
      const same = next?.marks.find((other) => other.eq(mark));
      runs.set(mark, same ? following.get(same)! : i);
    }
    following = runs;
    if (children[i].marks.length > 1) {
      const order = [...children[i].marks].sort(
        (a, b) => Number(a.type.name === "code") - Number(b.type.name === "code") || runs.get(b)! - runs.get(a)!,
      );
      children[i] = children[i].mark(order);
    }
  }
  return block.copy(Fragment.fromArray(children));
}

const nodes: Record<string, NodeWriter> = {
  paragraph(state, node) {
    if (node.childCount === 0) return;
    state.renderInline(inNestingOrder(fitEmphasisEdges(node)));
    state.closeBlock(node);
  },
  heading(state, node) {
    state.write(`${"#".repeat(node.attrs.level)} `);
    state.renderInline(inNestingOrder(fitEmphasisEdges(node)), false);
    state.closeBlock(node);
  },
  blockquote(state, node) {
    state.wrapBlock("> ", null, node, () => state.renderContent(node));
  },
  bulletList(state, node, parent, index) {
    const marker = listsBefore(parent, index, "bulletList") % 2 === 1 ? "* " : "- ";
    state.renderList(node, "  ", () => marker);
  },
  orderedList(state, node, parent, index) {
    const start = node.attrs.start || 1;
    const width = String(start + node.childCount - 1).length;
    const mark = listsBefore(parent, index, "orderedList") % 2 === 1 ? ") " : ". ";
    state.renderList(node, " ".repeat(width + 2), (i) => `${String(start + i).padStart(width, " ")}${mark}`);
  },
  listItem(state, node, parent) {
    node.forEach((child, _offset, index) => {
      if (index && parent.attrs.tight && startsOnNextLine(node.child(index - 1), child)) flushLine(state);
      state.render(child, node, index);
    });
  },
  codeBlock(state, node) {
    const text = node.textContent;
    const runs = text.match(/`{3,}/g);
    const fence = runs ? "`".repeat(Math.max(...runs.map((run) => run.length)) + 1) : "```";
    state.write(`${fence}${node.attrs.language ?? ""}\n`);
    state.text(text, false);
    state.ensureNewLine();
    state.write(fence);
    state.closeBlock(node);
  },
  horizontalRule(state, node) {
    state.write("---");
    state.closeBlock(node);
  },
  hardBreak(state, node, parent, index) {
    for (let i = index + 1; i < parent.childCount; i++) {
      if (parent.child(i).type !== node.type) {
        state.write((state as State).inTableCell ? "<br>" : "\\\n");
        return;
      }
    }
  },
  text(state, node, parent, index) {
    let text = node.text!;
    if (endsBlock(parent, index)) text = text.replace(/[ \t\r\n\f]+$/, "").replace(/\u00a0+$/, (spaces) => "&nbsp;".repeat(spaces.length));
    if (internals(state).atBlockStart) text = text.replace(/^[ \t\r\n\f]+/, "").replace(/^\u00a0+/, (spaces) => "&nbsp;".repeat(spaces.length));
    state.text(text, !internals(state).inAutolink);
  },
  image(state, node) {
    state.write(imageMarkdown(node, (state as State).currentDir));
    state.closeBlock(node);
  },
  mathBlock(state, node) {
    state.write("$$\n");
    state.text(node.attrs.latex, false);
    state.ensureNewLine();
    state.write("$$");
    state.closeBlock(node);
  },
  inlineMath(state, node) {
    state.write(`$${node.attrs.latex}$`);
  },
  table(state, node, parent) {
    writeTable(state as State, node, parent);
  },
};

function isPlainUrl(link: Mark, parent: PMNode, index: number): boolean {
  if (link.attrs.title || !/^\w+:/.test(link.attrs.href)) return false;
  const content = parent.child(index);
  if (!content.isText || content.text !== link.attrs.href || content.marks[content.marks.length - 1] !== link) return false;
  return index === parent.childCount - 1 || !link.isInSet(parent.child(index + 1).marks);
}

function backticksFor(node: PMNode, side: number): string {
  let longest = 0;
  if (node.isText) for (const run of node.text!.match(/`+/g) ?? []) longest = Math.max(longest, run.length);
  let result = longest > 0 && side > 0 ? " `" : "`";
  result += "`".repeat(longest);
  if (longest > 0 && side < 0) result += " ";
  return result;
}

const marks: MarkdownSerializer["marks"] = {
  bold: { open: "**", close: "**", mixable: true, expelEnclosingWhitespace: true },
  italic: { open: "*", close: "*", mixable: true, expelEnclosingWhitespace: true },
  strike: { open: "~~", close: "~~", mixable: true, expelEnclosingWhitespace: true },
  underline: { open: "<u>", close: "</u>" },
  link: {
    open(state, mark, parent, index) {
      internals(state).inAutolink = isPlainUrl(mark, parent, index);
      return internals(state).inAutolink ? "<" : "[";
    },
    close(state, mark) {
      const { inAutolink } = internals(state);
      internals(state).inAutolink = undefined;
      if (inAutolink) return ">";
      const href = String(mark.attrs.href).replace(/[()"]/g, "\\$&").replace(/ /g, "%20");
      const title = mark.attrs.title ? ` "${String(mark.attrs.title).replace(/"/g, '\\"')}"` : "";
      return `](${href}${title})`;
    },
  },
  code: {
    open: (_state, _mark, parent, index) => backticksFor(parent.child(index), -1),
    close: (_state, _mark, parent, index) => backticksFor(parent.child(index - 1), 1),
    escape: false,
  },
};

function newState(currentDir: string): LinearState & State {
  const state = new LinearState(nodes, marks, { tightLists: true, hardBreakNodeName: "hardBreak" }) as LinearState & State;
  state.currentDir = currentDir;
  return state;
}

/** One top-level block as Markdown; unchanged blocks come from the cache. */
const written = new WeakMap<PMNode, { key: string; text: string }>();

/** The key strings of the current settings, shared by every block's cache entry rather than built for each. */
let keys = { style: "", currentDir: "", byParity: [] as string[] };

function cacheKey(style: string, currentDir: string, parity: number): string {
  if (keys.style !== style || keys.currentDir !== currentDir || keys.byParity.length === 0) {
    keys = { style, currentDir, byParity: [0, 1].map((p) => flattened(`${style}\u0000${currentDir}\u0000${p}`)) };
  }
  return keys.byParity[parity];
}

export function blockMarkdown(doc: PMNode, index: number, currentDir: string): string {
  const node = doc.child(index);
  const parity = /^(bullet|ordered)List$/.test(node.type.name) ? listsBefore(doc, index, node.type.name) % 2 : 0;
  const key = cacheKey(editorPathStyle(), currentDir, parity);
  const cached = written.get(node);
  if (cached && cached.key === key) return cached.text;
  const state = newState(currentDir);
  state.render(node, doc, index);
  const text = flattened(state.output());
  written.set(node, { key, text });
  return text;
}

/**
 * The document as Markdown, written block by block: one blank line between blocks, two between
 * lists of the same kind, nothing for empty paragraphs, no final line break.
 */
export function docToMarkdown(doc: PMNode, currentDir: string): string {
  return docMarkdownParts(doc, currentDir).join("");
}

/**
 * The pieces that docToMarkdown joins: each block's Markdown and the line breaks between them.
 * A long document is written to its file in pieces, which spares one multi-megabyte string.
 */
export function docMarkdownParts(doc: PMNode, currentDir: string): string[] {
  const parts: string[] = [];
  let previous: PMNode | null = null;
  for (let index = 0; index < doc.childCount; index++) {
    const text = blockMarkdown(doc, index, currentDir);
    if (!text) continue;
    const node = doc.child(index);
    if (previous) parts.push(blockSeparator(previous, node));
    parts.push(text);
    previous = node;
  }
  return parts;
}

/** What stands between two written top-level blocks: two blank lines between lists of one kind. */
export function blockSeparator(previous: PMNode, node: PMNode): string {
  return previous.type === node.type && /^(bullet|ordered)List$/.test(node.type.name) ? "\n\n\n" : "\n\n";
}
