import type { Editor } from "@tiptap/core";
import { Fragment, type Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Selection, type Transaction } from "@tiptap/pm/state";
import { inputPending } from "./input_pending";
import { setCurrentDir } from "./extensions/md_context";
import { MarkdownDocReader, wholeTextBlocks } from "./markdown/doc_builder";
import { leadingBlocks } from "./markdown/leading_blocks";
import { withSourceRecord, type SourceRecord } from "./markdown/kept_source";

/** Texts longer than this are shown after their first blocks are read, the rest following. */
const LONG_TEXT = 256 * 1024;
/** The first blocks of a long text: about a few screens, ending with a paragraph. */
const FIRST_BLOCKS = 80;
/** A block whose text is longer is shown by its first children ahead of its reading. */
const READ_AHEAD_OF = 64 * 1024;
/** Blocks read ahead are added to the document this many at a time: each addition is a task. */
const ADDED_AT_ONCE = 500;
/** The children of a long block are added this many at a time at first, after its first ones. */
const CHILDREN_AT_ONCE = 200;
/** How long adding a long block's children may take in one task, in milliseconds. */
const CHILDREN_TASK = 16;
/** The most additions a long block's children are made in. */
const CHILDREN_ADDITIONS = 40;

/** The blocks of a long Markdown file that are still being read into the editor. */
export interface PendingBlocks {
  /** Reads on for about `ms` (less when input waits); true once every block is in the document. */
  step(ms: number): boolean;
  /** Reads and adds all the rest now. */
  finish(): void;
  /**
   * Whether an edit must wait for the rest: blocks are shown that the reading has not reached,
   * or the caret is in the editor's empty paragraph after the blocks placed, where the next go.
   */
  readonly partial: boolean;
}

type WholeReading = () => { blocks: ProseMirrorNode[]; source: SourceRecord };

/** Blocks shown before they were read: the last holds only its first children. */
interface ShownAhead {
  /** The index of the first in the document. */
  index: number;
  blocks: ProseMirrorNode[];
}

/** A block in the document that has the first children of `node`, up to `next`; the rest follow. */
interface ChildrenToAdd {
  index: number;
  node: ProseMirrorNode;
  next: number;
}

/**
 * Shows a Markdown file: the same document as setting the display form as content, built
 * straight from the reader's tokens, with one change notification. A long file shows its first
 * blocks at once and gives back the rest as pending: whoever reads or edits the whole document
 * finishes it first. When the first blocks reach into a long one (a file that is one long list),
 * its first children are shown, read from the text ahead of it, and checked once it is read. The
 * rest is added at the end, outside the undo history and without a change notification. The
 * editor keeps the text read, so that untouched blocks are written back as they were.
 */
export function loadMarkdown(editor: Editor, markdown: string, currentDir: string, { longText = LONG_TEXT } = {}): PendingBlocks | null {
  setCurrentDir(editor, currentDir);
  const reader = new MarkdownDocReader(markdown, currentDir, editor.schema);
  // The first part ends with a paragraph: a document ending otherwise would get a trailing one.
  const enough = (blocks: ProseMirrorNode[]) => blocks.length >= FIRST_BLOCKS && blocks[blocks.length - 1].type.name === "paragraph";
  const long = markdown.length > longText;
  const first = long ? reader.read(enough, READ_AHEAD_OF) : reader.read();
  let ahead: ShownAhead | null = null;
  if (reader.stoppedAt !== null) {
    const blocks = leadingBlocks(reader.text.slice(reader.stoppedAt), currentDir, editor.schema);
    if (blocks) ahead = { index: first.length, blocks };
    else first.push(...reader.read(enough));
  }
  const readWhole: WholeReading = () => wholeTextBlocks(markdown, currentDir, editor.schema);
  const { blocks, source } = reader.exact ? { blocks: first, source: reader.source } : readWhole();
  editor.commands.setContent(editor.schema.topNodeType.createAndFill(null, ahead ? [...blocks, ...ahead.blocks] : blocks)!.content);
  editor.view.dispatch(withSourceRecord(editor.state.tr, source).setMeta("addToHistory", false));
  const shown = blocks.length + (ahead?.blocks.length ?? 0);
  return reader.done && !ahead ? null : pendingBlocks(editor, reader, readWhole, shown, ahead);
}

/** Where the top-level block at `index` starts. */
function startOfIn(doc: ProseMirrorNode, index: number): number {
  let pos = 0;
  for (let i = 0; i < index; i++) pos += doc.child(i).nodeSize;
  return pos;
}

/**
 * The rest of a reading, after the `shown` blocks the document starts with; `readWhole` reads the
 * text again whole, for when the reading in pieces turns out not to be exact.
 */
function pendingBlocks(editor: Editor, reader: MarkdownDocReader, readWhole: WholeReading, shown: number, shownAhead: ShownAhead | null): PendingBlocks {
  let waiting: ProseMirrorNode[] = [];
  let ahead = shownAhead;
  let children: ChildrenToAdd | null = null;
  let childrenAtOnce = CHILDREN_AT_ONCE;
  /** The document as the reading last left it: another one means the user changed it. */
  let read = editor.state.doc;
  /**
   * How many top-level blocks the reading has placed. After them the editor may have put an empty
   * paragraph, for a document must end with one: blocks read later take its place.
   */
  let placed = shown;
  /** Whether the user changed the document since it was shown: they may have, whenever it is not `read`. */
  let edited = false;
  const untouched = () => !(edited ||= editor.state.doc !== read);
  const dispatch = (tr: Transaction) => {
    untouched();
    editor.view.dispatch(tr.setMeta("addToHistory", false).setMeta("preventUpdate", true).setMeta("preventAutolink", true));
    read = editor.state.doc;
  };
  const startOf = (index: number) => startOfIn(editor.state.doc, index);
  /** Puts `nodes` in place of the document's blocks from `index` on. */
  const place = (index: number, nodes: ProseMirrorNode[], source?: SourceRecord) => {
    const from = startOf(index);
    const caretReplaced = editor.state.selection.from >= from;
    let tr = editor.state.tr.replaceWith(from, editor.state.doc.content.size, nodes);
    // A caret put at the start before the first blocks came stays at the start: mapped, it
    // would follow the blocks replaced to their end, and the screen with it.
    if (index === 0 && caretReplaced) tr = tr.setSelection(Selection.atStart(tr.doc));
    if (source) tr = withSourceRecord(tr, source);
    dispatch(tr);
    placed = index + nodes.length;
  };
  /** The empty paragraph the editor put after the blocks placed, as the reading last left the document. */
  const trailing = () => (read.childCount > placed ? read.lastChild : null);
  /**
   * Where blocks read next go: after those placed, or, once the user changed the document, at its
   * end, in place of the editor's empty paragraph unless the user typed into it.
   */
  const nextIndex = () => {
    const doc = editor.state.doc;
    if (untouched()) return placed;
    const last = trailing();
    return last !== null && doc.lastChild === last ? doc.childCount - 1 : doc.childCount;
  };

  /** Adds the blocks read, a long one with only its first children. */
  const add = () => {
    // A text read whole replaces the blocks read in pieces, unless the user typed into them:
    // typing is never dropped, and untouched blocks are still written back as they were read.
    if (reader.done && !reader.exact && untouched()) {
      const whole = readWhole();
      place(0, whole.blocks, whole.source);
      ahead = children = null;
      waiting = [];
      return;
    }
    if (waiting.length === 0) return;
    const long = waiting.findIndex((node) => node.childCount > CHILDREN_AT_ONCE && !node.inlineContent);
    const added = long < 0 ? waiting : waiting.slice(0, long + 1);
    const index = nextIndex();
    if (long >= 0) {
      const node = waiting[long];
      added[long] = node.copy(Fragment.fromArray(node.children.slice(0, CHILDREN_AT_ONCE)));
      children = { index: index + long, node, next: CHILDREN_AT_ONCE };
    }
    place(index, added);
    waiting = long < 0 ? [] : waiting.slice(long + 1);
  };

  /**
   * Where the block getting its children starts now. The user may have typed since the reading
   * last left the document: the block has moved by a change wholly before it, or grown by one
   * wholly inside it. Null when a change reaches across its edges (joined, split or deleted).
   */
  const fillingBlockStart = (index: number): number | null => {
    const doc = editor.state.doc;
    const oldStart = startOfIn(read, index);
    const start = read.content.findDiffStart(doc.content);
    if (start === null) return oldStart;
    let { a: endA, b: endB } = read.content.findDiffEnd(doc.content)!;
    // A change next to its like (a letter typed after the same letter) can be told at both ends:
    // the changed spans then start at `start`.
    if (endA < start) [endA, endB] = [start, endB + start - endA];
    else if (endB < start) [endA, endB] = [endA + start - endB, start];
    const oldEnd = oldStart + read.child(index).nodeSize;
    const now = endA <= oldStart ? oldStart + endB - endA : (start > oldStart && endA < oldEnd) || start >= oldEnd ? oldStart : null;
    if (now === null) return null;
    const $now = doc.resolve(now);
    return $now.depth === 0 && $now.nodeAfter?.sameMarkup(read.child(index)) ? now : null;
  };

  /** Adds the next of a long block's children, or all of them. */
  const addChildren = (count: number) => {
    const { index, node, next } = children!;
    const end = Math.min(node.childCount, next + count);
    const added: ProseMirrorNode[] = [];
    for (let i = next; i < end; i++) added.push(node.child(i));
    children!.next = end;
    if (end === node.childCount) children = null;
    const from = fillingBlockStart(index);
    if (from !== null) {
      const $from = editor.state.doc.resolve(from);
      if (children) children.index = $from.index(0);
      dispatch(editor.state.tr.insert(from + $from.nodeAfter!.nodeSize - 1, added));
    } else {
      // The user joined, split or deleted the block while it was short: its other children
      // follow as a block of their own, so that nothing read is lost.
      for (let i = end; i < node.childCount; i++) added.push(node.child(i));
      children = null;
      place(nextIndex(), [node.copy(Fragment.from(added))]);
    }
  };

  /**
   * Once the blocks shown ahead are read: when they are what was read, the rest of the last
   * one's children follow; otherwise the blocks read take their place.
   */
  const settle = () => {
    const { index, blocks } = ahead!;
    const count = blocks.length;
    if (!reader.done && waiting.length < count) return;
    ahead = null;
    const last = waiting[count - 1];
    const shown = blocks[count - 1];
    const held =
      waiting.length >= count &&
      blocks.every((block, i) => i === count - 1 || block.eq(waiting[i])) &&
      last.sameMarkup(shown) &&
      shown.childCount <= last.childCount &&
      shown.children.every((child, i) => child.eq(last.child(i)));
    if (held) {
      children = { index: index + count - 1, node: last, next: shown.childCount };
      if (untouched()) {
        // The very nodes read take the place of their equals shown, which keeps them drawn: a
        // save tells the blocks and children left untouched by identity.
        // The selection stays where it was: the nodes are equal, every position the same.
        const first = last.copy(Fragment.fromArray(last.children.slice(0, shown.childCount)));
        const { selection } = editor.state;
        const tr = editor.state.tr.replaceWith(startOf(index), startOf(index + count), [...waiting.slice(0, count - 1), first]);
        dispatch(tr.setSelection(Selection.fromJSON(tr.doc, selection.toJSON())));
      } else {
        addChildren(Infinity);
      }
      waiting = waiting.slice(count);
    } else if (untouched()) {
      place(index, waiting);
      waiting = [];
    } else {
      // never drops what the user typed: the blocks read follow theirs
      waiting = waiting.slice(count - 1);
    }
  };

  return {
    step(ms) {
      const start = performance.now();
      // A text read whole replaces the blocks read in pieces when these turn out to read otherwise.
      const wholeInstead = () => reader.done && !reader.exact && untouched();
      if (children && !wholeInstead()) {
        // as many as took about one task's time the last time
        const count = childrenAtOnce;
        addChildren(count);
        const took = performance.now() - start;
        // Each addition also costs the view a walk over the block's children: a block is added
        // in a bounded number of them.
        const fewest = Math.ceil((children?.node.childCount ?? 0) / CHILDREN_ADDITIONS);
        childrenAtOnce = Math.max(20, fewest, Math.min(2000, Math.round((count * CHILDREN_TASK) / Math.max(took, 1))));
        return false;
      }
      waiting.push(...reader.read(() => performance.now() - start > ms || inputPending()));
      if (ahead) settle();
      if (wholeInstead() || (!ahead && !children && (reader.done || waiting.length >= ADDED_AT_ONCE))) add();
      return reader.done && !ahead && !children && waiting.length === 0;
    },
    finish() {
      waiting.push(...reader.read());
      if (ahead) settle();
      if (!reader.exact && untouched()) return add();
      do {
        if (children) addChildren(Infinity);
        add();
      } while (children || waiting.length > 0);
    },
    get partial() {
      const { doc, selection } = editor.state;
      const last = trailing();
      return ahead !== null || (last !== null && doc.lastChild === last && selection.$head.index(0) === doc.childCount - 1);
    },
  };
}
