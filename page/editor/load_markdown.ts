import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { inputPending } from "./input_pending";
import { setCurrentDir } from "./extensions/md_context";
import { MarkdownDocReader, wholeTextBlocks } from "./markdown/doc_builder";
import { withSourceRecord, type SourceRecord } from "./markdown/kept_source";

/** Texts longer than this are shown after their first blocks are read, the rest following. */
const LONG_TEXT = 256 * 1024;
/** The first blocks of a long text: about a few screens, ending with a paragraph. */
const FIRST_BLOCKS = 80;
/** Blocks read ahead are added to the document this many at a time: each addition is a task. */
const ADDED_AT_ONCE = 500;

/** The blocks of a long Markdown file that are still being read into the editor. */
export interface PendingBlocks {
  /** Reads on for about `ms` (less when input waits); true once every block is in the document. */
  step(ms: number): boolean;
  /** Reads and adds all the rest now. */
  finish(): void;
}

type WholeReading = () => { blocks: ProseMirrorNode[]; source: SourceRecord };

/**
 * Shows a Markdown file: the same document as setting the display form as content, built
 * straight from the reader's tokens, with one change notification. A long file shows its first
 * blocks at once and gives back the rest as pending: whoever reads or edits the whole document
 * finishes it first. The rest is added at the end, outside the undo history and without a
 * change notification. The editor keeps the text read, so that untouched blocks are written
 * back as they were.
 */
export function loadMarkdown(editor: Editor, markdown: string, currentDir: string, { longText = LONG_TEXT } = {}): PendingBlocks | null {
  setCurrentDir(editor, currentDir);
  const reader = new MarkdownDocReader(markdown, currentDir, editor.schema);
  // The first part ends with a paragraph: a document ending otherwise would get a trailing one.
  const first =
    markdown.length > longText
      ? reader.read((blocks) => blocks.length >= FIRST_BLOCKS && blocks[blocks.length - 1].type.name === "paragraph")
      : reader.read();
  const readWhole: WholeReading = () => wholeTextBlocks(markdown, currentDir, editor.schema);
  const { blocks, source } = reader.exact ? { blocks: first, source: reader.source } : readWhole();
  editor.commands.setContent(editor.schema.topNodeType.createAndFill(null, blocks)!.content);
  editor.view.dispatch(withSourceRecord(editor.state.tr, source).setMeta("addToHistory", false));
  return reader.done ? null : pendingBlocks(editor, reader, readWhole);
}

/**
 * The rest of a reading; `readWhole` reads the text again whole, for when the reading in pieces
 * turns out not to be exact.
 */
function pendingBlocks(editor: Editor, reader: MarkdownDocReader, readWhole: WholeReading): PendingBlocks {
  let waiting: ProseMirrorNode[] = [];
  /** The document as the reading last left it: another one means the user typed into it. */
  let read = editor.state.doc;
  const change = (from: number, nodes: ProseMirrorNode[], source?: SourceRecord) => {
    const { state, view } = editor;
    let tr = state.tr.replaceWith(from, state.doc.content.size, nodes);
    if (source) tr = withSourceRecord(tr, source);
    view.dispatch(tr.setMeta("addToHistory", false).setMeta("preventUpdate", true).setMeta("preventAutolink", true));
    read = editor.state.doc;
  };
  const add = () => {
    // A text read whole replaces the blocks read in pieces, unless the user typed into them:
    // typing is never dropped, and untouched blocks are still written back as they were read.
    if (reader.done && !reader.exact && editor.state.doc === read) {
      const whole = readWhole();
      change(0, whole.blocks, whole.source);
    } else if (waiting.length > 0) change(editor.state.doc.content.size, waiting);
    waiting = [];
  };
  return {
    step(ms) {
      const start = performance.now();
      waiting.push(...reader.read(() => performance.now() - start > ms || inputPending()));
      if (reader.done || waiting.length >= ADDED_AT_ONCE) add();
      return reader.done;
    },
    finish() {
      waiting.push(...reader.read());
      add();
    },
  };
}
