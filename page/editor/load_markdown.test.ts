// @vitest-environment jsdom
import { describe, expect, test } from "vitest";
import { Selection } from "@tiptap/pm/state";
import { createEditor } from "./create_editor";
import { editorMarkdownParts } from "./editor_to_markdown";
import { loadMarkdown, type PendingBlocks } from "./load_markdown";

// A text that starts with one long block is shown by that block's first children, read ahead of
// it; the block read whole then either keeps them and gets its other children, a few hundred at
// a time, or replaces them. Either way the document ends as the whole text reads, and a save
// without edits gives the text back.
const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
const wholeEditor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
/** The document of the text read at once. */
const readWhole = (text: string) => {
  expect(loadMarkdown(wholeEditor, text, "")).toBeNull();
  return wholeEditor.state.doc.toJSON();
};
const saved = () => editorMarkdownParts(editor).join("");
const items = (count: number, item: (i: number) => string) => Array.from({ length: count }, (_, i) => item(i)).join("\n");
const item = (i: number) => `- Item ${i} with *some* words to make it a line of text\n${i % 7 === 3 ? `  - nested ${i}\n    1. deeper ${i}\n` : ""}`;

/** Texts, and whether the first children shown are those of the whole text. */
const texts: [string, string, boolean][] = [
  ["one long list", items(2500, item), true],
  ["a list that is loose only far on", `${items(2000, (i) => `- Item ${i} in a list that is tight for long`)}\n\n- loose\n`, false],
  ["an ordered list from 3", items(3000, (i) => `${i + 3}. Step ${i} of the long procedure, told in a line`), true],
  ["one long table", `| a | b | c |\n|:--|--:|---|\n${items(3000, (i) => `| ${i} | **cell** ${i} | \`c${i}\` |`)}`, true],
  ["one long quote", items(2500, (i) => `> Paragraph ${i} of a quoted text, with a [link](https://example.org/${i}).\n>`), true],
  ["a heading, a long list and a paragraph", `# Changes\n\nWhat changed.\n\n${items(2500, item)}\n\nThe end.\n`, true],
  ["a list whose items use a definition found at its end", `${items(5000, (i) => `- see [the note][n] ${i}`)}\n\n[n]: https://example.org/note\n`, false],
];

describe("a long text starting with a long block", { timeout: 60_000 }, () => {
  test.each(texts)("%s: shown by its first children, then read whole in slices", (_name, text, held) => {
    const whole = readWhole(text);
    const pending = loadMarkdown(editor, text, "", { longText: 10_000 });
    expect(pending!.partial).toBe(true);
    expect(editor.state.doc.textContent.length).toBeLessThan(text.length / 2);
    const shownDom = editor.view.nodeDOM(0);
    while (!pending!.step(1_000));
    expect(editor.state.doc.toJSON()).toEqual(whole);
    // what was shown and held is kept drawn, not drawn again
    if (held) expect(editor.view.nodeDOM(0)).toBe(shownDom);
    expect(saved()).toBe(text);
  });

  test.each(texts)("%s: finished at once", (_name, text) => {
    const pending = loadMarkdown(editor, text, "", { longText: 10_000 });
    expect(pending!.partial).toBe(true);
    pending!.finish();
    expect(pending!.partial).toBe(false);
    expect(editor.state.doc.toJSON()).toEqual(readWhole(text));
    expect(saved()).toBe(text);
  });

  test("a caret put into the first children shown stays there as the rest is read", () => {
    const text = items(2500, item);
    const pending = loadMarkdown(editor, text, "", { longText: 10_000 });
    let at = -1;
    editor.state.doc.descendants((node, pos) => {
      if (at < 0 && node.isText && node.text!.startsWith("Item 3 ")) at = pos + "Item 3".length;
      return at < 0;
    });
    editor.commands.setTextSelection(at);
    while (!pending!.step(1_000));
    expect(editor.state.selection.from).toBe(at);
    expect(editor.state.doc.textBetween(at - 6, at + 5)).toBe("Item 3 with");
  });

  test.each(texts)("%s: a caret put at the start of the blocks shown stays at the start", (_name, text) => {
    const pending = loadMarkdown(editor, text, "", { longText: 10_000 });
    editor.view.dispatch(editor.state.tr.setSelection(Selection.atStart(editor.state.doc)));
    const start = editor.state.selection.from;
    while (!pending!.step(1_000));
    expect(editor.state.selection.from).toBe(start);
  });

  test("a long list after the first blocks is added a few hundred children at a time", () => {
    const text = `${items(200, (i) => `Paragraph ${i} before the list, long enough to fill a line.\n`)}\n${items(3000, item)}\n\nafter\n`;
    const whole = readWhole(text);
    const pending = loadMarkdown(editor, text, "", { longText: 10_000 });
    expect(pending!.partial).toBe(false);
    const listSizes: number[] = [];
    while (!pending!.step(1_000)) if (editor.state.doc.child(200)) listSizes.push(editor.state.doc.child(200).childCount);
    expect(new Set(listSizes).size).toBeGreaterThan(2);
    expect(editor.state.doc.toJSON()).toEqual(whole);
    expect(saved()).toBe(text);
  });

  /** Steps the reading to its end, which must come. */
  const readOn = (pending: PendingBlocks) => {
    let steps = 0;
    while (!pending.step(5)) expect(++steps).toBeLessThan(10_000);
  };
  const textAt = (text: string, after: string) => {
    let at = -1;
    editor.state.doc.descendants((node, pos) => {
      if (at < 0 && node.isText && node.text!.includes(text)) at = pos + node.text!.indexOf(text) + after.length;
      return at < 0;
    });
    return at;
  };
  const listText = `# Changes\n\nWhat changed.\n\n${items(2500, item)}\n\nThe end.\n`;
  /** Loads the list text and reads on until its list is shown and gets the rest of its items. */
  const loadUntilFilling = () => {
    const pending = loadMarkdown(editor, listText, "", { longText: 10_000 })!;
    while (pending.partial) pending.step(5);
    expect(editor.state.doc.child(2).childCount).toBeLessThan(2500);
    return pending;
  };

  test.each([
    ["into an item shown", "Item 3 with", "Item 3", " typed", "- Item 3 typed with"],
    ["into the paragraph before the list", "What changed.", "What", " typed", "What typed changed."],
    ["twice the same letter next to its like", "Item 7 with", "Item 7 wi", "i", "- Item 7 wiith"],
  ])("typing %s while the list gets its other items lands there, and the rest follows it", (_name, text, after, typed, written) => {
    const pending = loadUntilFilling();
    editor.view.dispatch(editor.state.tr.insertText(typed, textAt(text, after)));
    readOn(pending);
    expect(editor.state.doc.childCount).toBe(4);
    expect(editor.state.doc.child(2).childCount).toBe(2500);
    expect(saved()).toBe(listText.replace(written.replace(typed, ""), written));
  });

  test("a block put before the list while it gets its other items moves it, and it still gets them all", () => {
    const pending = loadUntilFilling();
    const { schema } = editor.state;
    editor.view.dispatch(editor.state.tr.insert(textAt("What changed.", "What changed.") + 1, schema.nodes.paragraph.create(null, schema.text("New"))));
    readOn(pending);
    expect(editor.state.doc.childCount).toBe(5);
    expect(editor.state.doc.child(3).childCount).toBe(2500);
  });

  test("a list joined with the paragraph before it while short keeps every item read", () => {
    const pending = loadUntilFilling();
    const from = textAt("What changed.", "What");
    editor.view.dispatch(editor.state.tr.delete(from, textAt("Item 0 with", "Item 0")));
    readOn(pending);
    const written = saved();
    for (const i of [1, 1234, 2499]) expect(written).toContain(`Item ${i} with`);
    // no empty paragraph of the editor's left between the blocks read
    editor.state.doc.forEach((block) => expect(block.textContent).not.toBe(""));
  });

  test("typing is kept when the text read in pieces turns out to read otherwise whole", () => {
    // The last lines look like a link definition, but they are code: read whole, "[x]" is text.
    const text = `See [x].\n\n${items(300, (i) => `Paragraph ${i}.\n`)}\n${items(3000, (i) => `- item ${i}`)}\n\n\`\`\`\n[x]: https://not.a.link\n\`\`\`\n`;
    const pending = loadMarkdown(editor, text, "", { longText: 10_000 })!;
    editor.view.dispatch(editor.state.tr.insertText("typed ", 1));
    readOn(pending);
    expect(editor.state.doc.firstChild!.textContent).toBe("typed See x.");
    expect(editor.state.doc.textContent).toContain("item 2999");
  });

  test("an edit of one item after the reading changes only that item's line", () => {
    const text = items(2500, item);
    loadMarkdown(editor, text, "", { longText: 10_000 })!.finish();
    let at = -1;
    editor.state.doc.descendants((node, pos) => {
      if (at < 0 && node.isText && node.text!.startsWith("Item 1234 ")) at = pos + "Item 1234".length;
      return at < 0;
    });
    editor.view.dispatch(editor.state.tr.insertText(" edited", at));
    expect(saved()).toBe(text.replace("- Item 1234 with", "- Item 1234 edited with"));
  });
});
