// @vitest-environment jsdom
import { getHTMLFromFragment, getSchema } from "@tiptap/core";
import { Fragment, type Node as PMNode, Schema, type DOMOutputSpec } from "@tiptap/pm/model";
import { afterAll, describe, expect, test } from "vitest";
import { documentHTML } from "../../workspace/document_cache";
import { createEditor, editorExtensions } from "../create_editor";
import { readmeCorpus } from "../fixtures/readme_corpus";
import { writeBlockHTML } from "./display_form_writer";
import { markdownToDisplay } from "./markdown_to_display";

const schema = getSchema(editorExtensions());

/** What the DOM serialiser gives for the block alone: the text the writer must match. */
const viaDom = (block: PMNode, on: Schema = schema) => getHTMLFromFragment(Fragment.from(block), on);

function expectWrittenLikeDom(doc: PMNode, on: Schema = schema) {
  doc.forEach((block) => expect(writeBlockHTML(block, on)).toBe(viaDom(block, on)));
}

const text = (value: string, marks: object[] = []) => ({ type: "text", text: value, marks });
const paragraph = (...content: object[]) => ({ type: "paragraph", content });
const cell = (type: string, attrs: object, value: string) => ({ type, attrs, content: [paragraph(text(value))] });
const bold = { type: "bold" };
const italic = { type: "italic" };
const code = { type: "code" };
const strike = { type: "strike" };
const underline = { type: "underline" };
const link = (href: string, title: string | null = null) => ({ type: "link", attrs: { href, title } });

// Every node and mark of the editor, with the characters escaping must get right in text and in
// attribute values, and marks opening and closing across neighbours in different orders.
const everyNodeAndMark = {
  type: "doc",
  content: [
    paragraph(),
    paragraph(text(`a & b < c > d " e ' f \u00a0 g \u{1F600}`)),
    ...[1, 2, 3, 4, 5, 6].map((level) => ({ type: "heading", attrs: { level }, content: [text(`Heading ${level}`, [italic])] })),
    { type: "blockquote", content: [paragraph(text("quoted")), { type: "blockquote", content: [paragraph(text("deeper"))] }] },
    {
      type: "bulletList",
      attrs: { tight: true },
      content: [
        { type: "listItem", content: [paragraph(text("one"))] },
        {
          type: "listItem",
          content: [
            paragraph(text("two")),
            { type: "orderedList", attrs: { start: 3, tight: false }, content: [{ type: "listItem", content: [paragraph(text("three"))] }] },
          ],
        },
      ],
    },
    { type: "bulletList", attrs: { tight: false }, content: [{ type: "listItem", content: [paragraph(text("loose"))] }] },
    {
      type: "bulletList",
      content: [
        { type: "listItem", attrs: { checked: true }, content: [paragraph(text("done"))] },
        { type: "listItem", attrs: { checked: false }, content: [paragraph(), { type: "heading", attrs: { level: 2 }, content: [text("todo")] }] },
      ],
    },
    { type: "orderedList", attrs: { start: 1, type: "a", tight: true }, content: [{ type: "listItem", content: [paragraph()] }] },
    { type: "codeBlock", attrs: { language: "js" }, content: [text('if (a < b && c > "d") {\n  x();\n}')] },
    { type: "codeBlock", attrs: { language: null }, content: [text("\nplain\u00a0code after a blank line")] },
    { type: "codeBlock", attrs: { language: 'we"ird<lang>&' } },
    paragraph(text("line", [bold]), { type: "hardBreak", marks: [bold] }, text("next", [bold]), { type: "hardBreak" }),
    { type: "horizontalRule" },
    {
      type: "table",
      content: [
        {
          type: "tableRow",
          content: [
            cell("tableHeader", { colwidth: [120], align: "center" }, "Head"),
            cell("tableHeader", { colspan: 2, colwidth: [80, 40] }, "Wide"),
          ],
        },
        {
          type: "tableRow",
          content: [cell("tableCell", { rowspan: 2, align: "right" }, "Tall"), cell("tableCell", {}, "b"), cell("tableCell", { align: "left" }, "c")],
        },
        { type: "tableRow", content: [cell("tableCell", {}, "d"), cell("tableCell", {}, "e & f")] },
      ],
    },
    {
      type: "table",
      content: [{ type: "tableRow", content: [cell("tableHeader", {}, "no widths"), cell("tableHeader", { colwidth: [50] }, "one width")] }],
    },
    { type: "image", attrs: { src: "pics/a b.png?x=1&y=2", alt: 'An "image" <here>', title: "T & \u00a0", width: "120", height: null } },
    { type: "image", attrs: { src: "data:image/png;base64,AAAA" } },
    { type: "mathBlock", attrs: { latex: "\\frac{a}{b} < c & d" } },
    paragraph(text("inline "), { type: "inlineMath", attrs: { latex: "x^2 > 0" }, marks: [bold] }, text(" math")),
    paragraph(
      text("b", [bold]),
      text("bi", [bold, italic]),
      text("i", [italic]),
      text("iu", [italic, underline]),
      text("all", [link("https://x.org/?a=1&b=\"2\"", 'say "hi"'), bold, code, italic, strike, underline]),
      text("link", [link("https://x.org/?a=1&b=\"2\"", 'say "hi"')]),
      text("other link", [link("https://y.org")]),
      text("unsafe", [link("javascript:alert(1)")]),
      text("s", [strike]),
      text("c", [code]),
    ),
  ],
};

describe("the writer gives the DOM serialiser's text", () => {
  test("for every node and mark of the editor", () => {
    const doc = schema.nodeFromJSON(everyNodeAndMark);
    expect(doc.childCount).toBe(everyNodeAndMark.content.length);
    expectWrittenLikeDom(doc);
  });

  // DOM output shapes the editor's own nodes do not use, in a schema of their own.
  const shapes: [string, DOMOutputSpec][] = [
    ["a hole inside a child, with siblings after it", ["div", { class: "x" }, "before", ["section", ["span", 0]], "tail", ["b", "t"]]],
    ["upper-case tag and attribute names, repeated by case", ["DIV", { "Data-X": "1", "data-x": "2", ID: "i" }, 0]],
    ["attribute values of every kind", ["div", { a: null, b: undefined, c: 3, d: true, e: `& " < > ' \u00a0`, f: "" }, 0]],
    ["style rewritten by the engine, and a style under another case", ["div", { style: "width:10px;COLOR : Red", STYLE: "raw" }, 0]],
    ["content written nowhere without a hole", ["div", ["hr"], "fixed & text"]],
    ["void elements with attributes", ["p", ["br", { class: "c" }], ["img", { src: "a&b" }], ["span", 0]]],
    ["a custom element", ["my-block", { "data-k": "v" }, 0]],
  ];
  test.each(shapes)("for %s", (_name, output) => {
    const shaped = new Schema({
      nodes: { doc: { content: "block+" }, text: { group: "inline" }, block: { group: "block", content: "inline*", toDOM: () => output } },
    });
    expectWrittenLikeDom(shaped.node("doc", null, [shaped.node("block", null, [shaped.text("x < y & z")])]), shaped);
  });

  const markShapes: [string, DOMOutputSpec][] = [
    ["a mark without a hole", ["span", { class: "m" }, ["i", "icon"]]],
    ["a mark with its hole deeper in, and text after it", ["a", ["span", 0], "after"]],
  ];
  test.each(markShapes)("for %s, and marks kept open across neighbours or not", (_name, output) => {
    const shaped = new Schema({
      nodes: { doc: { content: "block+" }, text: { group: "inline" }, block: { group: "block", content: "inline*", toDOM: () => ["p", 0] } },
      marks: {
        shaped: { toDOM: () => output },
        plain: { toDOM: () => ["em", 0] },
        apart: { spanning: false, toDOM: () => ["s", 0] },
        unwritten: {},
      },
    });
    const { shaped: m, plain, apart, unwritten } = shaped.marks;
    const content = [
      shaped.text("a", [m.create()]),
      shaped.text("b", [m.create(), plain.create()]),
      shaped.text("c", [plain.create(), unwritten.create()]),
      shaped.text("d", [apart.create(), unwritten.create()]),
      shaped.text("e", [apart.create()]),
      shaped.text("f", [m.create(), apart.create()]),
    ];
    expectWrittenLikeDom(shaped.node("doc", null, [shaped.node("block", null, content)]), shaped);
  });
});

describe("the writer leaves to the DOM what it cannot be sure of", () => {
  const element = () => document.createElement("figure");
  const cases: [string, () => unknown][] = [
    ["a DOM output that is a node itself", element],
    ["a DOM output holding a node", () => ["div", element()]],
    ["a namespaced element", () => ["http://www.w3.org/2000/svg svg", 0]],
    ["a namespaced attribute", () => ["div", { "http://www.w3.org/1999/xlink xlink:href": "#a" }, 0]],
    ["an element whose text is written raw", () => ["script", "a < b"]],
    ["a template", () => ["template", 0]],
    ["a void element given content", () => ["br", 0]],
    ["text starting with a line break first in a pre", () => ["pre", "\nfixed"]],
    ["content starting with a line break first in a pre", () => ["div", ["pre", 0]]],
  ];
  test.each(cases)("%s", (_name, toDOM) => {
    const shaped = new Schema({
      nodes: { doc: { content: "block+" }, text: { group: "inline" }, block: { group: "block", content: "inline*", toDOM: toDOM as () => DOMOutputSpec } },
    });
    const doc = shaped.node("doc", null, [shaped.node("block", null, [shaped.text("\nx")])]);
    expect(writeBlockHTML(doc.child(0), shaped)).toBeNull();
    expect(documentHTML(doc, shaped)).toBe(viaDom(doc.child(0), shaped));
  });

  test("an array taken from the attributes as the DOM output, which the DOM serialiser refuses too", () => {
    const shaped = new Schema({
      nodes: {
        doc: { content: "block+" },
        text: { group: "inline" },
        block: { group: "block", content: "inline*", attrs: { output: { default: null } }, toDOM: (node) => node.attrs.output },
      },
    });
    const block = shaped.node("block", { output: ["img", { src: "x" }] });
    expect(writeBlockHTML(block, shaped)).toBeNull();
    expect(() => viaDom(block, shaped)).toThrow(RangeError);
  });
});

test("a long list, table or quote is written child by child, each kept, the same before and after an edit", { timeout: 60_000 }, () => {
  const editor = createEditor();
  const items = Array.from({ length: 150 }, (_, i) => `<li><p>item <strong>${i}</strong> &amp; <a href="x?a=1&b=${i}">link</a></p></li>`).join("");
  const rows = Array.from({ length: 150 }, (_, i) => `<tr><td><p>${i} &lt;</p></td><td><p>b</p></td></tr>`).join("");
  editor.commands.setContent(`<ul>${items}</ul><table><tbody><tr><th><p>h</p></th><th><p>i</p></th></tr>${rows}</tbody></table><blockquote>${"<p>q &gt;</p>".repeat(150)}</blockquote>`);
  const same = () => editor.state.doc.forEach((block) => expect(writeBlockHTML(block, editor.schema)).toBe(viaDom(block, editor.schema)));
  same();
  editor.commands.insertContentAt(30, "typed ");
  editor.commands.insertContentAt(editor.state.doc.child(0).nodeSize + 40, "in a cell ");
  same();
  editor.destroy();
});

describe("real documents", () => {
  const editor = createEditor();
  afterAll(() => editor.destroy());

  test.each(Object.entries(readmeCorpus))("%s: every block written as text, the whole the same as serialised whole", (_path, markdown) => {
    editor.commands.setContent(markdownToDisplay(markdown, "/docs"));
    const { doc } = editor.state;
    doc.forEach((block) => expect(writeBlockHTML(block, editor.schema)).not.toBeNull());
    expect(documentHTML(doc, editor.schema)).toBe(getHTMLFromFragment(doc.content, editor.schema));
  });
});
