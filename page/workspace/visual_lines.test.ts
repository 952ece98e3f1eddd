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

it("stops when its time is up and goes on where it stopped", () => {
  let now = 0;
  const counter = new VisualLineCounter(() => editor.view, 12, () => (now += 10));
  const results = [counter.count(), counter.count(), counter.count()];
  expect(results.filter((r) => r === null).length).toBeGreaterThan(0);
  let last = results[2];
  while (last === null) last = counter.count();
  expect(last).toBe(5);
});
