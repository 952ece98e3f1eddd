// @vitest-environment jsdom
import { expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { editorToMarkdown } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";
import { markdownToDisplay } from "./markdown_to_display";

// Real Markdown written by many hands: README files of installed packages, plus a sample of the
// dialect's corners.
const corpus = {
  ...import.meta.glob("../fixtures/corpus/*.md", { query: "?raw", import: "default", eager: true }),
  ...import.meta.glob(
    [
      "/node_modules/prosemirror-markdown/README.md",
      "/node_modules/highlight.js/README.md",
      "/node_modules/lowlight/readme.md",
      "/node_modules/markdown-it-texmath/readme.md",
      "/node_modules/katex/README.md",
      "/node_modules/commander/Readme.md",
      "/node_modules/jsdom/README.md",
      "/node_modules/picomatch/README.md",
      "/node_modules/lightningcss/README.md",
      "/node_modules/fast-equals/README.md",
      "/node_modules/lucide-react/README.md",
      "/node_modules/csstype/README.md",
      "/node_modules/@asamuzakjp/css-color/README.md",
      "/node_modules/prosemirror-tables/README.md",
    ],
    { query: "?raw", import: "default", eager: true },
  ),
} as Record<string, string>;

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
