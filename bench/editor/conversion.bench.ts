// @vitest-environment jsdom
// Conversion figures for the editor core under node + jsdom: each step's median time and its
// ratio to a bare markdown-it render of the same text. Prints figures, asserts nothing.
import markdownit from "markdown-it";
import { resolve } from "node:path";
import { test } from "vitest";
import { createEditor, editorToMarkdown, loadMarkdown, markdownToDisplay } from "../../page/editor/index";
import { MarkdownDocReader } from "../../page/editor/markdown/doc_builder";
import { keptMarkdownParts } from "../../page/editor/markdown/kept_source";
import { blockMarkdown, blockSeparator } from "../../page/editor/markdown/to_markdown";
import { buildCorpus } from "./corpus.mjs";

const SIZES: [string, number, number][] = [
  ["100 KB", 100_000, 7],
  ["1 MB", 1_000_000, 5],
  ["5 MB", 5_000_000, 1],
];

function median(runs: number, step: () => void): number {
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    step();
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b)[Math.floor(runs / 2)];
}

const bare = markdownit();
// Not mounted: the figures are the conversions; drawing is measured in the browser benchmark.
const editor = createEditor();

function print(rows: string[][]): void {
  const widths = [8, 50, 10, 12];
  console.log(rows.map((row) => row.map((cell, column) => cell.padEnd(widths[column])).join("  ")).join("\n"));
}

test.each(SIZES)("editor conversions, %s", (label, bytes, runs) => {
  const rows: string[][] = [["corpus", "step", "median ms", "× markdown-it"]];
  const text = buildCorpus(resolve(__dirname, "../../page/node_modules"), bytes);
  const reference = median(runs, () => bare.render(text));
  const figures: [string, number][] = [
    ["markdown-it render (reference)", reference],
    ["markdownToDisplay", median(runs, () => markdownToDisplay(text, "C:\\docs"))],
    ["loadMarkdown (tokens to document)", median(runs, () => loadMarkdown(editor, text, "C:\\docs"))],
    ["setContent(markdownToDisplay) (through the DOM)", median(bytes > 1_000_000 ? 1 : 3, () => editor.commands.setContent(markdownToDisplay(text, "C:\\docs")))],
  ];
  loadMarkdown(editor, text, "C:\\docs");
  figures.push(["editorToMarkdown, fresh document", median(1, () => editorToMarkdown(editor))]);
  figures.push([
    "editorToMarkdown after a one-character edit",
    median(runs, () => {
      editor.commands.insertContentAt(Math.floor(editor.state.doc.content.size / 2), "x");
      editorToMarkdown(editor);
    }),
  ]);
  figures.push(["save with one block edited, untouched blocks as read", keptSave(text, runs)]);
  for (const [step, ms] of figures) rows.push([label, step, ms.toFixed(1), (ms / reference).toFixed(2)]);
  print(rows);
});

/**
 * The page's work for a save after a word typed into one paragraph mid-document: untouched
 * blocks come from the text read, the edited one from the writer.
 */
function keptSave(text: string, runs: number): number {
  const { schema } = editor;
  const reader = new MarkdownDocReader(text, "C:\\docs", schema);
  let doc = schema.topNodeType.create(null, reader.read());
  let index = Math.floor(doc.childCount / 2);
  while (doc.child(index).type.name !== "paragraph" || doc.child(index).childCount === 0) index++;
  const paragraph = doc.child(index);
  const edited = paragraph.copy(paragraph.content.addToEnd(schema.text(" typed")));
  doc = schema.topNodeType.create(null, doc.content.replaceChild(index, edited));
  return median(runs, () =>
    keptMarkdownParts(doc, reader.source, {
      written: (at) => blockMarkdown(doc, at, "C:\\docs"),
      writtenAsRead: (node) => blockMarkdown(schema.topNodeType.create(null, node), 0, "C:\\docs"),
      separator: blockSeparator,
      reread: (part) => new MarkdownDocReader(part, "C:\\docs", schema).read(),
    }),
  );
}
