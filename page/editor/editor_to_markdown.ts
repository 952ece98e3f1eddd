import type { Editor } from "@tiptap/core";
import { getCurrentDir } from "./extensions/md_context";
import { docMarkdownParts, docToMarkdown } from "./markdown/to_markdown";

/** The editor's document as Markdown; the fallback when there is no editor to ask. */
export function editorToMarkdown(editor: Editor | null | undefined, fallback = ""): string {
  if (!editor?.state) return fallback;
  return docToMarkdown(editor.state.doc, getCurrentDir(editor));
}

/** The editor's document as the pieces of its Markdown, in order (see docMarkdownParts). */
export function editorMarkdownParts(editor: Editor): string[] {
  return docMarkdownParts(editor.state.doc, getCurrentDir(editor));
}
