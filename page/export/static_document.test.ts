// @vitest-environment jsdom
import { getSchema } from "@tiptap/core";
import { describe, expect, it } from "vitest";
import { editorExtensions } from "../editor/create_editor";
import { markdownToDoc } from "../editor/markdown/doc_builder";
import { fillHighlighted } from "./highlighted_code";
import { addPrintCopy, PRINT_COPY_ID, PRINTING_CLASS, removePrintCopy } from "./print_copy";
import { staticDocument } from "./static_document";

const schema = getSchema(editorExtensions());

function rendered(markdown: string): HTMLElement {
  const root = document.createElement("div");
  root.append(staticDocument(markdownToDoc(markdown, "", schema), schema));
  return root;
}

describe("the still copy of a document", () => {
  it("holds every block of a long document, each formula typeset and each code block highlighted", () => {
    const blocks: string[] = [];
    for (let i = 0; i < 300; i++) blocks.push(`Paragraph ${i} with $x_{${i}}$.`, "$$\n\\frac{1}{2}\n$$", "```js\nconst a = 1; // note\n```");
    const root = rendered(blocks.join("\n\n"));
    expect(root.querySelectorAll(":scope > p")).toHaveLength(300);
    expect(root.querySelectorAll('span[data-type="inlineMath"] .katex')).toHaveLength(300);
    expect(root.querySelectorAll('section[data-type="mathBlock"] .katex-display')).toHaveLength(300);
    expect(root.querySelector("eq, eqn")).toBeNull();
    const code = root.querySelectorAll("pre > code.language-js");
    expect(code).toHaveLength(300);
    expect(code[299]!.querySelector(".hljs-keyword")?.textContent).toBe("const");
    expect(code[299]!.querySelector(".hljs-comment")?.textContent).toBe("// note");
    expect(code[299]!.textContent).toBe("const a = 1; // note");
  }, 60_000);

  it("guesses the language of code without one, as the editor does, and leaves the text whole", () => {
    const root = rendered("```\n<div class=\"a\">hi</div>\n```");
    const code = root.querySelector("pre > code")!;
    expect(code.className).toBe("");
    expect(code.querySelector("[class^=hljs-]")).not.toBeNull();
    expect(code.textContent).toBe('<div class="a">hi</div>');
  });

  it("shows a formula TeX cannot read in KaTeX's error style, never as markup", () => {
    const root = rendered("$\\frac{1<b>$");
    expect(root.querySelector(".katex-error")?.textContent).toBe("\\frac{1<b>");
    expect(root.querySelector("b")).toBeNull();
  });

  it("keeps raw HTML the editor has no rule for out, as the editor does", () => {
    const root = rendered('<style>body { display: none }</style>\n\n<meta http-equiv="refresh" content="0">\n\nText');
    expect(root.querySelector("style, meta")).toBeNull();
    expect(root.textContent).toContain("Text");
  });

  it("keeps tables, task items, links and images as the editor writes them", () => {
    const root = rendered("| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n- [ ] open\n\n[link](https://e.com)\n\n![pic](https://e.com/p.png)");
    expect([...root.querySelectorAll("td")].map((cell) => cell.textContent)).toEqual(["1", "2"]);
    expect([...root.querySelectorAll("li")].map((item) => item.getAttribute("data-checked"))).toEqual(["true", "false"]);
    expect(root.querySelector("a")?.getAttribute("href")).toBe("https://e.com");
    expect(root.querySelector("img")?.getAttribute("src")).toBe("https://e.com/p.png");
  });
});

describe("highlighted code", () => {
  it("nests the tokens as spans around exactly the text", () => {
    const code = document.createElement("code");
    fillHighlighted(code, "abcdefgh", [
      [0, 3, "x"],
      [1, 2, "y"],
      [4, 8, "z"],
      [5, 6, "w"],
      [6, 8, "v"],
    ]);
    expect(code.innerHTML).toBe('<span class="x">a<span class="y">b</span>c</span>d<span class="z">e<span class="w">f</span><span class="v">gh</span></span>');
  });
});

describe("the print copy", () => {
  it("stands in the page, in light colours, until it is taken away; a new one replaces the old", () => {
    const doc = markdownToDoc("one", "", schema);
    addPrintCopy(doc, schema);
    const copy = addPrintCopy(markdownToDoc("two", "", schema), schema);
    expect(document.querySelectorAll(`#${PRINT_COPY_ID}`)).toHaveLength(1);
    expect(copy.textContent).toBe("two");
    expect(copy.getAttribute("data-theme")).toBe("light");
    expect(copy.classList.contains("tiptap")).toBe(true);
    expect(document.documentElement.classList.contains(PRINTING_CLASS)).toBe(true);
    removePrintCopy();
    expect(document.getElementById(PRINT_COPY_ID)).toBeNull();
    expect(document.documentElement.classList.contains(PRINTING_CLASS)).toBe(false);
  });
});
