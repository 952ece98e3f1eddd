// Inserting a node from a menu or a prompt: the caret ends up after the node, so that the next
// key goes on writing after it instead of replacing it. The editor's own insert leaves an atom
// (a formula, an image) selected as a whole when it lands at the end of a block or in place of
// an empty paragraph.
import type { ChainedCommands, CommandProps, Editor, JSONContent } from "@tiptap/core";
import { NodeSelection, TextSelection, type Transaction } from "@tiptap/pm/state";

/** Turns a node selection left by an insert into a caret just after that node. */
export function caretAfterInsertedNode(tr: Transaction): void {
  const { selection } = tr;
  if (!(selection instanceof NodeSelection)) return;
  const after = selection.to;
  const $after = tr.doc.resolve(after);
  if ($after.parent.inlineContent) {
    tr.setSelection(TextSelection.create(tr.doc, after));
    return;
  }
  if ($after.nodeAfter?.isTextblock) {
    tr.setSelection(TextSelection.create(tr.doc, after + 1));
    return;
  }
  // A block node followed by nothing to write in: a new paragraph after it, as after a rule.
  const paragraph = tr.doc.type.schema.nodes.paragraph;
  if (paragraph && $after.parent.canReplaceWith($after.index(), $after.index(), paragraph)) {
    tr.insert(after, paragraph.create());
    tr.setSelection(TextSelection.create(tr.doc, after + 1));
  }
}

/** Adds the insert of `content` to a command chain, with the caret after it. */
export function insertNode(chain: ChainedCommands, content: JSONContent): ChainedCommands {
  return chain.insertContent(content).command(({ tr }: CommandProps) => {
    caretAfterInsertedNode(tr);
    return true;
  });
}

/** Inserts `content` at the editor's selection after focusing it, with the caret after it. */
export function insertNodeInEditor(editor: Editor, content: JSONContent): boolean {
  return insertNode(editor.chain().focus(), content).run();
}
