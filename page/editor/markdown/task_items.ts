import type { MarkdownIt, StateCore, Token } from "markdown-it";

/** The attribute a task item's `li` carries in the display form: "true" when checked, else "false". */
export const CHECKED_ATTRIBUTE = "data-checked";

/**
 * A task item's marker at the start of its first paragraph: a check box, then white space or the
 * end of the paragraph. An item that only holds a marker is an empty task, as the writer writes
 * one (the reader drops the space after the marker with the end of the line).
 */
const MARKER = /^\[([ xX])\](?:[ \t]*\n|[ \t]+|$)/;

/**
 * Task list items: a list item whose first paragraph begins with "[ ]", "[x]" or "[X]" loses that
 * marker and carries its state as an attribute of its `li`. Runs on the block tokens, before their
 * inline content is read, so the marker never reads as a link.
 */
export function useTaskItems(md: MarkdownIt): void {
  md.core.ruler.after("block", "task_items", (state: StateCore) => {
    const tokens = state.tokens;
    for (let i = 0; i + 2 < tokens.length; i++) {
      if (tokens[i].type !== "list_item_open" || tokens[i + 1].type !== "paragraph_open") continue;
      const inline: Token = tokens[i + 2];
      const match = MARKER.exec(inline.content);
      if (!match) continue;
      inline.content = inline.content.slice(match[0].length);
      tokens[i].attrSet(CHECKED_ATTRIBUTE, match[1] === " " ? "false" : "true");
    }
  });
}

/** The marker the writer puts before a task item's first paragraph. */
export function taskMarker(checked: boolean): string {
  return checked ? "[x]" : "[ ]";
}
