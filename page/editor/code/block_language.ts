// The language a code block is highlighted in: its own when the highlighter knows it, otherwise
// the guess from a sample of its start. A guess is made once per block: a block made from
// another by an edit keeps the other's guess, unless the other was shorter than the sample.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { DETECTION_SAMPLE, highlightLanguage, isKnownLanguage } from "./highlighter";

const guessed = new WeakMap<ProseMirrorNode, string | null>();

export function blockLanguage(block: ProseMirrorNode): string | null {
  const own = block.attrs.language as string | null;
  if (isKnownLanguage(own)) return own;
  let guess = guessed.get(block);
  if (guess === undefined) {
    const text = block.textContent;
    guess = text ? highlightLanguage(null, text) : null;
    guessed.set(block, guess);
  }
  return guess;
}

/** `block`, made from `previous` by an edit, keeps its guessed language. */
export function carryLanguage(previous: ProseMirrorNode, block: ProseMirrorNode): void {
  if (previous === block || guessed.has(block) || previous.attrs.language !== block.attrs.language) return;
  const guess = guessed.get(previous);
  if (guess !== undefined && previous.content.size >= DETECTION_SAMPLE) guessed.set(block, guess);
}
