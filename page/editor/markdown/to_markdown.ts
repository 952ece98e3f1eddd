import { DOMSerializer, Fragment, type Mark, type Node as PMNode } from "@tiptap/pm/model";
import type { MarkdownSerializer, MarkdownSerializerState } from "prosemirror-markdown";
import { encodeImagePath, isAbsolutePath, isLocalFileUrl, localPathFromUrl, relativeToDir } from "../paths/image_paths";
import { LOCAL_FILE_SCHEME } from "../paths/local_file_url";
import { editorPathStyle } from "../paths/path_setting";
import { flattened } from "../flat_string";
import { fitEmphasisEdges } from "./emphasis_edges";
import { EMPTY_LINK_TEXT } from "./empty_link";
import { escapeEntityStarts, LinearState, type StateInternals } from "./linear_state";
import { fileReader } from "./readers";
import { taskMarker } from "./task_items";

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
  // These end on a line of their own: whatever follows cannot continue them.
  if (/^(heading|codeBlock|horizontalRule|mathBlock)$/.test(previous.type.name)) return true;
  switch (next.type.name) {
    case "codeBlock":
    case "heading":
    case "bulletList":
      return true;
    case "orderedList":
      return (next.attrs.start ?? 1) === 1;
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
  // The reader pads or cuts every row to the header's number of cells.
  const columns = table.firstChild!.childCount;
  let fits = columns > 0;
  table.forEach((row, _offset, rowIndex) => {
    if (row.childCount !== columns) fits = false;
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
    // On one line, so that no blank line in a code block ends the HTML block early; and with the
    // line break the reader takes off the end of each code block's text.
    const html = htmlOf(node).replace(/<\/code><\/pre>/g, "\n$&").replace(/\n/g, "&#10;");
    state.text(parent.type.name === "doc" ? html.replace(/^<table[^>]*>/, "$&\n").replace(/<\/table>$/, "\n</table>") : html, false);
    state.closeBlock(node);
    return;
  }
  const lines: string[] = [];
  node.forEach((row, _offset, rowIndex) => {
    const cells: string[] = [];
    row.forEach((cell) => cells.push(cellMarkdown(state, cell)));
    lines.push(`| ${cells.join(" | ")} |`);
    if (rowIndex === 0) lines.push(`| ${alignmentRow(row).join(" | ")} |`);
  });
  lines.forEach((line, index) => {
    if (index) state.ensureNewLine();
    state.write(line);
  });
  state.closeBlock(node);
}

const ALIGNMENT_MARKERS: Record<string, string> = { left: ":---", center: ":---:", right: "---:" };

/** The delimiter row's cells: each column aligned as its header cell. */
function alignmentRow(header: PMNode): string[] {
  const cells: string[] = [];
  header.forEach((cell) => cells.push(ALIGNMENT_MARKERS[cell.attrs.align] ?? "---"));
  return cells;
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
  const started = runStarts(children);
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
        (a, b) =>
          Number(a.type.name === "code") - Number(b.type.name === "code") ||
          runs.get(b)! - runs.get(a)! ||
          started[i].get(a)! - started[i].get(b)!,
      );
      children[i] = children[i].mark(order);
    }
  }
  return block.copy(Fragment.fromArray(children));
}

/** For each child, where the run of each of its marks began: of two runs ending together, the older is outside. */
function runStarts(children: PMNode[]): Map<Mark, number>[] {
  const starts: Map<Mark, number>[] = [];
  children.forEach((child, i) => {
    const before = starts[i - 1];
    const previous = children[i - 1];
    const here = new Map<Mark, number>();
    for (const mark of child.marks) {
      const same = previous?.marks.find((other) => other.eq(mark));
      here.set(mark, same ? before.get(same)! : i);
    }
    starts.push(here);
  });
  return starts;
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
    const start = node.attrs.start ?? 1;
    const width = String(start + node.childCount - 1).length;
    const mark = listsBefore(parent, index, "orderedList") % 2 === 1 ? ") " : ". ";
    state.renderList(node, " ".repeat(width + 2), (i) => `${String(start + i).padStart(width, " ")}${mark}`);
  },
  listItem(state, node, parent) {
    const checked: boolean | null = node.attrs.checked ?? null;
    node.forEach((child, _offset, index) => {
      if (index && parent.attrs.tight && startsOnNextLine(node.child(index - 1), child)) flushLine(state);
      if (index === 0 && checked !== null) {
        // An empty first paragraph leaves the marker alone on its line, ahead of the blocks after it.
        if (child.childCount === 0) {
          state.write(taskMarker(checked));
          state.closeBlock(child);
          return;
        }
        state.write(`${taskMarker(checked)} `);
      }
      // A rule right after the item's marker would read as a rule of dashes: "- ---".
      if (index === 1 && checked === null && node.child(0).childCount === 0 && child.type.name === "horizontalRule") {
        state.write("___");
        state.closeBlock(child);
        return;
      }
      state.render(child, node, index);
    });
  },
  codeBlock(state, node) {
    const text = node.textContent;
    const language: string = node.attrs.language ?? "";
    // A backtick fence cannot carry a language with a backtick in it.
    const mark = language.includes("`") ? "~" : "`";
    const runs = text.match(mark === "`" ? /`{3,}/g : /~{3,}/g);
    const fence = mark.repeat(runs ? Math.max(...runs.map((run) => run.length)) + 1 : 3);
    state.write(`${fence}${language}\n`);
    // Every line ends with a line break, the last one too: the reader takes one line break off
    // the end, so trailing blank lines of the text come back.
    if (text) for (const line of text.split("\n")) (line ? state.write(`${line}\n`) : (state as LinearState).blankLine());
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
    if (text === EMPTY_LINK_TEXT && node.marks.some((mark) => mark.type.name === "link")) return;
    // No-break spaces at a block's edges are written as entities, which the reader would otherwise trim as white space.
    let leading = "";
    let trailing = "";
    if (endsBlock(parent, index)) {
      text = text.replace(/[ \t\r\n\f]+$/, "");
      trailing = text.endsWith("\u00a0") ? /\u00a0+$/.exec(text)![0] : "";
      text = text.slice(0, text.length - trailing.length);
    }
    if (internals(state).atBlockStart) {
      text = text.replace(/^[ \t\r\n\f]+/, "");
      leading = text.startsWith("\u00a0") ? /^\u00a0+/.exec(text)![0] : "";
      text = text.slice(leading.length);
    }
    if (leading) state.text("&nbsp;".repeat(leading.length), false);
    const linear = state as LinearState;
    linear.endsHeading = parent.type.name === "heading" && endsBlock(parent, index) && !trailing;
    state.text(text, !internals(state).inAutolink);
    linear.endsHeading = false;
    if (trailing) state.text("&nbsp;".repeat(trailing.length), false);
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

/**
 * A link's address as the reader takes it back: in the form the reader gives every address it reads
 * (percent-encoded, so an address read from a file is written as it was), then with parentheses
 * and a character reference's "&" escaped.
 */
function linkDestination(href: string): string {
  const normal = NORMAL_LINK.test(href) ? href : fileReader.normalizeLink(href);
  return escapeEntityStarts(normal).replace(/[()]/g, "\\$&");
}

/** Addresses the reader's normalising leaves as they are: nothing to encode, no host to convert. */
const NORMAL_LINK = /^(?:[A-Za-z0-9;/?:@&=+$,\-_.!~*'()#]|%[0-9A-Fa-f]{2})*$/;

function linkTitle(title: unknown): string {
  return title ? ` "${escapeEntityStarts(String(title).replace(/[\\"]/g, "\\$&"))}"` : "";
}

/** An address that reads back as itself between angle brackets. */
const AUTOLINK = /^[A-Za-z][A-Za-z0-9+.-]{1,31}:[^<>\u0000-\u0020\u007f]*$/;

function isPlainUrl(link: Mark, parent: PMNode, index: number): boolean {
  if (link.attrs.title || !AUTOLINK.test(link.attrs.href) || fileReader.normalizeLink(link.attrs.href) !== link.attrs.href) return false;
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
      return `](${linkDestination(String(mark.attrs.href))}${linkTitle(mark.attrs.title)})`;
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
