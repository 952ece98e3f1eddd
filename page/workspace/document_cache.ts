// Whole-document results built from per-block pieces. ProseMirror nodes are immutable and a
// change replaces only the blocks it touches, so the pieces of untouched top-level blocks are
// reused: after a keystroke only one block is serialised or counted again.
import { getHTMLFromFragment } from "@tiptap/core";
import { Fragment, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";
import { countWords } from "./counting";

const blockHTML = new WeakMap<ProseMirrorNode, string>();

/** The document's HTML display form, the same text as serialising it whole. */
export function documentHTML(doc: ProseMirrorNode, schema: Schema): string {
  const parts: string[] = [];
  doc.forEach((block) => {
    let html = blockHTML.get(block);
    if (html === undefined) {
      html = getHTMLFromFragment(Fragment.from(block), schema);
      blockHTML.set(block, html);
    }
    parts.push(html);
  });
  return parts.join("");
}

interface BlockWords {
  words: number;
  /** The text starts or ends with a character that joins a word across the block boundary. */
  joinsAtStart: boolean;
  joinsAtEnd: boolean;
}

const blockWords = new WeakMap<ProseMirrorNode, BlockWords | null>();
const JOINING = /[^\s\u4E00-\u9FFF\u3400-\u4DBF]/;

function wordsOf(block: ProseMirrorNode): BlockWords | null {
  let cached = blockWords.get(block);
  if (cached === undefined) {
    const text = block.textContent;
    cached =
      text === ""
        ? null
        : { words: countWords(text), joinsAtStart: JOINING.test(text[0]), joinsAtEnd: JOINING.test(text[text.length - 1]) };
    blockWords.set(block, cached);
  }
  return cached;
}

/**
 * Words of the document's text content, where blocks follow each other with nothing between:
 * a word that ends one block and one that starts the next are a single word.
 */
export function documentWords(doc: ProseMirrorNode): number {
  let total = 0;
  let previous: BlockWords | null = null;
  doc.forEach((block) => {
    const current = wordsOf(block);
    if (current === null) return;
    total += current.words;
    if (previous?.joinsAtEnd && current.joinsAtStart) total--;
    previous = current;
  });
  return total;
}
