import type { Editor } from "@tiptap/core";
import { setCurrentDir } from "./extensions/md_context";
import { markdownToDoc } from "./markdown/doc_builder";

/**
 * Shows a Markdown file: the same document as setting the display form as content, built
 * straight from the reader's tokens, with one change notification.
 */
export function loadMarkdown(editor: Editor, markdown: string, currentDir: string): void {
  setCurrentDir(editor, currentDir);
  editor.commands.setContent(markdownToDoc(markdown, currentDir, editor.schema).content);
}
