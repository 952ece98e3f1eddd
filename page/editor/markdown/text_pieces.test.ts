// @vitest-environment jsdom
import { describe, expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { readmeCorpus } from "../fixtures/readme_corpus";
import { MarkdownDocReader, markdownToDoc, wholeTextBlocks } from "./doc_builder";
import { markdownToDisplay } from "./markdown_to_display";

// A long text is read in pieces (the first about 16 KB); each case puts a construct across the
// first cut, where a wrong cut would change the document.
const editor = createEditor();
const viaDisplay = (markdown: string) => {
  editor.commands.setContent(markdownToDisplay(markdown, ""));
  return editor.state.doc;
};
/** Paragraphs of exactly `bytes` characters, separators included. */
const filler = (bytes: number) => {
  const text = Array.from({ length: Math.ceil(bytes / 40) }, (_, i) => `Paragraph ${i} with *some* text.`).join("\n\n");
  const cut = text.lastIndexOf("\n\n", bytes - 20);
  return `${text.slice(0, cut)}\n\n${"x".repeat(bytes - cut - 2)}`;
};

const straddling: [string, string][] = [
  ["a fenced code block with blank lines", "```js\nlet a;\n\nlet b;\n\n\nlet c;\n```"],
  ["raw HTML around Markdown", "<blockquote>\n\nInside **bold**.\n\nMore inside.\n\n</blockquote>"],
  ["an HTML comment with blank lines", "<!-- a\n\nb\n\nc -->"],
  ["a loose list", "- one\n\n- two\n\n  still two\n\n- three"],
  ["a quote with a blank line", "> quoted\n>\n> more\n\nafter"],
  ["indented code after a paragraph", "para\n\n    code\n\n    more code"],
  ["a setext heading", "Title\n=====\n\ntext"],
  ["a display formula", "$$\nx^2\n\ny\n$$"],
  ["a table", "| a | b |\n| - | - |\n| 1 | 2 |\n\n| c |\n| - |"],
  // formatting elements left open in text are reopened in every block after them, until closed
  ["an inline code tag left open", "Text <code>left open.\n\n- item\n\n# heading\n\n| a |\n| - |\n| b |\n\n> quoted\n\n```\ncode\n```\n\nthen </code> closes it\n\nplain"],
  ["misnested formatting and a link left open", "<b>bold <a href=\"https://x.org\">link</b> on\n\nnext *one*\n\n<i>more\n\ntext"],
  ["a block element opened in text", "para <div> inside\n\nmore **bold**\n\n</div>\n\nafter"],
  ["a table and a select left open", "<code>open\n\n<table><tr><td>cell\n\n<select>\n\nafter"],
  ["raw text left open", "<code>open\n\n<textarea>\n\nstill text"],
];

describe("a long text read in pieces", () => {
  test.each(straddling)("gives the document of the whole text: %s", (_name, construct) => {
    // the construct starts at every offset from well before the first cut to just after it
    for (let before = 16 * 1024 - construct.length - 4; before <= 16 * 1024 + 2; before += 3) {
      const markdown = `${filler(before)}\n\n${construct}\n\n${filler(2 * 1024)}`;
      const built = markdownToDoc(markdown, "", editor.schema);
      expect(built.eq(viaDisplay(markdown))).toBe(true);
    }
  }, 60_000);

  // Link references reach across the whole text: used near the start, defined far after it.
  const references: [string, string][] = [
    ["defined at the end", "[x]: https://x.org\n[y]: <https://y.org> \"Y\""],
    ["defined twice: the first counts", "[x]: https://first.org\n\n[x]: https://second.org"],
    ["defined in a quote and a list", "> [x]: https://x.org\n\n- [y]: https://y.org"],
    ["looking defined inside code", "```\n[x]: https://not.org\n```\n\n[y]: https://y.org"],
    ["looking defined right after a paragraph line", "some text\n[x]: https://not.org"],
    ["with a title on the next line", "[x]: https://x.org\n  'The title'"],
    ["defined between paragraphs of a quote", "> before\n>\n> [x]: https://x.org\n> 'T'\n>\n> after\n>\n> [y]: https://y.org\n> more"],
  ];

  test.each(references)("gives the document of the whole text with link references %s", (_name, definitions) => {
    const markdown = `Uses [x] and [y][] and [text][x].\n\n${filler(40 * 1024)}\n\n${definitions}\n\n${filler(20 * 1024)}\n\nAgain [x].`;
    expect(markdownToDoc(markdown, "", editor.schema).eq(viaDisplay(markdown))).toBe(true);
  }, 30_000);

  test("is read again whole only when a link names a definition not found ahead", () => {
    const read = (markdown: string) => {
      const reader = new MarkdownDocReader(markdown, "", editor.schema);
      const blocks = reader.read();
      const doc = editor.schema.topNodeType.create(null, reader.exact ? blocks : wholeTextBlocks(markdown, "", editor.schema).blocks);
      expect(doc.eq(viaDisplay(markdown))).toBe(true);
      return reader.exact;
    };
    const later = (definitions: string, uses: string) => `Uses ${uses}.\n\n${filler(40 * 1024)}\n\n${definitions}\n\n${filler(20 * 1024)}`;
    // a line in code only looks like a definition: it matters once a link names it
    expect(read(later("```\n[z]: https://not.org\n```\n\n[x]: https://x.org", "[x]"))).toBe(true);
    expect(read(later("```\n[z]: https://not.org\n```\n\n[x]: https://x.org", "[x] and [z]"))).toBe(false);
    // a label over two lines is not found ahead
    expect(read(later("[two\nlines]: https://x.org", "[two lines]"))).toBe(false);
  }, 30_000);

  test("gives the document of the whole text for real files in a row", () => {
    const files = Object.values(readmeCorpus);
    const markdown = [...files, ...files, ...files].join("\n\n");
    expect(markdown.length).toBeGreaterThan(100 * 1024);
    expect(markdownToDoc(markdown, "", editor.schema).eq(viaDisplay(markdown))).toBe(true);
  }, 60_000);
});
