import markdownItSource from "/node_modules/markdown-it/dist/markdown-it.mjs?raw";
import markdownit from "markdown-it";
import { describe, expect, test } from "vitest";
import { applyMarkdownItPatches } from "./markdown_it_patches";

describe("the change to markdown-it", () => {
  test("sets every field of the installed version by assignment", () => {
    const patched = applyMarkdownItPatches(markdownItSource);
    expect(patched).not.toMatch(/_defineProperty\(\s*this\b/);
    expect(patched).toContain('this.map = null;');
    expect(patched).toContain('this.ruler = new Ruler();');
  });

  test("refuses a version whose code differs", () => {
    expect(() => applyMarkdownItPatches("export {}")).toThrow(/markdown-it has changed/);
    // the helper as it was, but a token's fields made some other way
    const helperOnly = markdownItSource.replace(/_defineProperty\(\s*this,\s*(?:\/\*\*[\s\S]*?\*\/\s*)?"map"/, "_set(this, \"map\"");
    expect(() => applyMarkdownItPatches(helperOnly)).toThrow(/fields left to the helper \(map\)/);
  });

  // Tests load markdown-it through the build's change, as the page does.
  test("leaves the tokens and objects it makes as they were", () => {
    const md = markdownit();
    expect(String(md.core.State)).toContain("this.tokens = [];");
    const [heading] = md.parse("# a", {});
    expect({ ...heading }).toEqual({
      type: "heading_open",
      tag: "h1",
      attrs: null,
      map: [0, 1],
      nesting: 1,
      level: 0,
      children: null,
      content: "",
      markup: "#",
      info: "",
      meta: null,
      block: true,
      hidden: false,
    });
    expect(Object.keys(new md.block.State("a", md, {}, [])).slice(0, 3)).toEqual(["bMarks", "eMarks", "tShift"]);
    expect(md.render("*x* [l](http://a.b)")).toBe('<p><em>x</em> <a href="http://a.b">l</a></p>\n');
  });
});
