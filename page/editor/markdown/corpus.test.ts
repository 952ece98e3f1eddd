// @vitest-environment jsdom
import { expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { editorToMarkdown } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";
import { readmeCorpus } from "../fixtures/readme_corpus";
import { markdownToDisplay } from "./markdown_to_display";

const corpus = readmeCorpus;

const editor = createEditor();

test("the corpus is there", () => {
  expect(Object.keys(corpus).length).toBeGreaterThan(10);
});

test.each(Object.entries(corpus))("%s: both loading roads agree and the written Markdown is a fixed point", (_path, markdown) => {
  const dir = "C:\\docs\\readme";
  editor.commands.setContent(markdownToDisplay(markdown, dir));
  const viaDisplay = editor.state.doc;
  loadMarkdown(editor, markdown, dir);
  expect(editor.state.doc.eq(viaDisplay)).toBe(true);

  const written = editorToMarkdown(editor);
  loadMarkdown(editor, written, dir);
  expect(editorToMarkdown(editor)).toBe(written);
});
