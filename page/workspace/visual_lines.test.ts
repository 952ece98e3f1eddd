// @vitest-environment jsdom
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createEditor } from "../editor/create_editor";
import { loadMarkdown } from "../editor/load_markdown";
import { PLACEHOLDER_CLASS, SPACER_CLASS } from "../editor/offscreen/state";
import { VisualLineCounter } from "./visual_lines";

let editor: Editor;
let measured: string[];

beforeEach(() => {
  editor = new Editor({ extensions: [StarterKit], content: "<p>one</p><p>two|wrapped</p><p></p><table></table><ul><li><p>x</p></li><li><p>y</p></li></ul>" });
  measured = [];
  // jsdom has no layout: a text's lines are its "|"-separated pieces, 20 px apart.
  Range.prototype.getClientRects = function (this: Range) {
    const text = this.startContainer.nodeValue ?? "";
    measured.push(text);
    const tops = text.split("|").map((_, i) => ({ top: i * 20 + (text === "y" ? 20 : 0) }));
    return tops as unknown as DOMRectList;
  };
  vi.spyOn(editor.view.dom, "getClientRects").mockReturnValue([{}] as unknown as DOMRectList);
});
afterEach(() => {
  editor.destroy();
  vi.restoreAllMocks();
});

it("sums the lines of the blocks and measures again only the block that changed", () => {
  const counter = new VisualLineCounter(() => editor.view);
  expect(counter.count()).toBe(5);
  measured = [];
  editor.commands.insertContentAt(2, "n");
  expect(counter.count()).toBe(5);
  expect(measured).toEqual(["onne"]);
});

it("is 1 while the editor is not displayed, and for a document without text", () => {
  const counter = new VisualLineCounter(() => editor.view);
  vi.mocked(editor.view.dom.getClientRects).mockReturnValue([] as unknown as DOMRectList);
  expect(counter.count()).toBe(1);
  vi.mocked(editor.view.dom.getClientRects).mockReturnValue([{}] as unknown as DOMRectList);
  editor.commands.setContent("<p></p>");
  expect(counter.count()).toBe(1);
});

it("measures copies beside the editor; many blocks are estimated, then measured in idle time", async () => {
  const mount = document.createElement("div");
  const big = new Editor({ element: mount, extensions: [StarterKit], content: "<p>x|x</p>".repeat(40) });
  vi.spyOn(big.view.dom, "getClientRects").mockReturnValue([{}] as unknown as DOMRectList);
  const measuredIn: (Element | null)[] = [];
  const measure = Range.prototype.getClientRects;
  Range.prototype.getClientRects = function (this: Range) {
    measuredIn.push(this.startContainer.parentElement!.parentElement);
    return measure.call(this);
  };
  const counter = new VisualLineCounter(() => big.view);
  const settled = new Promise<void>((done) => counter.onSettled(done));
  // estimated from the text: three characters fit a line
  expect(counter.count()).toBe(40);
  expect(measuredIn).toEqual([]);
  await settled;
  expect(counter.count()).toBe(80);
  expect(measuredIn).toHaveLength(40);
  expect(measuredIn.every((box) => box !== big.view.dom && box?.parentElement === mount)).toBe(true);
  expect(mount.childElementCount).toBe(2);
  expect(mount.lastElementChild!.childElementCount).toBe(0);
  measuredIn.length = 0;
  big.commands.insertContentAt(1, "y");
  expect(counter.count()).toBe(80);
  expect(measuredIn).toHaveLength(1);
  big.destroy();
});

it("never lays out a very long block: its lines are estimated child by child", { timeout: 30_000 }, () => {
  const items = Array.from({ length: 3000 }, (_, i) => `<li><p>item ${i} with some words|</p></li>`).join("");
  editor.commands.setContent(`<p>a|b</p><ul>${items}</ul>`);
  expect(editor.state.doc.child(1).nodeSize).toBeGreaterThan(64 * 1024);
  const counter = new VisualLineCounter(() => editor.view);
  const lines = counter.count();
  // only the short paragraph is measured; the list's 3000 items are estimated, about one line each
  expect(measured).toEqual(["a|b"]);
  expect(lines).toBeGreaterThanOrEqual(3002);
  measured = [];
  editor.commands.insertContentAt(editor.state.doc.content.size - 4, " more");
  expect(counter.count()).toBeGreaterThanOrEqual(lines);
  expect(measured).toEqual([]);
});

describe("the sum carried over from change to change", () => {
  const items = Array.from({ length: 2400 }, (_, i) => `<li><p>item ${i} with some words|</p></li>`).join("");
  const at = (text: string) => {
    let found = -1;
    editor.state.doc.descendants((node, pos) => {
      if (found < 0 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text);
      return found < 0;
    });
    return found;
  };
  const EDITS: [string, () => void][] = [
    ["typing in a paragraph", () => editor.commands.insertContentAt(at("two") + 1, "long text that wraps over more lines")],
    ["Enter in a paragraph", () => editor.chain().setTextSelection(at("wrapped") + 2).splitBlock().run()],
    ["typing in the long list", () => editor.commands.insertContentAt(at("item 1500 ") + 4, "|more|lines")],
    ["Enter in the long list", () => editor.chain().setTextSelection(at("item 700 ") + 6).splitListItem("listItem").run()],
    ["an item of the long list deleted", () => editor.commands.deleteRange({ from: at("item 30 ") - 3, to: at("item 31 ") - 3 })],
    ["a paragraph deleted", () => editor.commands.deleteRange({ from: at("one") - 1, to: at("one") + 3 })],
    ["undone", () => editor.commands.undo()],
    ["blocks pasted at the end", () => editor.commands.insertContentAt(editor.state.doc.content.size, "<p>a|b|c</p><h2>d</h2>")],
    ["everything replaced", () => editor.commands.setContent("<p>x|y</p>")],
  ];

  it("equals the sum of a counter made anew after each change", { timeout: 60_000 }, () => {
    editor.commands.setContent(`<p>one</p><p>two|wrapped</p><ul>${items}</ul><p>end|line</p>`);
    expect(editor.state.doc.child(2).nodeSize).toBeGreaterThan(64 * 1024);
    const counter = new VisualLineCounter(() => editor.view);
    counter.count();
    for (const [edit, run] of EDITS) {
      run();
      expect(counter.count(), edit).toBe(new VisualLineCounter(() => editor.view).count());
    }
  });
});

describe("a long document whose far blocks are out of layout", () => {
  it("measures the laid-out blocks only, estimates the others, and measures blocks once they are laid out", async () => {
    const long = createEditor({ element: document.body.appendChild(document.createElement("div")) });
    // each block: two measured lines, or one estimated (its 13 or so characters fit one line)
    loadMarkdown(long, Array.from({ length: 1000 }, (_, i) => `block ${i}|x`).join("\n\n"), "");
    vi.spyOn(long.view.dom, "getClientRects").mockReturnValue([{}] as unknown as DOMRectList);
    const blocks = () => [...long.view.dom.children].filter((child) => !child.classList.contains(SPACER_CLASS));
    const laidOut = () => blocks().filter((block) => !block.classList.contains(PLACEHOLDER_CLASS)).map((block) => block.textContent);
    const counter = new VisualLineCounter(() => long.view);
    let settled = new Promise<void>((done) => counter.onSettled(done));
    const first = laidOut();
    expect(first.length).toBeGreaterThan(32);
    expect(first.length).toBeLessThan(500);
    // all estimated at first, then the laid-out ones measured in idle time
    expect(counter.count()).toBe(1000);
    await settled;
    expect(measured.sort()).toEqual([...first].sort());
    expect(counter.count()).toBe(1000 + first.length);

    // the caret taken far away lays out the blocks around it: an edit there measures them
    measured = [];
    let pos = 0;
    for (let i = 0; i < 700; i++) pos += long.state.doc.child(i).nodeSize;
    long.chain().setTextSelection(pos + 2).insertContent("z").run();
    const around = laidOut().filter((text) => !first.includes(text!));
    expect(around).toContain("bzlock 700|x");
    expect(around.length).toBeLessThanOrEqual(32);
    expect(counter.count()).toBe(1000 + first.length + around.length);
    expect(measured.sort()).toEqual([...around].sort());
    long.destroy();
  });
});
