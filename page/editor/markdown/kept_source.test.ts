// @vitest-environment jsdom
import { describe, expect, test } from "vitest";
import { closeHistory, undo } from "@tiptap/pm/history";
import type { Node as PMNode } from "@tiptap/pm/model";
import { createEditor } from "../create_editor";
import { editorMarkdownParts } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";
import { readmeCorpus } from "../fixtures/readme_corpus";
import { sourceRecordOf } from "./kept_source";
import { docToMarkdown } from "./to_markdown";

const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
const saved = (normalise = false) => editorMarkdownParts(editor, { normalise }).join("");

function load(markdown: string, options?: { longText: number }) {
  const pending = loadMarkdown(editor, markdown, "C:\\docs", options);
  pending?.finish();
}

/**
 * The position just after the first word of the `nth` top-level paragraph that holds text and
 * was read from Markdown of its own (not from a stretch of raw HTML that gave several blocks).
 */
function inParagraph(nth: number): number {
  const record = sourceRecordOf(editor.state)!;
  let seen = 0;
  let found = -1;
  editor.state.doc.forEach((node: PMNode, offset: number) => {
    if (found >= 0 || node.type.name !== "paragraph" || !/^\w+\b/.test(node.textContent) || node.firstChild?.marks.length) return;
    if (record.groupOf(node)?.nodes.length !== 1) return;
    if (seen++ === nth) found = offset + 1 + node.textContent.match(/^\w+/)![0].length;
  });
  return found;
}

function type(text: string, at: number) {
  editor.view.dispatch(editor.state.tr.insertText(text, at));
}

/** Lines of `after` that differ from `before`, for texts of the same number of lines. */
function changedLines(before: string, after: string): string[] {
  const a = before.split("\n");
  const b = after.split("\n");
  expect(b.length).toBe(a.length);
  return b.filter((line, i) => line !== a[i]);
}

// Constructs that the writer would spell differently, each kept as written when untouched.
const untouched: [string, string][] = [
  ["task items", "- [x] done\n- [ ] to do"],
  ["aligned table", "| a | b | c |\n|:---|:---:|---:|\n| 1 | 2 | 3 |"],
  ["link around code", "[`code`](http://a.org/x)"],
  ["escaped underscores", "\\_\\_proto\\_\\_"],
  ["code block ending in blank lines", "```\ncode\n\n\n```"],
  ["setext heading and other bullets", "Title\n=====\n\n* one\n* two\n\n+ three"],
  ["a paragraph over several lines", "one\ntwo\nthree"],
  ["reference links", "see [the site][site]\n\n[site]: http://a.org"],
  ["blank lines at both ends and runs between", "\n\n# A\n\n\n\ntext  \nmore\n\n\n"],
  ["raw HTML between blocks", "<div>\n<b>x</b>\n</div>\n\npara\n<!-- note -->"],
  ["list item opening with a heading", "1. # H\n2. b"],
];

describe("a load and save without edits gives the text read", () => {
  test.each(untouched)("%s", (_name, markdown) => {
    load(markdown);
    expect(saved()).toBe(markdown);
  });

  test.each(Object.entries(readmeCorpus))("%s", (_path, markdown) => {
    const text = markdown.replace(/\r\n?/g, "\n");
    load(text);
    expect(saved()).toBe(text);
  });

  test("a long text read in pieces", { timeout: 30000 }, () => {
    const text = Object.values(readmeCorpus).join("\n\n").replace(/\r\n?/g, "\n");
    load(text, { longText: 1000 });
    expect(saved()).toBe(text);
  });
});

describe("an edit changes only its own lines", () => {
  test.each(Object.entries(readmeCorpus))("%s: a word typed in a paragraph", (_path, markdown) => {
    const text = markdown.replace(/\r\n?/g, "\n");
    load(text);
    const at = inParagraph(2);
    if (at < 0) return;
    type(" extra", at);
    const lines = changedLines(text, saved());
    expect(lines).toHaveLength(1);
    expect(lines[0]).toContain(" extra");
  });

  test("the blank lines and blocks around an edit stay as they were", () => {
    const text = "* a\n* b\n\n\n\nFirst para\nwrapped\n\n\nSecond *para*\n\n| x |\n|:-:|\n| 1 |\n";
    load(text);
    type("!", inParagraph(0) + " para".length);
    expect(saved()).toBe("* a\n* b\n\n\n\nFirst para!\nwrapped\n\n\nSecond *para*\n\n| x |\n|:-:|\n| 1 |\n");
  });

  // [name, text, a word of the line typed into, the line after typing "X" after that word]
  const insideBlocks: [string, string, string, string][] = [
    ["star list", "* one\n* two\n* three", "two", "* twoX"],
    ["numbered all ones", "1. one\n1. two\n1. three", "three", "1. threeX"],
    ["nested list", "- a\n    * deep item\n    * other\n- b", "deep", "    * deepX item"],
    ["padded table", "| a   | b   |\n|:---:|-----|\n| one | two |\n| 3   | 4   |", "two", "| one | twoX |"],
    ["wrapped quote", "> quoted text\n> wrapped here\n> and here", "wrapped", "> wrappedX here"],
    // spelled otherwise by the writer: star bullets, no blank line before a nested list in a loose list
    ["star list in a loose list", "1. **One**: text\n   wrapped.\n   * nested one\n   * nested two\n\n2. Two", "nested two", "   * nested twoX"],
    ["list right under a heading", "## Features\n - one\n - two\n - three", "two", " - twoX"],
    ["list after raw HTML left open", "Served at `/docs` where <type> is\nwrapped here.\n\n- one\n- two", "two", "- twoX"],
    // only the characters typed change where the writer cannot spell the source
    ["padded table cell", "| name      | date        |\n|-----------|-------------|\n| Datadog   | 2022-Sep-23 |", "2022", "| Datadog   | 2022X-Sep-23 |"],
    ["same cell text in two rows", "| Task | Who |\n|---|---|\n| Build resources | Michael Dawson  |\n| CVE Management  | Michael Dawson  |", "Dawson", "| Build resources | Michael DawsonX  |"],
    ["raw HTML paragraph", '<p align="center">\n  A centred line of text\n</p>', "centred", "  A centredX line of text"],
    ["text inside raw HTML details", "<details>\n<summary>More</summary>\n\nHidden paragraph of text.\n\n</details>", "Hidden", "HiddenX paragraph of text."],
    ["paragraph with a reference link", "See [the docs][docs] for\nmore words here.\n\n[docs]: http://a.org", "more", "moreX words here."],
    ["item with code after a task box", "* [ ] **Step**\n  * Run `git node` inside [repo][] now.\n\n[repo]: http://a.org", "Run", "  * RunX `git node` inside [repo][] now."],
  ];
  test.each(insideBlocks)("inside a %s only the line typed into changes", (_name, text, word, line) => {
    load(text);
    let at = -1;
    editor.state.doc.descendants((node, pos) => {
      if (at < 0 && node.isText && node.text!.includes(word)) at = pos + node.text!.indexOf(word) + word.length;
    });
    type("X", at);
    expect(changedLines(text, saved())).toEqual([line]);
  });

  test("blocks edited side by side each change only their own lines", () => {
    const items = Array.from({ length: 12 }, (_, i) => `${i + 1}. item ${i + 1}`).join("\n");
    const text = `# Title\n\n${items}\n\nlast`;
    load(text);
    const at = (word: string) => {
      let found = -1;
      editor.state.doc.descendants((node, pos) => {
        if (found < 0 && node.isText && node.text!.includes(word)) found = pos + node.text!.indexOf(word) + word.length;
      });
      return found;
    };
    type("X", at("item 10"));
    type("Y", at("Title"));
    type("Z", at("last"));
    expect(changedLines(text, saved())).toEqual(["# TitleY", "10. item 10X", "lastZ"]);
  });

  test("text typed at the start of a wrapped line never opens a block there", () => {
    load("one\ntwo\n\nnext");
    type("# ", 5);
    const text = saved();
    expect(text).toBe("one # two\n\nnext");
  });

  test("undo brings back the text as read", () => {
    const text = "Some   *spaced*\ntext\n\nafter";
    load(text);
    editor.view.dispatch(closeHistory(editor.state.tr.insertText("X", 1)));
    expect(saved()).not.toBe(text);
    undo(editor.state, editor.view.dispatch);
    expect(saved()).toBe(text);
  });

  test("a deleted block takes its lines with it", () => {
    load("one\n\n\ntwo\n\n\nthree\n");
    const two = editor.state.doc.child(1);
    const from = editor.state.doc.child(0).nodeSize;
    editor.view.dispatch(editor.state.tr.delete(from, from + two.nodeSize));
    expect(saved()).toBe("one\n\n\nthree\n");
  });

  test("link definitions stay when the blocks around them change", () => {
    load("see [a][x]\n\n[x]: http://a.org\n\nlast");
    editor.view.dispatch(editor.state.tr.delete(1, editor.state.doc.content.size - 1));
    type("new", 1);
    const text = saved();
    expect(text).toContain("[x]: http://a.org");
    expect(text).toContain("new");
  });

  test("new blocks and an emptied document", () => {
    load("# T\n\nbody\n");
    const end = editor.state.doc.content.size;
    editor.view.dispatch(editor.state.tr.insert(end, editor.schema.nodes.paragraph.create(null, editor.schema.text("added"))));
    expect(saved()).toBe("# T\n\nbody\n\nadded\n");
    editor.view.dispatch(editor.state.tr.delete(0, editor.state.doc.content.size));
    expect(saved()).toBe("");
  });
});

describe("a long list, quote or table", () => {
  // Items wrapped over two lines, which the writer would join: longer than any block spliced whole.
  const wrapped = (i: number) => `item ${i} with a line\n  wrapped here`;
  const longLists: [string, string][] = [
    ["bullet list", Array.from({ length: 8000 }, (_, i) => `- ${wrapped(i)}`).join("\n")],
    ["ordered list", Array.from({ length: 8000 }, (_, i) => `${i + 1}. ${wrapped(i)}`).join("\n")],
    ["loose list", Array.from({ length: 8000 }, (_, i) => `- ${wrapped(i)}`).join("\n\n")],
    ["quote", Array.from({ length: 8000 }, (_, i) => `> para ${i} with a line\n> wrapped here`).join("\n>\n")],
    // raw HTML inside: children read through the display form, an HTML comment showing nothing
    [
      "quote with raw HTML",
      Array.from({ length: 8000 }, (_, i) =>
        i % 100 === 7 ? `> <!-- note ${i} -->` : i % 250 === 3 ? `> <p align="center"><b>bold ${i}</b></p>` : `> para ${i} with a line\n> wrapped here`,
      ).join("\n>\n"),
    ],
    ["list with raw HTML", Array.from({ length: 8000 }, (_, i) => `- ${wrapped(i)}${i % 50 === 1 ? " <kbd>Ctrl</kbd>" : ""}`).join("\n")],
    // cells padded as the writer would not pad them
    ["table", ["|  head  | other |", "|:--|--:|", ...Array.from({ length: 8000 }, (_, i) => `|  cell ${i} with a line  |  x |`)].join("\n")],
  ];

  test.each(longLists)("%s: an edit of one child changes only that child's line", (_name, markdown) => {
    load(`# Title\n\n${markdown}\n\nafter\n`);
    expect(markdown.length).toBeGreaterThan(256 * 1024);
    let at = -1;
    editor.state.doc.descendants((node, pos) => {
      if (at < 0 && node.isText && node.text!.includes(" 5000 ")) at = pos + node.text!.indexOf(" 5000 ") + 1;
      return at < 0;
    });
    editor.view.dispatch(closeHistory(editor.state.tr.insertText("X", at)));
    const text = saved();
    expect(changedLines(`# Title\n\n${markdown}\n\nafter\n`, text)).toEqual([expect.stringMatching(/X5000 with a line( +\| +x \|)?$/)]);
    undo(editor.state, editor.view.dispatch);
    expect(saved()).toBe(`# Title\n\n${markdown}\n\nafter\n`);
  }, 60_000);

  test("an edited item whose raw HTML no splice keeps is written anew, alone", () => {
    const items = Array.from({ length: 8000 }, (_, i) => `- ${wrapped(i)}${i % 50 === 1 ? " <kbd>Ctrl</kbd>" : ""}`);
    load(`${items.join("\n")}\n`);
    let at = -1;
    editor.state.doc.descendants((node, pos) => {
      if (at < 0 && node.isText && node.text!.includes(" 5001 ")) at = pos + node.text!.indexOf(" 5001 ") + 1;
      return at < 0;
    });
    type("X", at);
    const edited = [...items];
    edited[5001] = `- ${editor.state.doc.child(0).child(5001).textContent}`;
    expect(edited[5001]).toBe("- item X5001 with a line wrapped here Ctrl");
    expect(saved()).toBe(`${edited.join("\n")}\n`);
  }, 60_000);

  test("edits of several items, an item taken out and one put in keep every other item's lines", () => {
    const items = Array.from({ length: 8000 }, (_, i) => `- ${wrapped(i)}`);
    load(`${items.join("\n")}\n`);
    const list = () => editor.state.doc.child(0);
    const itemStart = (index: number) => 1 + offsetOf(index);
    const offsetOf = (index: number) => {
      let offset = 0;
      for (let i = 0; i < index; i++) offset += list().child(i).nodeSize;
      return offset;
    };
    // typed into items 100 and 7000: the paragraph's text starts two positions into the item
    type("X", itemStart(7000) + 2);
    type("X", itemStart(100) + 2);
    const typed = [...items];
    typed[100] = typed[100].replace("- item", "- Xitem");
    typed[7000] = typed[7000].replace("- item", "- Xitem");
    expect(saved()).toBe(`${typed.join("\n")}\n`);

    // item 3000 taken out, a new item put in after item 4000
    editor.view.dispatch(editor.state.tr.delete(itemStart(3000), itemStart(3001)));
    const { listItem, paragraph } = editor.schema.nodes;
    editor.view.dispatch(editor.state.tr.insert(itemStart(4000), listItem.create(null, paragraph.create(null, editor.schema.text("new item")))));
    const edited = [...typed.slice(0, 3000), ...typed.slice(3001, 4001), "- new item", ...typed.slice(4001)];
    expect(saved()).toBe(`${edited.join("\n")}\n`);

    // the first item taken out
    editor.view.dispatch(editor.state.tr.delete(itemStart(0), itemStart(1)));
    expect(saved()).toBe(`${edited.slice(1).join("\n")}\n`);
  }, 60_000);
});

describe("the whole writer", () => {
  test("is asked for with normalise, and after a load of another form", () => {
    const text = "Title\n=====\n\n* a";
    load(text);
    expect(saved(true)).toBe(docToMarkdown(editor.state.doc, "C:\\docs"));
    expect(saved(true)).toBe("# Title\n\n- a");
    editor.commands.setContent("<p>fresh</p>");
    expect(saved()).toBe("fresh");
  });
});
