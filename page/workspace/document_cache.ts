// Whole-document results built from per-block pieces. ProseMirror nodes are immutable and a
// change replaces only the blocks it touches, so the pieces of untouched top-level blocks are
// reused: after a keystroke only one block is serialised or counted again.
import { getHTMLFromFragment } from "@tiptap/core";
import { Fragment, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";
import { CHILDREN_KEPT_ABOVE, writeBlockHTML, writeChildAhead } from "../editor/markdown/display_form_writer";
import { blockMarkdown } from "../editor/markdown/to_markdown";
import { inIdleSlices } from "./background";
import { countWords } from "./counting";
import { flattened } from "../editor/flat_string";

const blockHTMLCache = new WeakMap<ProseMirrorNode, string>();

/**
 * One top-level block's display form: written as text where that gives the DOM serialiser's exact
 * output, serialised through the DOM where it may not.
 */
export function blockHTML(block: ProseMirrorNode, schema: Schema): string {
  let html = blockHTMLCache.get(block);
  if (html === undefined) {
    html = flattened(writeBlockHTML(block, schema) ?? getHTMLFromFragment(Fragment.from(block), schema));
    blockHTMLCache.set(block, html);
  }
  return html;
}

/** The document's HTML display form, the same text as serialising it whole. */
export function documentHTML(doc: ProseMirrorNode, schema: Schema): string {
  const parts: string[] = [];
  doc.forEach((block) => parts.push(blockHTML(block, schema)));
  return parts.join("");
}

/**
 * Works out each top-level block's display form and Markdown ahead, so the first backup or save
 * after a load finds them cached rather than paying for the whole document at once. The work goes
 * on in idle slices (see `inIdleSlices`; `sliceMs` where the engine has no idle callbacks),
 * between a keystroke's frames rather than in their way. A slice does at least one block and
 * never splits one.
 * Returns a function that stops the work; it also ends by itself once every block is done, and
 * then calls `onDone`. Blocks an edit replaces meanwhile are simply done for nothing.
 */
export function prepareDocumentCaches(
  doc: ProseMirrorNode,
  schema: Schema,
  currentDir: string,
  { sliceMs = 8, onDone }: { sliceMs?: number; onDone?: () => void } = {},
): () => void {
  let index = 0;
  /** The next child of a long block to write ahead. */
  let child = 0;
  return inIdleSlices(() => {
    if (index < doc.childCount) {
      const block = doc.child(index);
      if (block.childCount > CHILDREN_KEPT_ABOVE && !block.inlineContent && child < block.childCount) {
        // a long block a few children at a time, so that no slice overruns
        for (const end = Math.min(block.childCount, child + CHILDREN_AHEAD); child < end; child++) writeChildAhead(block.child(child), schema);
        return true;
      }
      blockHTML(block, schema);
      // A long block read from the file is written from its text when saved; edited, from the
      // children changed: its whole Markdown is not needed ahead.
      if (block.nodeSize <= MARKDOWN_AHEAD_AT_MOST) blockMarkdown(doc, index, currentDir);
      index++;
      child = 0;
    }
    if (index < doc.childCount) return true;
    onDone?.();
    return false;
  }, sliceMs);
}

/** Children of a long block written ahead in one step. */
const CHILDREN_AHEAD = 16;
/** Blocks whose Markdown is written ahead: no longer than this. */
const MARKDOWN_AHEAD_AT_MOST = 64 * 1024;

interface BlockWords {
  words: number;
  /** The text starts or ends with a character that joins a word across the block boundary. */
  joinsAtStart: boolean;
  joinsAtEnd: boolean;
}

const blockWords = new WeakMap<ProseMirrorNode, BlockWords | null>();
const JOINING = /[^\s\u4E00-\u9FFF\u3400-\u4DBF]/;
/** Blocks with more children than this (one long list, say) are counted child by child, each kept. */
const COUNTED_BY_CHILDREN = 64;

function wordsOf(block: ProseMirrorNode): BlockWords | null {
  let cached = blockWords.get(block);
  if (cached === undefined) {
    if (!block.inlineContent && block.childCount > COUNTED_BY_CHILDREN) {
      cached = wordsOfChildren(block);
    } else {
      const text = block.textContent;
      cached =
        text === ""
          ? null
          : { words: countWords(text), joinsAtStart: JOINING.test(text[0]), joinsAtEnd: JOINING.test(text[text.length - 1]) };
    }
    blockWords.set(block, cached);
  }
  return cached;
}

/**
 * Words of a node's text content, where its children follow each other with nothing between: a
 * word that ends one child and one that starts the next are a single word.
 */
function wordsOfChildren(node: ProseMirrorNode): BlockWords | null {
  let total: BlockWords | null = null;
  node.forEach((child) => {
    const current = wordsOf(child);
    if (current === null) return;
    if (total === null) total = { ...current };
    else {
      total.words += current.words - (total.joinsAtEnd && current.joinsAtStart ? 1 : 0);
      total.joinsAtEnd = current.joinsAtEnd;
    }
  });
  return total;
}

/** Words of the document's text content (see `wordsOfChildren`). */
export function documentWords(doc: ProseMirrorNode): number {
  return wordsOfChildren(doc)?.words ?? 0;
}
