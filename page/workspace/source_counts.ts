// Word and line counts of source mode's text, by the same rules as `countWords` and
// `countTextLines`, worked out per leaf of the editor's text tree. Leaves are immutable and shared
// between versions of a document, so after a keystroke only the leaf it changed is counted again.
import type { Text } from "@codemirror/state";
import { inIdleSlices } from "./background";
import { countWords } from "./counting";

export interface TextCounts {
  words: number;
  lines: number;
}

/**
 * One leaf's share. A line break is passed over when the line before it is empty and the break
 * before that line was counted, so a leaf's count depends on whether the break ahead of it was
 * counted: both cases are kept, indexed by that flag (0 or 1).
 */
interface LeafCounts {
  words: number;
  /** Breaks counted between the leaf's own lines. */
  breaks: [number, number];
  /** Whether the break ahead of the leaf's last line was counted. */
  countedBeforeLast: [boolean, boolean];
  /** The last line is empty once a line break after it takes its trailing CR. */
  lastEmpty: boolean;
}

const leafCounts = new WeakMap<Text, LeafCounts>();

/** Empty once a following line break has taken a trailing CR (CR LF counts as one break). */
const emptyLine = (line: string) => line === "" || line === "\r";

function countLeaf(leaf: Text): LeafCounts {
  let cached = leafCounts.get(leaf);
  if (cached) return cached;
  const text = leaf.toString();
  const lines = text.split("\n");
  const breaks: [number, number] = [0, 0];
  const countedBeforeLast: [boolean, boolean] = [false, true];
  for (const start of [0, 1] as const) {
    let counted = start === 1;
    for (let i = 0; i < lines.length - 1; i++) {
      counted = !(counted && emptyLine(lines[i]));
      if (counted) breaks[start]++;
    }
    countedBeforeLast[start] = counted;
  }
  cached = { words: countWords(text), breaks, countedBeforeLast, lastEmpty: emptyLine(lines[lines.length - 1]) };
  leafCounts.set(leaf, cached);
  return cached;
}

function forEachLeaf(text: Text, visit: (leaf: Text) => void): void {
  if (text.children === null) visit(text);
  else for (const child of text.children) forEachLeaf(child, visit);
}

/** `countWords` and `countTextLines` of the document's text, without joining it. */
export function countDocument(doc: Text): TextCounts {
  let words = 0;
  let lines = 1;
  let counted = false;
  let previous: LeafCounts | null = null;
  forEachLeaf(doc, (leaf) => {
    const share = countLeaf(leaf);
    // Line breaks between words are white space: the words of leaves simply add up.
    words += share.words;
    if (previous) {
      // The break between the previous leaf's last line and this leaf's first.
      counted = !(counted && previous.lastEmpty);
      if (counted) lines++;
    }
    const index = counted ? 1 : 0;
    lines += share.breaks[index];
    counted = share.countedBeforeLast[index];
    previous = share;
  });
  return { words, lines };
}

/**
 * Counts the leaves of `doc` ahead, in idle slices, so that the first count after an edit only
 * counts the leaf the edit made. Gives the function that calls it off.
 */
export function countAhead(doc: Text): () => void {
  const leaves: Text[] = [];
  forEachLeaf(doc, (leaf) => leaves.push(leaf));
  let next = 0;
  return inIdleSlices(() => {
    countLeaf(leaves[next++]);
    return next < leaves.length;
  });
}
