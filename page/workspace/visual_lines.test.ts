// @vitest-environment jsdom
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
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
