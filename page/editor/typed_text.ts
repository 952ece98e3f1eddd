import { TextSelection } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";

/**
 * Puts a typed character into the document with a transaction instead of letting the engine's
 * own editing insert it. The engine's insertion works over the whole editable element (seconds
 * per key in a list or table of many thousands of rows); the transaction touches one text node.
 * Input rules still see the character first, as they do for the engine's insertions.
 *
 * Returns false (the engine inserts, as before) for anything but a plain character typed over a
 * caret or a selection inside one text block: compositions never reach here (the editor keeps
 * them away from key handlers), nor do shortcuts.
 */
export function insertTypedCharacter(view: EditorView, event: KeyboardEvent): boolean {
  if (event.defaultPrevented || (event.ctrlKey && !event.altKey) || event.metaKey || event.isComposing || !event.charCode) return false;
  const text = String.fromCharCode(event.charCode);
  if (/[\r\n]/.test(text)) return false;
  const { selection } = view.state;
  if (!(selection instanceof TextSelection) || !selection.$from.sameParent(selection.$to)) return false;
  if (!selection.$from.parent.inlineContent) return false;
  const { from, to } = selection;
  const insert = () => view.state.tr.insertText(text, from, to);
  if (!view.someProp("handleTextInput", (handle) => handle(view, from, to, text, insert))) view.dispatch(insert().scrollIntoView());
  return true;
}
