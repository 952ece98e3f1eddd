// Source mode's text, wherever it is held: a plain string while no editor shows it, the source
// editor's own document while one does. Readers take it whole only when they need it (a save, a
// leaving), so a keystroke never copies it.
import { countTextLines, countWords } from "./counting";
import type { TextCounts } from "./source_counts";

export interface SourceText {
  /** The whole text. */
  text(): string;
  /** Puts a new text in place of the whole. */
  replace(text: string): void;
  /** `countWords` and `countTextLines` of the text. */
  counts(): TextCounts;
}

export function plainSourceText(initial: string): SourceText {
  let text = initial;
  return {
    text: () => text,
    replace: (next) => void (text = next),
    counts: () => ({ words: countWords(text), lines: countTextLines(text) }),
  };
}
