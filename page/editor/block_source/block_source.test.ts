// @vitest-environment jsdom
import { getSchema } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { describe, expect, test } from "vitest";
import { editorExtensions } from "../create_editor";
import { blockKindLabel, blockSourceText } from "./block_forms";
import { parseBlockSource } from "./parse_block_source";
import { textblockRangeAt } from "./textblock_range";
import { blockOf } from "./toggle";

const schema = getSchema(editorExtensions());
const text = (value: string, marks: string[] = []) => schema.text(value, marks.map((name) => schema.marks[name].create(name === "link" ? { href: "x" } : null)));
const heading = (level: unknown, ...content: ProseMirrorNode[]) => schema.nodes.heading.create({ level }, content);
const code = (language: string | null, value: string) => schema.nodes.codeBlock.create({ language }, value ? schema.text(value) : null);
const paragraph = (...content: ProseMirrorNode[]) => schema.nodes.paragraph.create(null, content);

describe("labels and source forms", () => {
  test.each([
    [heading(1, text("One")), "h1", "# One"],
    [heading(6, text("Six")), "h6", "###### Six"],
    [heading(null, text("No level")), "h1", "# No level"],
    [heading(2, text("a "), text("bold", ["bold"]), text(" "), text("link", ["link"])), "h2", "## a bold link"],
    [heading(3, text("x"), schema.nodes.inlineMath.create({ latex: "y" }), schema.nodes.hardBreak.create(), text("z")), "h3", "### xz"],
    [heading(2), "h2", "## "],
    [code("js", "let a = 1;\nlet b = 2;"), "```", "```js\nlet a = 1;\nlet b = 2;\n```"],
    [code(null, "plain"), "```", "```\nplain\n```"],
    [code(null, ""), "```", "```\n\n```"],
    [paragraph(text("p")), "", "p"],
  ])("%#: %s", (node, label, source) => {
    expect(blockKindLabel(node)).toBe(label);
    expect(blockSourceText(node)).toBe(source);
  });
});

describe("parseBlockSource", () => {
  test.each([
    ["## Title", { kind: "heading", level: 2, text: "Title" }],
    ["###### Six", { kind: "heading", level: 6, text: "Six" }],
    ["####### Seven", { kind: "paragraph", text: "####### Seven" }],
    ["#text", { kind: "paragraph", text: "#text" }],
    ["Title", { kind: "paragraph", text: "Title" }],
    ["", { kind: "paragraph", text: "" }],
    ["# ", { kind: "heading", level: 1, text: "" }],
    ["#\tTab", { kind: "heading", level: 1, text: "Tab" }],
    ["##\nNext line", { kind: "heading", level: 2, text: "Next line" }],
    ["## one\ntwo", { kind: "paragraph", text: "## one\ntwo" }],
    ["plain\nlines", { kind: "paragraph", text: "plain\nlines" }],
  ])("a heading's box %j", (source, parsed) => {
    expect(parseBlockSource(source)).toEqual(parsed);
  });

  test.each([
    ["```js\nlet a;\n```", { kind: "codeBlock", language: "js", text: "let a;" }],
    ["```\n\n```", { kind: "codeBlock", language: "", text: "" }],
    ["```python extra\na\n\nb\n```", { kind: "codeBlock", language: "python", text: "a\n\nb" }],
    ["````\n```\ninner\n```\n````", { kind: "codeBlock", language: "", text: "```\ninner\n```" }],
    ["~~~ts\nx\n~~~", { kind: "codeBlock", language: "ts", text: "x" }],
    ["```js\nnot closed", { kind: "codeBlock", language: "js", text: "not closed" }],
    ["``` a`b\nx\n```", { kind: "paragraph", text: "``` a`b\nx\n```" }],
    ["let a;", { kind: "paragraph", text: "let a;" }],
    ["## not a heading here", { kind: "paragraph", text: "## not a heading here" }],
  ])("a code block's box %j", (source, parsed) => {
    expect(parseBlockSource(source, "codeBlock")).toEqual(parsed);
  });

  test("a paragraph's line breaks become hard breaks, and an empty text no content", () => {
    const lines = blockOf(schema, { kind: "paragraph", text: "a\n\nb" });
    expect(lines.content.content.map((node) => node.type.name)).toEqual(["text", "hardBreak", "hardBreak", "text"]);
    expect(blockOf(schema, { kind: "paragraph", text: "" }).childCount).toBe(0);
    expect(blockOf(schema, { kind: "heading", level: 2, text: "" }).childCount).toBe(0);
    expect(blockOf(schema, { kind: "codeBlock", language: "", text: "x" }).attrs.language).toBe(null);
  });
});

describe("textblockRangeAt", () => {
  // <h1>Top</h1> <ul><li><p>item</p><h2>deep</h2></li></ul> <hr> <p>end</p>
  const doc = schema.nodes.doc.create(null, [
    heading(1, text("Top")),
    schema.nodes.bulletList.create(null, schema.nodes.listItem.create(null, [paragraph(text("item")), heading(2, text("deep"))])),
    schema.nodes.horizontalRule.create(),
    paragraph(text("end")),
  ]);
  const listStart = 5;
  const deepStart = listStart + 2 + 6; // list, item, then the item's paragraph
  const ruleStart = doc.child(0).nodeSize + doc.child(1).nodeSize;
  const names = (pos: number) => {
    const range = textblockRangeAt(doc, pos);
    return range && [range.from, range.to, range.node.textContent];
  };

  test.each([
    ["inside the first heading", 2, [0, 5, "Top"]],
    ["before the document: clamped to its start", -40, [0, 5, "Top"]],
    ["not a number: the start", Number.NaN, [0, 5, "Top"]],
    ["past the end: clamped to the end", 10_000, [ruleStart + 1, doc.content.size, "end"]],
    ["between the heading and the list: the list holds no text there", listStart, null],
    ["inside a list item's heading", deepStart + 2, [deepStart, deepStart + 6, "deep"]],
    ["just before the nested heading", deepStart, [deepStart, deepStart + 6, "deep"]],
    ["before a horizontal rule", ruleStart, null],
    ["between the rule and the last paragraph", ruleStart + 1, [ruleStart + 1, doc.content.size, "end"]],
  ])("%s", (_what, pos, expected) => {
    expect(names(pos)).toEqual(expected);
  });
});
