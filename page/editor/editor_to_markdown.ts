import type { Editor } from "@tiptap/core";
import type { Node as PMNode } from "@tiptap/pm/model";
import { getCurrentDir } from "./extensions/md_context";
import { MarkdownDocReader } from "./markdown/doc_builder";
import { keptMarkdownParts, sourceRecordOf } from "./markdown/kept_source";
import { blockMarkdown, blockSeparator, docMarkdownParts, docToMarkdown } from "./markdown/to_markdown";

/** The editor's document as Markdown; the fallback when there is no editor to ask. */
export function editorToMarkdown(editor: Editor | null | undefined, fallback = ""): string {
  if (!editor?.state) return fallback;
  return docToMarkdown(editor.state.doc, getCurrentDir(editor));
}

export interface MarkdownOptions {
  /** Write every block through the writer, as if none had been read from a file. */
  normalise?: boolean;
}

/**
 * The editor's document as the pieces of its Markdown, in order (see docMarkdownParts). Blocks
 * the user did not touch are written as they were read, unless `normalise` is asked for.
 */
export function editorMarkdownParts(editor: Editor, { normalise = false }: MarkdownOptions = {}): string[] {
  const { doc, schema } = editor.state;
  const currentDir = getCurrentDir(editor);
  const record = normalise ? null : sourceRecordOf(editor.state);
  if (!record) return docMarkdownParts(doc, currentDir);
  return keptMarkdownParts(doc, record, {
    written: (index) => blockMarkdown(doc, index, currentDir),
    writtenAsRead: (node: PMNode) => blockMarkdown(schema.topNodeType.create(null, node), 0, currentDir),
    separator: blockSeparator,
    reread: (text) => new MarkdownDocReader(text, currentDir, schema).read(),
  });
}
