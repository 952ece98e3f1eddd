// @vitest-environment jsdom
import { describe, expect, it, beforeEach } from "vitest";
import { countTextLines, countVisualLines, countWords } from "./counting";

describe("countWords", () => {
  it.each([
    ["你好，世界", 5],
    ["Hello world", 2],
    ["Markdown 编辑器", 4],
    ["", 0],
    ["  a\u3000b\u00A0c\n\td  ", 4],
    ["㐀x", 2],
  ])("%j counts %i", (text, words) => expect(countWords(text)).toBe(words));

  it("agrees with splitting at white space after replacing ideographs, on every kind of character", () => {
    const byTheRule = (text: string) =>
      (text.match(/[\u4E00-\u9FFF\u3400-\u4DBF]/g)?.length ?? 0) +
      text.replace(/[\u4E00-\u9FFF\u3400-\u4DBF]/g, " ").split(/\s+/).filter((piece) => piece !== "").length;
    let text = "";
    for (let code = 0; code < 0x10000; code++) text += String.fromCharCode(code) + (code % 3 ? "x" : "");
    text += "😀 x😀y";
    expect(countWords(text)).toBe(byTheRule(text));
  });
});

describe("countTextLines", () => {
  it.each([
    ["", 1],
    ["a", 1],
    ["a\nb", 2],
    ["a\n\nb", 2],
    ["a\n\n\nb", 3],
    ["a\n\n\n\nb", 3],
    ["a\r\n\r\nb", 2],
    ["a\rb", 1],
    ["a\n", 2],
  ])("%j has %i lines", (text, lines) => expect(countTextLines(text)).toBe(lines));
});

describe("countVisualLines", () => {
  function rootWithTops(tops: number[][]): Element {
    const root = document.createElement("div");
    for (const fragmentTops of tops) {
      const p = document.createElement("p");
      p.textContent = "x";
      (p.firstChild as Text & { tops?: number[] }).tops = fragmentTops;
      root.append(p);
    }
    root.append(document.createElement("p")); // an empty paragraph adds nothing
    return root;
  }

  beforeEach(() => {
    // jsdom has no layout: each text node carries the tops of its fragments.
    Range.prototype.getClientRects = function (this: Range) {
      const tops = (this.startContainer as Text & { tops?: number[] }).tops ?? [];
      return tops.map((top) => ({ top })) as unknown as DOMRectList;
    };
  });

  it("counts distinct rounded fragment tops", () => {
    expect(countVisualLines(rootWithTops([[0, 20.2, 40], [40.4], [60.6]]))).toBe(4);
  });

  it("is 1 when nothing is rendered", () => {
    expect(countVisualLines(rootWithTops([[]]))).toBe(1);
  });
});
