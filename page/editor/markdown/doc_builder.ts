import type { Fragment, Mark, Node as PMNode, NodeType, Schema } from "@tiptap/pm/model";
import type { Token } from "markdown-it";
import { imageNodeTakesSource } from "../extensions/image";
import { isSafeLinkHref } from "../extensions/safe_link";
import { resolveImageSource } from "../paths/image_paths";
import { FORMATTING_ELEMENTS, parseDisplayBlocks, type DisplayPiece } from "./display_dom";
import { fileReader, parseInStages, tokenAttr, type ReaderEnv, type StagedTokens } from "./readers";
import { detached } from "../flat_string";
import { EMPTY_LINK_TEXT } from "./empty_link";
import { CHECKED_ATTRIBUTE } from "./task_items";
import { SourceRecord } from "./kept_source";

/**
 * Builds the editor document straight from the reader's tokens, skipping the HTML text and the
 * DOM. The result must equal what the display form gives through the element rules, so every
 * rule here mirrors one of those (white space collapsed the same way, paragraphs split around
 * images, the last line break of code dropped). A block whose tokens hold raw HTML, or anything
 * this builder does not mirror exactly, is rendered and read through the DOM instead.
 */
export function markdownToDoc(markdown: string, currentDir: string, schema: Schema): PMNode {
  const reader = new MarkdownDocReader(markdown, currentDir, schema);
  const blocks = reader.read();
  return schema.topNodeType.createAndFill(null, reader.exact ? blocks : wholeTextBlocks(markdown, currentDir, schema).blocks)!;
}

/** The blocks of a text read as one piece: for when reading it in pieces was not exact. */
export function wholeTextBlocks(markdown: string, currentDir: string, schema: Schema): { blocks: PMNode[]; source: SourceRecord } {
  const reader = new MarkdownDocReader(markdown, currentDir, schema, true);
  return { blocks: reader.read(), source: reader.source };
}

/**
 * Reads a Markdown text into top-level blocks a stretch at a time: `read` goes on from where the
 * last call stopped, and all calls together give the blocks of `markdownToDoc`.
 */
export class MarkdownDocReader {
  private readonly env: ReaderEnv;
  private readonly pieces: TextPieces;
  private staged: StagedTokens | null = null;
  private readonly builder: DocBuilder;
  private index = 0;
  private built = 0;
  /** Formatting elements raw HTML left open, which every block after it is read inside. */
  private carried = "";
  /** Which blocks came from which lines of the text. */
  readonly source: SourceRecord;
  /** Where the last `read` stopped before a piece over its limit, in `text`; null otherwise. */
  stoppedAt: number | null = null;

  /** `whole`: read the text as one piece. */
  constructor(
    markdown: string,
    currentDir: string,
    private readonly schema: Schema,
    whole = false,
  ) {
    this.env = { currentDir };
    this.pieces = new TextPieces(markdown, this.env, whole);
    this.builder = new DocBuilder(schema, this.env);
    this.source = new SourceRecord(this.pieces.text);
  }

  get done(): boolean {
    return this.pieces.done && (!this.staged || this.index >= this.staged.tokens.length);
  }

  /** The text read: line feeds only, as the offsets count. */
  get text(): string {
    return this.pieces.text;
  }

  /**
   * Whether the blocks read are those of the whole text. Only false, once done, for a text whose
   * link references were not all found ahead (see TextPieces): it is then to be read whole.
   */
  get exact(): boolean {
    return !this.done || this.pieces.referencesHeld;
  }

  /**
   * The next blocks, until `enough` says so after one of them (or to the end without it). With
   * `pieceLimit`, the reading stops before a piece longer than that: a block that long (one long
   * list, say) starts at `stoppedAt`, and a later call reads on from there.
   */
  read(enough: (blocks: PMNode[]) => boolean = () => false, pieceLimit = Infinity): PMNode[] {
    const blocks: PMNode[] = [];
    this.stoppedAt = null;
    while (!this.done && !(blocks.length > 0 && enough(blocks))) {
      if (!this.staged || this.index >= this.staged.tokens.length) {
        const next = this.pieces.next(pieceLimit);
        if (!next) {
          this.stoppedAt = this.pieces.offset;
          break;
        }
        this.staged = next;
        this.index = 0;
        continue;
      }
      const built = this.readUnit(this.staged);
      blocks.push(...built);
      this.built += built.length;
    }
    return blocks;
  }

  /** The blocks of the next top-level block of tokens, or of the run of them its raw HTML spans. */
  private readUnit(staged: StagedTokens): PMNode[] {
    const { tokens } = staged;
    const index = this.index;
    let end = blockEnd(tokens, index);
    staged.readInlineUpTo(end);
    let built: PMNode[] | null = null;
    let childLines: [number, number][] | undefined;
    if (!holdsHtml(tokens, index, end) && this.readsInsideCarried(tokens, index, end)) {
      try {
        built = this.builder.blocks(tokens, index, end);
        childLines = childLinesOf(tokens, index, end, built, this.pieces.firstLine);
      } catch (error) {
        if (!(error instanceof Unsupported)) throw error;
      }
    }
    if (!built) {
      end = balancedEnd(staged, index, end);
      let piece = this.readDisplay(tokens, index, end);
      if (piece.carried === null && end < tokens.length) {
        // raw HTML holds an element open further than its tags tell: read on to the piece's end
        staged.readInlineUpTo(tokens.length);
        end = tokens.length;
        piece = this.readDisplay(tokens, index, end);
      }
      built = [];
      piece.blocks.forEach((node) => built!.push(node));
      const parts = piece.carried === "" && !this.carried ? this.displayRunParts(tokens, index, end, built) : null;
      this.carry(piece.carried ?? "");
      if (parts) {
        this.index = end;
        for (const part of parts) this.source.add([part.node], part.from, part.to, part.childLines);
        return built;
      }
    }
    this.index = end;
    const [from, to] = linesOf(tokens, index, end);
    const first = this.pieces.firstLine;
    this.source.add(built, from === null ? null : first + from, to === null ? null : first + to, childLines);
    return built;
  }

  /**
   * The blocks of a run read through its display form, each with its own lines, when reading the
   * run's blocks one at a time gives the very blocks read; not so when raw HTML opens an element
   * in one block and closes it in another. An edit of one of them then changes only its own
   * lines, and in a long list or quote only those of the children it touched. A block that
   * shows nothing (an HTML comment) leaves its lines to the text between its neighbours. Null
   * when the blocks read alone differ.
   */
  private displayRunParts(tokens: Token[], from: number, to: number, built: PMNode[]): RunPart[] | null {
    const parts: RunPart[] = [];
    for (let index = from, next: number; index < to; index = next) {
      next = blockEnd(tokens, index);
      const { map } = tokens[index];
      if (!map) return null;
      const blockTokens = tokens.slice(index, next);
      if (showsNothing(blockTokens)) continue;
      const node = built[parts.length];
      if (!node) return null;
      let childLines: [number, number][] | undefined;
      if (isListOrQuote(node)) {
        childLines = this.displayChildLines(tokens, index, next, node);
        if (!childLines) return null;
      } else {
        const alone = this.readAlone(blockTokens);
        if (alone?.length !== 1 || !alone[0].eq(node)) return null;
      }
      parts.push({ node, from: this.pieces.firstLine + map[0], to: this.pieces.firstLine + map[1], childLines });
    }
    return parts.length === built.length ? parts : null;
  }

  /** The blocks of one run of tokens read on its own: undefined when it leaves elements open. */
  private readAlone(blockTokens: Token[]): PMNode[] | undefined {
    if (!holdsHtml(blockTokens, 0, blockTokens.length)) {
      try {
        return this.builder.blocks(blockTokens, 0, blockTokens.length);
      } catch (error) {
        if (!(error instanceof Unsupported)) throw error;
      }
    }
    const piece = this.readDisplay(blockTokens, 0, blockTokens.length);
    if (piece.carried !== "") return undefined;
    const blocks: PMNode[] = [];
    piece.blocks.forEach((node) => blocks.push(node));
    return blocks;
  }

  /**
   * Whether blocks without raw HTML of their own are built as they read inside the formatting
   * elements left open: their text takes those elements' marks, and they leave the elements as
   * they found them. Not so for a link inside an open link, which the HTML parser closes, or for
   * elements open more than once, which it may stop reopening.
   */
  private readsInsideCarried(tokens: Token[], from: number, to: number): boolean {
    if (!this.carried) return true;
    const tags: string[] = this.carried.match(/<[a-z]+/g) ?? [];
    if (new Set(tags).size !== tags.length) return false;
    if (!tags.includes("<a")) return true;
    for (let i = from; i < to; i++) if (tokens[i].children?.some((child) => child.type === "link_open")) return false;
    return true;
  }

  /**
   * For a list or quote (tokens `from` to `to`) read as `block`, the lines of each of its
   * children, when its children read one at a time are the very children read: each child of
   * tokens gives one of them in order, or nothing (an HTML comment). Undefined otherwise.
   */
  private displayChildLines(tokens: Token[], from: number, to: number, block: PMNode): [number, number][] | undefined {
    const lines: [number, number][] = [];
    for (let index = from + 1, next: number; index < to - 1; index = next) {
      next = blockEnd(tokens, index);
      const { map } = tokens[index];
      if (!map) return undefined;
      const inner = tokens.slice(index, next);
      if (showsNothing(inner)) continue;
      // the child inside a container like its own, read on its own
      const alone = this.readAlone([tokens[from], ...inner, tokens[to - 1]]);
      const child = alone?.length === 1 && alone[0].childCount === 1 && alone[0].sameMarkup(block) ? alone[0].firstChild! : null;
      if (!child || lines.length >= block.childCount || !block.child(lines.length).eq(child)) return undefined;
      lines.push([this.pieces.firstLine + map[0], this.pieces.firstLine + map[1]]);
    }
    return lines.length === block.childCount ? lines : undefined;
  }

  private carry(carried: string): void {
    if (carried === this.carried) return;
    this.carried = carried;
    // the marks the element rules give text inside those elements
    const probe = carried ? parseDisplayBlocks("<p>x</p>", this.schema, false, carried).blocks.firstChild?.firstChild : null;
    this.builder.openMarks = probe?.marks ?? [];
  }

  /** Top-level blocks of tokens read through their display form. */
  private readDisplay(tokens: Token[], from: number, to: number): DisplayPiece {
    const html = fileReader.renderer.render(tokens.slice(from, to), fileReader.options, this.env);
    return parseDisplayBlocks(html, this.schema, this.built > 0, this.carried);
  }
}

/**
 * For one list, quote or table built from tokens `from` to `to`, the lines of each of its children (a table's rows), in
 * the whole text; undefined when its children are not each one block of tokens.
 */
function childLinesOf(tokens: Token[], from: number, to: number, built: PMNode[], firstLine: number): [number, number][] | undefined {
  if (built.length !== 1 || !/^(bulletList|orderedList|blockquote|table)$/.test(built[0].type.name) || blockEnd(tokens, from) !== to) return undefined;
  const children: Token[] = [];
  if (built[0].type.name === "table") {
    for (let index = from; index < to; index++) if (tokens[index].type === "tr_open") children.push(tokens[index]);
  } else {
    for (let index = from + 1; index < to - 1; index = blockEnd(tokens, index)) children.push(tokens[index]);
  }
  const lines: [number, number][] = [];
  for (const { map } of children) {
    if (!map) return undefined;
    lines.push([firstLine + map[0], firstLine + map[1]]);
  }
  return lines.length === built[0].childCount ? lines : undefined;
}

/** The lines the top-level blocks of tokens `from` to `to` span: [first, after last). */
function linesOf(tokens: Token[], from: number, to: number): [number | null, number | null] {
  let first: number | null = null;
  let last: number | null = null;
  for (let index = from; index < to; index = blockEnd(tokens, index)) {
    const map = tokens[index].map;
    if (!map) return [null, null];
    first ??= map[0];
    last = Math.max(last ?? 0, map[1]);
  }
  return [first, last];
}

/** Size of the first piece of a text that is read in pieces, and of the pieces after it. */
const FIRST_PIECE = 16 * 1024;
const PIECE = 64 * 1024;

/**
 * A Markdown text cut into pieces that read, each on its own, into the same tokens as the whole
 * text: a long file's first blocks are read without parsing all of it. A piece ends before a
 * block that follows a top-level paragraph or heading after a blank line, where no container
 * is open and nothing carries over but link reference definitions, which reach across the whole
 * text. Those are looked for ahead, on their own lines, and read before the pieces; once every
 * piece is read, the definitions its blocks made must be the ones found ahead, or the reading
 * was not exact.
 */
class TextPieces {
  readonly text: string;
  private pos = 0;
  /** The line of the whole text that the piece last given begins with. */
  firstLine = 0;
  private nextLine = 0;
  private size = FIRST_PIECE;
  private readonly defined: ReferenceMap[] = [];
  private readonly ahead: LazyReferences;

  constructor(
    markdown: string,
    private readonly env: ReaderEnv,
    private readonly whole: boolean,
  ) {
    // markdown-it's own first step, done once here so that the pieces' offsets hold
    this.text = markdown.replace(/\r\n?/g, "\n").replace(/\0/g, "\uFFFD");
    this.ahead = lazyReferences(() => (whole ? {} : referencesAhead(this.text)));
    env.references = whole ? {} : this.ahead.map;
  }

  get done(): boolean {
    return this.pos >= this.text.length;
  }

  /**
   * Whether every definition a link looked up was the one the pieces made: a line found ahead
   * that only looks like a definition (in a code block, say) matters only when a link names it.
   */
  get referencesHeld(): boolean {
    if (this.whole || this.ahead.lookedUp.size === 0) return true;
    const made: ReferenceMap = {};
    for (const piece of this.defined) for (const [label, target] of Object.entries(piece)) if (!(label in made)) made[label] = target;
    const found = this.ahead.found();
    return [...this.ahead.lookedUp].every((label) => sameTarget(made[label], found[label]));
  }

  /** Where the next piece starts in `text`. */
  get offset(): number {
    return this.pos;
  }

  /** The next piece's tokens; null when it would be longer than `limit`. */
  next(limit = Infinity): StagedTokens | null {
    for (let size = this.size; ; size *= 2) {
      const lineEnd = this.text.indexOf("\n", this.pos + size);
      const end = this.whole || lineEnd < 0 ? this.text.length : lineEnd + 1;
      if (end - this.pos > limit) return null;
      const piece = this.text.slice(this.pos, end);
      const blockEnv: ReaderEnv = this.whole ? this.env : { ...this.env, references: {} };
      const staged = parseInStages(fileReader, piece, this.env, blockEnv);
      const cut = end < this.text.length ? lastCut(staged, piece) : null;
      if (end === this.text.length || cut) {
        if (cut) staged.tokens.length = cut.tokens;
        const defined = (blockEnv.references ?? {}) as ReferenceMap;
        // definitions past the cut belong to the next piece, which reads them again
        this.defined.push(cut ? definedBefore(fileReader, piece.slice(0, cut.offset)) : defined);
        this.firstLine = this.nextLine;
        this.nextLine += cut ? cut.line : 0;
        this.pos = cut ? this.pos + cut.offset : end;
        this.size = PIECE;
        return staged;
      }
    }
  }
}

interface ReferenceTarget {
  href: string;
  title: string;
}
type ReferenceMap = Record<string, ReferenceTarget>;

/** The definitions made by the blocks of `text`, a piece's part before its cut. */
function definedBefore(md: typeof fileReader, text: string): ReferenceMap {
  if (!text.includes("]:")) return {};
  const env: ReaderEnv = {};
  const state = new md.core.State(text, md, env);
  md.block.parse(text, md, env, state.tokens);
  return (env.references ?? {}) as ReferenceMap;
}

/**
 * Link reference definitions found ahead: each line that may start one is read, with the lines
 * after it up to a blank line, as a text of its own, in order. A line that only looks like one
 * (in a code block, say) is found too; the check after the reading tells.
 */
function referencesAhead(text: string): ReferenceMap {
  if (!text.includes("]:")) return {};
  const found: ReferenceMap = {};
  const candidate = /^(?:[ \t]*>)*[ \t]*(?:(?:[-+*]|\d{1,9}[.)])[ \t]+)?[ \t]*\[[^\n]*\]:/gm;
  // a definition ends at a blank line, inside a quote one with only quote markers
  const blank = /\n(?:[ \t]*>)*[ \t]*(?=\n)/g;
  let readTo = 0;
  for (const match of text.matchAll(candidate)) {
    const start = match.index!;
    if (start < readTo) continue; // read with the lines before it
    blank.lastIndex = start;
    readTo = blank.exec(text)?.index ?? text.length;
    const defined = definedBefore(fileReader, text.slice(start, readTo));
    for (const [label, target] of Object.entries(defined)) if (!(label in found)) found[label] = target;
  }
  return found;
}

interface LazyReferences {
  /** The definitions, as the reader's references: looked for when first read. */
  map: ReferenceMap;
  found(): ReferenceMap;
  /** The labels read from `map`, found or not. */
  lookedUp: Set<string>;
}

/**
 * Definitions found ahead only when the reading first asks for one: a long file whose first
 * piece links to no definition is shown without the search over the whole text first.
 */
function lazyReferences(find: () => ReferenceMap): LazyReferences {
  let found: ReferenceMap | null = null;
  const target: ReferenceMap = {};
  const lookedUp = new Set<string>();
  const filled = () => {
    if (!found) Object.assign(target, (found = find()));
    return target;
  };
  const map = new Proxy(target, {
    get: (_, key) => {
      if (typeof key === "string") lookedUp.add(key);
      return Reflect.get(filled(), key);
    },
    has: (_, key) => {
      if (typeof key === "string") lookedUp.add(key);
      return Reflect.has(filled(), key);
    },
    ownKeys: () => {
      for (const label of Object.keys(filled())) lookedUp.add(label);
      return Reflect.ownKeys(target);
    },
    getOwnPropertyDescriptor: (_, key) => Reflect.getOwnPropertyDescriptor(filled(), key),
    set: (_, key, value) => Reflect.set(filled(), key, value),
    defineProperty: (_, key, descriptor) => Reflect.defineProperty(filled(), key, descriptor),
    deleteProperty: (_, key) => Reflect.deleteProperty(filled(), key),
  });
  return { map, found: () => (filled(), found!), lookedUp };
}

function sameTarget(a: ReferenceTarget | undefined, b: ReferenceTarget | undefined): boolean {
  return a === b || (!!a && !!b && a.href === b.href && a.title === b.title);
}

/**
 * The last place in a piece where the text may be cut: after a top-level paragraph or heading
 * that a blank line separates from the next block, with no raw HTML before it left open and
 * none in it, and no "$$" that a formula's closing line further on would have made a formula. Gives the number of tokens before the cut and the offset of the next block's line.
 */
function lastCut(staged: StagedTokens, piece: string): { tokens: number; offset: number; line: number } | null {
  const { tokens } = staged;
  if (!mayCut(tokens)) return null;
  staged.readInlineUpTo(tokens.length);
  let cut: { tokens: number; line: number } | null = null;
  let balance = 0;
  for (let index = 0; index < tokens.length; ) {
    const end = blockEnd(tokens, index);
    const open = tokens[index];
    const html = holdsHtml(tokens, index, end);
    for (let i = index; i < end; i++) {
      if (tokens[i].type === "html_block") balance += tagBalance(tokens[i].content);
      for (const child of tokens[i].children ?? []) if (child.type === "html_inline") balance += tagBalance(child.content, INLINE);
    }
    const next = tokens[end];
    // (a display formula cut off before its closing "$$" reads as a paragraph)
    const textBlock = (open.type === "paragraph_open" && !tokens[index + 1].content.includes("$$")) || open.type === "heading_open";
    const apart = next?.map && open.map && next.map[0] > open.map[1] && next.type !== "html_block";
    if (textBlock && !html && balance === 0 && apart) cut = { tokens: end, line: next.map![0] };
    index = end;
  }
  if (!cut) return null;
  let offset = 0;
  for (let line = 0; line < cut.line; line++) offset = piece.indexOf("\n", offset) + 1;
  return { tokens: cut.tokens, offset, line: cut.line };
}

/**
 * Whether a top-level paragraph or heading stands apart from the block after it: the only
 * places a cut may go. Told from the block tokens alone, so that a piece that is one long list,
 * say, is not read inline before it is found uncut.
 */
function mayCut(tokens: Token[]): boolean {
  for (let index = 0; index < tokens.length; ) {
    const end = blockEnd(tokens, index);
    const open = tokens[index];
    const next = tokens[end];
    if ((open.type === "paragraph_open" || open.type === "heading_open") && next?.map && open.map && next.map[0] > open.map[1]) return true;
    index = end;
  }
  return false;
}

class Unsupported extends Error {}

const isListOrQuote = (node: PMNode) => /^(bulletList|orderedList|blockquote)$/.test(node.type.name);

/** One block of a run read through the display form, with the lines it came from. */
interface RunPart {
  node: PMNode;
  from: number;
  to: number;
  childLines?: [number, number][];
}

/** Whether tokens are an HTML comment alone, which shows nothing. */
function showsNothing(tokens: Token[]): boolean {
  return tokens.length === 1 && tokens[0].type === "html_block" && /^\s*<!--(?:(?!-->)[\s\S])*-->\s*$/.test(tokens[0].content);
}

function blockEnd(tokens: Token[], start: number): number {
  let depth = 0;
  let index = start;
  do {
    depth += tokens[index].nesting;
    index++;
  } while (depth > 0 && index < tokens.length);
  return index;
}

function holdsHtml(tokens: Token[], from: number, to: number): boolean {
  for (let i = from; i < to; i++) {
    const token = tokens[i];
    if (token.type === "html_block") return true;
    if (token.children?.some((child) => child.type === "html_inline")) return true;
  }
  return false;
}

/** Elements that never stay open: void ones, and those a following block closes by itself. */
const SELF_CLOSING = new Set([
  "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr",
  "p", "li", "dt", "dd", "tr", "td", "th", "thead", "tbody", "tfoot", "option", "optgroup", "rp", "rt", "colgroup", "caption",
]);

const INLINE = true;

/**
 * Opened minus closed elements in a stretch of raw HTML. `inline`: within a block's text, where
 * formatting elements do not count: what they leave open is carried into the blocks after.
 */
function tagBalance(html: string, inline = false): number {
  let balance = 0;
  for (const match of html.replace(/<!--[\s\S]*?-->/g, "").matchAll(/<(\/?)([a-zA-Z][\w-]*)[^>]*?(\/?)>/g)) {
    const tag = match[2].toLowerCase();
    if (SELF_CLOSING.has(tag) || match[3] || (inline && FORMATTING_ELEMENTS.has(tag.toUpperCase()))) continue;
    balance += match[1] ? -1 : 1;
  }
  return balance;
}

/**
 * Raw HTML may open an element in one block and close it blocks later, and text of raw HTML
 * blocks in a row flows into one paragraph: read those together.
 */
function balancedEnd(staged: StagedTokens, start: number, end: number): number {
  const { tokens } = staged;
  let balance = 0;
  let index = start;
  let stop = end;
  while (index < stop) {
    staged.readInlineUpTo(stop);
    const token = tokens[index];
    if (token.type === "html_block") balance += tagBalance(token.content);
    for (const child of token.children ?? []) if (child.type === "html_inline") balance += tagBalance(child.content, INLINE);
    index++;
    const more = balance > 0 || tokens[stop]?.type === "html_block";
    if (index === stop && more && stop < tokens.length) stop = blockEnd(tokens, stop);
  }
  return stop;
}

const COLLAPSIBLE = /[ \t\r\n\f]+/g;
const TRAILING_SPACE = /[ \t\r\n\f]+$/;

/** Inline content of one text block, split into paragraphs where images stand. */
class InlineRun {
  parts: PMNode[][] = [[]];
  partHasContent = false;
  private marks: (Mark | null)[];
  private afterBreak = false;

  constructor(
    private readonly builder: DocBuilder,
    private readonly parentType: NodeType,
    private readonly splitsAtImages: boolean,
  ) {
    this.marks = [...builder.openMarks];
  }

  private get current(): PMNode[] {
    return this.parts[this.parts.length - 1];
  }

  private markSet(extra?: Mark): readonly Mark[] {
    let set: readonly Mark[] = [];
    for (const mark of extra ? [...this.marks, extra] : this.marks) {
      if (mark && this.parentType.allowsMarkType(mark.type)) set = mark.addToSet(set);
    }
    return set;
  }

  private push(node: PMNode): void {
    this.current.push(node);
    this.partHasContent = true;
  }

  private text(value: string, extra?: Mark): void {
    if (/[^ \t\r\n\f]/.test(value)) this.partHasContent = true;
    let text = value.replace(COLLAPSIBLE, " ");
    const before = this.current[this.current.length - 1];
    if (text.startsWith(" ") && (!before || this.afterBreak || (before.isText && / $/.test(before.text!)))) text = text.slice(1);
    if (text) this.current.push(this.builder.schema.text(detached(text), this.markSet(extra)));
  }

  private finishPart(): void {
    const nodes = this.current;
    const last = nodes[nodes.length - 1];
    const trailing = last?.isText ? TRAILING_SPACE.exec(last.text!) : null;
    if (trailing) {
      if (trailing[0].length === last.text!.length) nodes.pop();
      else nodes[nodes.length - 1] = this.builder.schema.text(last.text!.slice(0, -trailing[0].length), last.marks);
    }
  }

  read(children: Token[]): void {
    const { schema } = this.builder;
    let previous: Token | undefined;
    for (const token of children) {
      const afterBreak = token.type === "text" && this.afterBreak;
      this.afterBreak = false;
      switch (token.type) {
        case "text":
          this.afterBreak = afterBreak;
          this.text(token.content);
          this.afterBreak = false;
          break;
        case "softbreak":
          this.text("\n");
          break;
        case "hardbreak":
          this.push(schema.nodes.hardBreak.create(null, null, this.markSet()));
          this.afterBreak = true;
          break;
        case "code_inline":
          this.partHasContent = true;
          this.text(token.content, schema.marks.code.create());
          break;
        case "em_open":
          this.marks.push(schema.marks.italic.create());
          this.partHasContent = true;
          break;
        case "strong_open":
          this.marks.push(schema.marks.bold.create());
          this.partHasContent = true;
          break;
        case "s_open":
          this.marks.push(schema.marks.strike.create());
          this.partHasContent = true;
          break;
        case "link_open": {
          const href = tokenAttr(token, "href");
          this.marks.push(isSafeLinkHref(href) ? schema.marks.link.create({ href, title: tokenAttr(token, "title") }) : null);
          this.partHasContent = true;
          break;
        }
        case "em_close":
        case "strong_close":
        case "s_close":
          this.marks.pop();
          break;
        case "link_close":
          if (previous?.type === "link_open" && this.marks[this.marks.length - 1]) this.text(EMPTY_LINK_TEXT);
          this.marks.pop();
          break;
        case "math_inline":
        case "math_inline_double":
          this.push(schema.nodes.inlineMath.create({ latex: token.content }, null, this.markSet()));
          break;
        case "image":
          this.image(token);
          break;
        default:
          throw new Unsupported(token.type);
      }
      previous = token;
    }
    this.finishPart();
  }

  private image(token: Token): void {
    const src = resolveImageSource(tokenAttr(token, "src") ?? "", this.builder.env.currentDir);
    if (!this.splitsAtImages || this.marks.length || !imageNodeTakesSource(src)) throw new Unsupported("image");
    const alt = fileReader.renderer.renderInlineAsText(token.children ?? [], fileReader.options, this.builder.env);
    const image = this.builder.schema.nodes.image.create({ src, alt: detached(alt), title: tokenAttr(token, "title") });
    this.finishPart();
    if (!this.partHasContent) this.parts.pop();
    this.parts.push([image], []);
    this.partHasContent = false;
  }
}

class DocBuilder {
  /** Marks of the formatting elements raw HTML before left open: all text is read inside them. */
  openMarks: readonly Mark[] = [];

  constructor(
    readonly schema: Schema,
    readonly env: ReaderEnv,
  ) {}

  private create(type: NodeType, attrs: Record<string, unknown> | null, content: PMNode[] | Fragment): PMNode {
    const node = type.createAndFill(attrs, content);
    if (!node) throw new Unsupported(type.name);
    return node;
  }

  /** Paragraphs made of inline tokens, as an explicit `p` or as bare text in a list item or cell. */
  private paragraphs(inline: Token, explicit: boolean): PMNode[] {
    const paragraph = this.schema.nodes.paragraph;
    const run = new InlineRun(this, paragraph, explicit);
    run.read(inline.children ?? []);
    if (run.parts.length === 1) {
      const nodes = run.parts[0];
      return explicit || nodes.length ? [paragraph.create(null, nodes)] : [];
    }
    if (!run.partHasContent) run.parts.pop();
    return run.parts.map((nodes) => (nodes.length === 1 && nodes[0].type.name === "image" ? nodes[0] : paragraph.create(null, nodes)));
  }

  blocks(tokens: Token[], from: number, to: number): PMNode[] {
    const out: PMNode[] = [];
    let index = from;
    while (index < to) {
      const end = blockEnd(tokens, index);
      out.push(...this.block(tokens, index, end));
      index = end;
    }
    return out;
  }

  private inner(tokens: Token[], from: number, to: number): PMNode[] {
    return this.blocks(tokens, from + 1, to - 1);
  }

  private block(tokens: Token[], from: number, to: number): PMNode[] {
    const token = tokens[from];
    const { nodes } = this.schema;
    switch (token.type) {
      case "paragraph_open":
        return this.paragraphs(tokens[from + 1], !token.hidden);
      case "heading_open": {
        const run = new InlineRun(this, nodes.heading, false);
        run.read(tokens[from + 1].children ?? []);
        return [nodes.heading.create({ level: Number(token.tag.slice(1)) }, run.parts[0])];
      }
      case "blockquote_open":
        return [this.create(nodes.blockquote, null, this.inner(tokens, from, to))];
      case "bullet_list_open":
        return [this.create(nodes.bulletList, { tight: isTight(tokens, from, to) }, this.items(tokens, from, to))];
      case "ordered_list_open": {
        const start = tokenAttr(token, "start");
        const attrs = { start: start === null ? 1 : parseInt(start, 10), tight: isTight(tokens, from, to) };
        return [this.create(nodes.orderedList, attrs, this.items(tokens, from, to))];
      }
      case "fence":
      case "code_block": {
        const info = token.info ? fileReader.utils.unescapeAll(token.info).trim() : "";
        const language = info.split(/\s+/)[0] || null;
        const text = token.content.endsWith("\n") ? token.content.slice(0, -1) : token.content;
        return [nodes.codeBlock.create({ language }, text ? this.schema.text(detached(text)) : null)];
      }
      case "hr":
        return [nodes.horizontalRule.create()];
      case "math_block":
        return [nodes.mathBlock.create({ latex: token.content })];
      case "math_block_eqno":
        return [nodes.mathBlock.create({ latex: `${token.content}(${token.info})` })];
      case "table_open":
        return [this.create(nodes.table, null, this.rows(tokens, from, to))];
      default:
        throw new Unsupported(token.type);
    }
  }

  private items(tokens: Token[], from: number, to: number): PMNode[] {
    const { nodes } = this.schema;
    const items: PMNode[] = [];
    for (let index = from + 1; index < to - 1; ) {
      const end = blockEnd(tokens, index);
      if (tokens[index].type !== "list_item_open") throw new Unsupported("list item");
      const checked = tokenAttr(tokens[index], CHECKED_ATTRIBUTE);
      const content = this.inner(tokens, index, end);
      // An item begins with a paragraph: one whose first block is another (or that holds nothing) gets an empty one.
      if (content[0]?.type !== nodes.paragraph) content.unshift(nodes.paragraph.create());
      items.push(this.create(nodes.listItem, { checked: checked === null ? null : checked === "true" }, content));
      index = end;
    }
    return items;
  }

  private rows(tokens: Token[], from: number, to: number): PMNode[] {
    const { nodes } = this.schema;
    const rows: PMNode[] = [];
    let cells: PMNode[] = [];
    for (let index = from + 1; index < to - 1; index++) {
      const token = tokens[index];
      if (token.type === "tr_close") rows.push(this.create(nodes.tableRow, null, cells.splice(0)));
      if (token.type !== "th_open" && token.type !== "td_open") continue;
      const type = token.type === "th_open" ? nodes.tableHeader : nodes.tableCell;
      const align = /text-align:\s*(left|right|center)/.exec(tokenAttr(token, "style") ?? "")?.[1] ?? null;
      cells.push(this.create(type, { align }, this.paragraphs(tokens[index + 1], false)));
    }
    return rows;
  }
}

/** A list reads as tight when none of its items holds a `p` element of its own (nested lists aside). */
function isTight(tokens: Token[], from: number, to: number): boolean {
  const itemLevel = tokens[from].level + 2;
  for (let index = from; index < to; index++) {
    const token = tokens[index];
    if (token.type === "paragraph_open" && token.level === itemLevel && !token.hidden) return false;
  }
  return true;
}
