import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";

/**
 * The text a document was read from, and which top-level blocks came from which lines of it, so
 * that a save writes the blocks the user did not touch exactly as they were read. Top-level nodes
 * are immutable and an edit replaces only the blocks it touches, so a block still in the document
 * as the very node read (or one equal to it, as after an undo) is untouched.
 */
export class SourceRecord {
  /** Read blocks in order; a `null` stands for blocks whose lines are unknown. */
  readonly groups: (SourceGroup | null)[] = [];
  private readonly lineStarts: number[] = [0];
  private readonly byFirstNode = new WeakMap<PMNode, SourceGroup>();
  private scanned = 0;

  /** `text` as the reader saw it: line feeds only. */
  constructor(readonly text: string) {}

  /**
   * Records the nodes read from lines `from` up to `to` (exclusive) of the text. Blank lines at
   * the end of that range are left to the gap after it.
   */
  add(nodes: readonly PMNode[], from: number | null, to: number | null, childLines?: readonly [number, number][]): void {
    if (nodes.length === 0) return;
    if (from === null || to === null || to <= from) {
      this.groups.push(null);
      return;
    }
    const { start, end } = this.span(from, to);
    const previous = this.groups[this.groups.length - 1];
    const gapStart = this.groups.length === 0 ? 0 : previous ? previous.end : null;
    const group: SourceGroup = { index: this.groups.length, nodes, start, end, gapStart };
    if (childLines) group.children = childLines.map(([childFrom, childTo]) => this.span(childFrom, childTo));
    this.groups.push(group);
    this.byFirstNode.set(nodes[0], group);
  }

  /** The text of lines `from` up to `to` (exclusive), without the blank lines at its end. */
  private span(from: number, to: number): TextSpan {
    const start = this.lineStart(from);
    let end = this.lineStart(to);
    if (end > start && this.text.charCodeAt(end - 1) === 10) end--;
    while (end > start) {
      const lineBegin = this.text.lastIndexOf("\n", end - 1) + 1;
      if (!/^[ \t]*$/.test(this.text.slice(lineBegin, end))) break;
      end = Math.max(start, lineBegin - 1);
    }
    return { start, end };
  }

  /** The group whose first node is this very node. */
  groupOf(node: PMNode): SourceGroup | undefined {
    return this.byFirstNode.get(node);
  }

  private lineStart(line: number): number {
    while (this.lineStarts.length <= line && this.scanned < this.text.length) {
      const next = this.text.indexOf("\n", this.scanned);
      this.scanned = next < 0 ? this.text.length : next + 1;
      if (next >= 0) this.lineStarts.push(this.scanned);
    }
    return line < this.lineStarts.length ? this.lineStarts[line] : this.text.length;
  }
}

interface TextSpan {
  start: number;
  end: number;
}

export interface SourceGroup {
  index: number;
  nodes: readonly PMNode[];
  /** The blocks' own text: from the start of their first line to the end of their last. */
  start: number;
  end: number;
  /** For a list, quote or table read alone, each child's own text. */
  children?: TextSpan[];
  /** Where the text between the blocks before and these starts; null when unknown. */
  gapStart: number | null;
}

const sourceKey = new PluginKey<SourceRecord | null>("keptSource");

/** Keeps the record of the text the shown document was read from, until another is loaded. */
export function keptSourcePlugin(): Plugin<SourceRecord | null> {
  return new Plugin<SourceRecord | null>({
    key: sourceKey,
    state: {
      init: () => null,
      apply: (tr, record) => {
        const given = tr.getMeta(sourceKey) as SourceRecord | null | undefined;
        return given === undefined ? record : given;
      },
    },
  });
}

/** Marks a transaction as setting the record of the text read (null: none). */
export function withSourceRecord(tr: Transaction, record: SourceRecord | null): Transaction {
  return tr.setMeta(sourceKey, record);
}

export function sourceRecordOf(state: EditorState): SourceRecord | null {
  return sourceKey.getState(state) ?? null;
}

const BLANK = /^\s*$/;
const HAS_BLANK_LINE = /\n[ \t]*\n/;

export interface BlockWriting {
  /** The writer's Markdown for the document's block at `index`. */
  written(index: number): string;
  /** The writer's Markdown for a block as it was read (the same writing, out of the document). */
  writtenAsRead(node: PMNode): string;
  /** What the writer puts between two blocks. */
  separator(previous: PMNode, node: PMNode): string;
  /** The blocks a text reads as, to check a spliced text before it is used. */
  reread(text: string): readonly PMNode[];
}

/**
 * The document as the pieces of its Markdown: each run of untouched blocks and the text around
 * it exactly as read, other blocks as `written` gives them, joined by `separator`. Text between
 * blocks that is not blank (link reference definitions) is never dropped: what no kept
 * neighbour carries goes to the end.
 */
export function keptMarkdownParts(doc: PMNode, record: SourceRecord, blockWriting: BlockWriting): string[] {
  const writing = withDefinitions(record.text, blockWriting);
  const { separator } = writing;
  const { text, groups } = record;
  const parts: string[] = [];
  const gapsUsed = new Set<number>();
  const gapOf = (group: SourceGroup) => (group.gapStart === null ? null : text.slice(group.gapStart, group.start));
  let previousNode: PMNode | null = null;
  /** The group written last, when it was written from the text. */
  let previousKept: SourceGroup | null = null;
  /**
   * The group whose source, with an edit made in it, was written last. The text around it read
   * as it stands, so it stays, a single line break too, which a block written anew might merge across.
   */
  let previousSpliced: SourceGroup | null = null;
  let nextGroup = 0;

  for (let index = 0; index < doc.childCount; ) {
    const node = doc.child(index);
    let group = keptGroupAt(doc, index, record, nextGroup);
    let groupText = group && text.slice(group.start, group.end);
    // blocks read together (through raw HTML) with text typed into one of them
    const run = !group && groups[nextGroup];
    const typedInto = run && run.nodes.length > 1 ? textSplicedGroup(doc, index, text, run, writing) : null;
    if (typedInto !== null) [group, groupText] = [run as SourceGroup, typedInto];
    if (group && groupText !== null) {
      const gap = gapOf(group);
      if (previousNode === null) {
        if (group.index === 0 && gap !== null) parts.push(gap);
      } else if (previousKept && previousKept.index === group.index - 1 && gap !== null) {
        parts.push(gap);
      } else {
        const keepsApart = gap !== null && (HAS_BLANK_LINE.test(gap) || previousSpliced?.index === group.index - 1);
        parts.push(gap !== null && !gapsUsed.has(group.index) && keepsApart ? gap : separator(previousNode, node));
      }
      if (gap !== null) gapsUsed.add(group.index);
      parts.push(groupText);
      previousNode = group.nodes[group.nodes.length - 1];
      previousKept = group;
      previousSpliced = null;
      nextGroup = group.index + 1;
      index += group.nodes.length;
      continue;
    }
    const replaced = replacedGroup(doc, index, record, nextGroup);
    const spliced = replaced && editedSource(doc, text, replaced, node, index, writing);
    const markdown = spliced ?? writing.written(index);
    if (replaced) nextGroup = replaced.index + 1;
    index++;
    if (!markdown) continue;
    if (previousNode !== null) {
      // The text after a kept block stays before whatever follows it, when it keeps them apart.
      const following = previousKept ? groups[previousKept.index + 1] : null;
      const gap = following ? gapOf(following) : null;
      if (following && gap !== null && !gapsUsed.has(following.index) && (HAS_BLANK_LINE.test(gap) || (spliced && following === replaced))) {
        parts.push(gap);
        gapsUsed.add(following.index);
      } else {
        parts.push(separator(previousNode, node));
      }
    }
    parts.push(markdown);
    previousNode = node;
    previousKept = null;
    previousSpliced = spliced ? replaced : null;
  }

  const last = groups[groups.length - 1];
  const tail = last ? text.slice(last.end) : "";
  // the text after the last block stays as it was behind that block as read, or spliced
  const kept = last !== undefined && last !== null && (previousKept === last || previousSpliced === last);
  const leftovers: string[] = [];
  for (const group of groups) {
    if (!group || gapsUsed.has(group.index)) continue;
    const gap = gapOf(group);
    if (gap !== null && !BLANK.test(gap)) leftovers.push(gap.trim());
  }
  if (!kept && !BLANK.test(tail)) leftovers.push(tail.trim());
  if (leftovers.length > 0) parts.push(parts.length > 0 ? "\n\n" : "", leftovers.join("\n\n"));
  if (kept) parts.push(tail);
  else if (parts.length > 0 && tail.startsWith("\n")) parts.push("\n");
  return parts;
}

/** Lines that define link references, each on a line of its own. */
const DEFINITION_LINES = /^ {0,3}\[[^\]\n]+\]:[ \t]*\S.*$/gm;

/**
 * The writing with its reading back done under the link definitions of the whole text read: a
 * block spliced alone would otherwise lose the links it takes from definitions elsewhere, and
 * never read back as itself.
 */
function withDefinitions(text: string, writing: BlockWriting): BlockWriting {
  let definitions: string | null = null;
  let blocksOfDefinitions = 0;
  return {
    written: (index) => writing.written(index),
    writtenAsRead: (node) => writing.writtenAsRead(node),
    separator: (previous, node) => writing.separator(previous, node),
    reread: (piece) => {
      if (definitions === null) {
        definitions = text.match(DEFINITION_LINES)?.join("\n") ?? "";
        blocksOfDefinitions = definitions ? writing.reread(definitions).length : 0;
      }
      if (!definitions) return writing.reread(piece);
      const read = writing.reread(`${piece}\n\n${definitions}`);
      return read.slice(0, read.length - blocksOfDefinitions);
    },
  };
}

/**
 * The group read as the blocks from `index` on: the very nodes read, or, for the group expected
 * next, nodes equal to them.
 */
function keptGroupAt(doc: PMNode, index: number, record: SourceRecord, expected: number): SourceGroup | null {
  const node = doc.child(index);
  let group = record.groupOf(node);
  if (!group) {
    const candidate = record.groups[expected];
    if (!candidate || !candidate.nodes[0].eq(node)) return null;
    group = candidate;
  }
  if (index + group.nodes.length > doc.childCount) return null;
  for (let i = 1; i < group.nodes.length; i++) {
    const child = doc.child(index + i);
    if (child !== group.nodes[i] && !child.eq(group.nodes[i])) return null;
  }
  return group;
}

/**
 * The group that the block at `index` stands in for, edited: the one expected next, a single
 * block of the same type, with the block after it the start of the group after that (if any),
 * as read or edited too (a single block of its type). A splice is checked against the edited
 * block before it is used, so a wrong pairing costs only the source's spelling, never text.
 */
function replacedGroup(doc: PMNode, index: number, record: SourceRecord, expected: number): SourceGroup | null {
  const group = record.groups[expected];
  if (!group || group.nodes.length !== 1 || group.nodes[0].type !== doc.child(index).type) return null;
  if (expected + 1 === record.groups.length) return group;
  const following = record.groups[expected + 1];
  if (!following || index + 1 >= doc.childCount) return null;
  const next = doc.child(index + 1);
  const nextGroup = record.groupOf(next);
  if (nextGroup === following) return group;
  return !nextGroup && following.nodes.length === 1 && following.nodes[0].type === next.type ? group : null;
}

/** How many characters two texts share at their start, and then at their end. */
function commonEnds(before: string, after: string): { prefix: number; suffix: number } {
  const shortest = Math.min(before.length, after.length);
  let prefix = 0;
  while (prefix < shortest && before[prefix] === after[prefix]) prefix++;
  let suffix = 0;
  while (suffix < shortest - prefix && before[before.length - 1 - suffix] === after[after.length - 1 - suffix]) suffix++;
  return { prefix, suffix };
}

/** What stands between the texts of two text blocks, or for a leaf, in `blockTexts`. */
const APART = "\u0000";

/** The texts of a block's text blocks, `APART` between them and for each leaf (a picture, a line break). */
const blockTexts = (node: PMNode) => node.textBetween(0, node.content.size, APART, APART);

/** White space in a block's text as its source may spell it: with emphasis, code or link brackets around. */
const SPACE_WITH_MARKS = "[*_`~\\[\\]]*\\s+[*_`~\\[\\]]*";

/**
 * Characters of unchanged text on each side of an edit that find its place in the source, tried
 * in turn: reaching into the text blocks around the change's own, or kept inside it.
 */
const TEXT_CONTEXTS: [number, boolean][] = [[24, false], [12, false], [24, true], [6, true]];

/**
 * Where text `from` to `to` of a block's text stands in its source: found by the text around it,
 * which must stand there once, a line break in the source where the text has a space. Null when
 * no context finds it once.
 */
function placeInSource(source: string, blockText: string, from: number, to: number): { from: number; to: number } | null {
  if (blockText.slice(from, to).includes(APART)) return null;
  // white space stands for any white space with inline marks around it, and the place between
  // two text blocks for their markup
  const pattern = (part: string) =>
    part
      .split(APART)
      .map((piece) => piece.replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace(/\s+/g, SPACE_WITH_MARKS))
      .join("[\\s\\S]{0,40}?");
  for (const [context, within] of TEXT_CONTEXTS) {
    // one text block more on each side at most, and only with a few characters of its own: the
    // gaps for markup between them are what the search may try in many ways
    const leftPieces = blockText.slice(Math.max(0, from - context), from).split(APART).slice(within ? -1 : -2);
    const rightPieces = blockText.slice(to, to + context).split(APART).slice(0, within ? 1 : 2);
    if (leftPieces.length > 1 && leftPieces[0].length < 4) leftPieces.shift();
    if (rightPieces.length > 1 && rightPieces[1].length < 4) rightPieces.pop();
    const [left, right] = [leftPieces.join(APART), rightPieces.join(APART)];
    if (left.replaceAll(APART, "").length + (to - from) + right.replaceAll(APART, "").length < 4) continue;
    const search = new RegExp(`(${pattern(left)})(${pattern(blockText.slice(from, to))})(${pattern(right)})`, "g");
    const found = search.exec(source);
    if (!found || search.exec(source)) continue;
    const start = found.index + found[1].length;
    return { from: start, to: start + found[2].length };
  }
  return null;
}

/**
 * The source of a group whose blocks stand at `index` as read but for text typed or deleted in
 * one place of each block changed, with those changes made where the text around them stands in
 * the source: only the characters typed change, in blocks the writer spells unlike their source
 * (raw HTML, padded table cells) too. The text around each change must stand in the group's
 * source once, and the result must read back as the blocks now in the document; null otherwise.
 */
function textSplicedGroup(doc: PMNode, index: number, text: string, group: SourceGroup, writing: BlockWriting): string | null {
  const { nodes } = group;
  if (group.end - group.start > SPLICED_AT_MOST || index + nodes.length > doc.childCount) return null;
  const source = text.slice(group.start, group.end);
  const changes: { from: number; to: number; text: string }[] = [];
  for (let i = 0; i < nodes.length; i++) {
    const now = doc.child(index + i);
    if (now === nodes[i] || now.eq(nodes[i])) continue;
    if (now.type !== nodes[i].type) return null;
    const before = blockTexts(nodes[i]);
    const after = blockTexts(now);
    const { prefix, suffix } = commonEnds(before, after);
    if (prefix === before.length && prefix === after.length) return null;
    const typed = after.slice(prefix, after.length - suffix);
    const place = !typed.includes(APART) && placeInSource(source, before, prefix, before.length - suffix);
    if (!place) return null;
    changes.push({ ...place, text: typed });
  }
  if (changes.length === 0) return null;
  changes.sort((a, b) => b.from - a.from);
  let spliced = source;
  let end = Infinity;
  for (const { from, to, text: typed } of changes) {
    if (to > end) return null; // two changes found at one place
    spliced = spliced.slice(0, from) + typed + spliced.slice(to);
    end = from;
  }
  const read = writing.reread(spliced);
  if (read.length !== nodes.length) return null;
  for (let i = 0; i < nodes.length; i++) if (!read[i].eq(doc.child(index + i))) return null;
  return spliced;
}

/**
 * An edited block's source with the edit made in it. A long list, quote or table child by child
 * first, which reads back only the children changed. A shorter block with the characters typed
 * put in its source first, then spliced with the writer's text, whole, which keeps an edit that
 * joins or splits children in the source's spelling, then child by child.
 */
function editedSource(doc: PMNode, text: string, group: SourceGroup, node: PMNode, index: number, writing: BlockWriting): string | null {
  const typed = () => textSplicedGroup(doc, index, text, group, writing);
  const whole = () => splicedSource(text, group, node, writing.written(index), writing);
  const children = () => childSplicedSource(text, group, node, writing);
  return group.end - group.start > CHILD_SPLICED_ABOVE ? (children() ?? typed() ?? whole()) : (typed() ?? whole() ?? children());
}

/** Blocks longer than this are written whole after an edit: checking a splice reads the block again. */
const SPLICED_AT_MOST = 256 * 1024;

/**
 * An edited block's text as its source with the edit made in it, so that the lines the edit did
 * not reach stay as they were: a paragraph wrapped over several lines stays wrapped, a list item
 * or table row keeps its neighbours' spelling. The result must read back as the edited block;
 * otherwise null, and the block is written whole.
 */
function splicedSource(text: string, group: SourceGroup, node: PMNode, after: string, writing: BlockWriting): string | null {
  const source = text.slice(group.start, group.end);
  if (source.length > SPLICED_AT_MOST) return null;
  return splicedText(source, writing.writtenAsRead(group.nodes[0]), after, (text) => {
    const read = writing.reread(text);
    return read.length === 1 && read[0].eq(node);
  });
}

/** The source of an edited block with an edit made in it, when some splice of it reads back. */
function splicedText(source: string, before: string, after: string, readsBack: (text: string) => boolean): string | null {
  for (const spliced of charSplices(source, before, after)) if (readsBack(spliced)) return spliced;
  const spliced = lineSplice(source, before, after);
  return spliced !== null && readsBack(spliced) ? spliced : null;
}

/** Lists, quotes and tables longer than this have their children's edits made in those children's source first. */
const CHILD_SPLICED_ABOVE = 64 * 1024;

/**
 * A list's, quote's or table's source with only the children an edit changed written anew: neither
 * the whole block is written nor read back, and every other child's lines stay as they were. The
 * children kept at both ends are those read; of the ones between, each that stands in for an old
 * child of its kind is spliced into that child's source, the rest are written, and children left
 * over are dropped with their line breaks. A child is written and read back as the only child of
 * a block like its own (an ordered list starting at its number; a table row under the table's
 * header). Null when a splice fails, or for an edit of a table's header.
 */
function childSplicedSource(text: string, group: SourceGroup, node: PMNode, writing: BlockWriting): string | null {
  const old = group.nodes[0];
  const spans = group.children;
  if (!spans || !old.sameMarkup(node)) return null;
  const oldCount = old.childCount;
  const count = node.childCount;
  let first = 0;
  while (first < Math.min(oldCount, count) && node.child(first) === old.child(first)) first++;
  let last = 0;
  while (last < Math.min(oldCount, count) - first && node.child(count - 1 - last) === old.child(oldCount - 1 - last)) last++;
  if (first === count && first === oldCount) return null;
  const isTable = node.type.name === "table";
  // a table's header row and delimiter line, ahead of any row read back
  const head = isTable && spans.length > 1 ? text.slice(spans[0].start, spans[1].start) : "";
  if (isTable && (first === 0 || !head)) return null;
  /** A child's text as written alone in a block like its own; for a table, the row's line. */
  const written = (block: PMNode, index: number): string | null => {
    if (isTable) {
      const lines = writing.writtenAsRead(block.type.create(block.attrs, [block.child(0), block.child(index)])).split("\n");
      return lines.length === 3 && lines.every((line) => line.startsWith("|")) ? lines[2] : null;
    }
    const attrs = block.type.name === "orderedList" ? { ...block.attrs, start: (block.attrs.start ?? 1) + index } : block.attrs;
    return writing.writtenAsRead(block.type.create(attrs, block.child(index)));
  };
  const readsBackAs = (text: string, child: PMNode) => {
    const read = writing.reread(head + text);
    const at = isTable ? 1 : 0;
    return read.length === 1 && read[0].childCount === at + 1 && read[0].child(at).eq(child);
  };
  /** What stands between two children: as read after the first child, or a line break. */
  const gapAfter = (index: number) => (index + 1 < spans.length ? text.slice(spans[index].end, spans[index + 1].start) : "\n");
  // The children between the kept ends are paired with the old ones by identity first: a child
  // left as it was read keeps its lines, however far it stands from the edits around it.
  const oldEnd = oldCount - last;
  const oldIndexOf = new Map<PMNode, number>();
  for (let index = first; index < oldEnd; index++) oldIndexOf.set(old.child(index), index);
  const kept = new Set<PMNode>();
  for (let index = first; index < count - last; index++) kept.add(node.child(index));
  const pieces: string[] = [];
  /** The next old child not passed yet; those passed over unpaired are dropped. */
  let next = first;
  for (let index = first; index < count - last; index++) {
    const child = node.child(index);
    const same = oldIndexOf.get(child);
    // the old child this one is, or stands in for when that one is gone; none for a child put in
    const paired = same !== undefined && same >= next ? same : next < oldEnd && !kept.has(old.child(next)) ? next : null;
    if (pieces.length > 0) pieces.push(gapAfter(Math.max(0, (paired ?? next) - 1)));
    if (paired === null) {
      const after = written(node, index);
      if (after === null) return null;
      pieces.push(after);
      continue;
    }
    next = paired + 1;
    const source = text.slice(spans[paired].start, spans[paired].end);
    if (child === old.child(paired)) {
      pieces.push(source);
      continue;
    }
    const after = written(node, index);
    if (after === null) return null;
    if (!child.sameMarkup(old.child(paired))) {
      pieces.push(after);
      continue;
    }
    const before = written(old, paired);
    // a child whose source no splice reproduces (raw HTML in it) is written anew, alone
    const spliced = before === null ? null : splicedText(source, before, after, (text) => readsBackAs(text, child));
    pieces.push(spliced ?? after);
  }
  // the old children between the kept ends, with the line breaks that go with them
  const oldFirst = first;
  let from: number;
  let to: number;
  if (oldFirst < oldEnd) {
    from = spans[oldFirst].start;
    to = spans[oldEnd - 1].end;
    if (pieces.length === 0) {
      if (oldFirst > 0) from = spans[oldFirst - 1].end;
      else to = spans[oldEnd].start;
    }
  } else if (oldFirst > 0) {
    from = to = spans[oldFirst - 1].end;
    pieces.unshift(gapAfter(oldFirst - 1));
  } else {
    from = to = spans[0].start;
    pieces.push(gapAfter(0));
  }
  return text.slice(group.start, from) + pieces.join("") + text.slice(to, group.end);
}

/**
 * Where the writer spells the block as it was read, line breaks aside (one line where the source
 * wrapped, with the wrapped lines' quote markers and indentation), the edit between the writer's
 * old and new text is made at the same place in the source. The first text that reads back as
 * the edited block is taken: typed text may not start a line where it would open a block.
 */
function* charSplices(source: string, before: string, after: string): Generator<string> {
  // where in the source each character of the writer's old text stands
  const at = new Int32Array(before.length + 1);
  let j = 0;
  for (let i = 0; i < before.length; i++) {
    at[i] = j;
    if (source[j] === before[i] || sameSpelling(source[j], before[i])) j++;
    else if (source[j] === "\n" && before[i] === " ") for (j++; j < source.length && /[ \t>]/.test(source[j]); ) j++;
    else if (before[i] === "\n" && before[i - 1] === "\n") continue; // a blank line the source leaves out
    else return;
  }
  if (j !== source.length) return;
  at[before.length] = j;
  const { prefix, suffix } = commonEnds(before, after);
  const splice = (from: number) =>
    source.slice(0, at[from]) + after.slice(from, after.length - suffix) + source.slice(at[before.length - suffix]);
  yield splice(prefix);
  // the same with the line break before the edit given up to it
  let from = prefix;
  while (from > 0 && at[from] - at[from - 1] > 1) from--;
  if (from !== prefix) yield splice(from);
}

/**
 * Characters the writer may spell differently from the source at the same place: bullets and
 * emphasis delimiters, an ordered list's number ending. A splice aligned on them is still read
 * back before it is used.
 */
const SPELLINGS = ["-*+_", ".)"];
const sameSpelling = (a: string | undefined, b: string) => a !== undefined && SPELLINGS.some((set) => set.includes(a) && set.includes(b));

/** A line's container prefix: quote markers, indentation and a list marker. */
const LINE_PREFIX = /^[ \t>]*(?:(?:[-+*]|\d{1,9}[.)])(?:[ \t]+|$))?/;

/**
 * Where the writer gives the block as many lines as its source, line for line, the lines the edit
 * changed are taken from the writer, each with its source line's list marker and indentation,
 * and every other line from the source.
 */
function lineSplice(source: string, before: string, after: string): string | null {
  const read = source.split("\n");
  const old = before.split("\n");
  const now = after.split("\n");
  if (read.length !== old.length) return null;
  let prefix = 0;
  while (prefix < old.length && prefix < now.length && old[prefix] === now[prefix]) prefix++;
  let suffix = 0;
  while (suffix < old.length - prefix && suffix < now.length - prefix && old[old.length - 1 - suffix] === now[now.length - 1 - suffix]) suffix++;
  const changed = now.slice(prefix, now.length - suffix).map((line, i) => {
    const at = prefix + i;
    if (at >= old.length - suffix) return line;
    const written = old[at].match(LINE_PREFIX)![0];
    const spelled = read[at].match(LINE_PREFIX)![0];
    return written !== spelled && line.startsWith(written) ? spelled + line.slice(written.length) : line;
  });
  return [...read.slice(0, prefix), ...changed, ...read.slice(read.length - suffix)].join("\n");
}
