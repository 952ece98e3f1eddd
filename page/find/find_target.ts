// What the find bar works on: the rich editor's document, or source mode's text. Both keep
// their matches in step with edits; the bar only asks, steps and replaces.
import type { Matcher } from "./matcher";

export interface FindTarget {
  /** The number of matches and the current index (-1 when there is none). */
  position(): { count: number; current: number };
  /** Runs `listener` after every change of the target's text, selection or matches. */
  subscribe(listener: () => void): () => void;
  /**
   * Searches the whole text anew (null: no search) and makes the first match current; `reveal`
   * also selects it and scrolls it into view.
   */
  search(matcher: Matcher | null, reveal: boolean): void;
  /** Makes the match at `index` of the list current, selects it and scrolls it into view. */
  show(index: number): void;
  /** Replaces the current match (or the first) as the editor inserts text; false when nothing matched. */
  replace(matcher: Matcher, replacement: string): boolean;
  /** Replaces every match with plain text, as one change and one undo step; the number replaced. */
  replaceAll(matcher: Matcher, replacement: string): number;
  /** Searches again, now, what changed since the last search (done by itself when typing pauses). */
  settle(): void;
  /** Gives the keyboard focus to the editor. */
  focus(): void;
}

/** The index the next button goes to: wraps from the last match to the first. */
export function nextIndex(current: number, count: number): number {
  return count === 0 ? -1 : (current + 1) % count;
}

/** The index the previous button goes to: wraps from the first match to the last. */
export function previousIndex(current: number, count: number): number {
  return count === 0 ? -1 : (current - 1 + count) % count;
}

/** The index Enter in the find field goes to: stops at the last match. */
export function enterIndex(current: number, count: number): number {
  return count === 0 ? -1 : Math.min(current + 1, count - 1);
}
