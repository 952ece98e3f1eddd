// @vitest-environment jsdom
import { getSchema } from "@tiptap/core";
import { DOMSerializer } from "@tiptap/pm/model";
import { describe, expect, it } from "vitest";
import { editorExtensions } from "../editor/create_editor";
import { markdownToDoc } from "../editor/markdown/doc_builder";
import { highlightedHtml } from "./highlighted_code";
import { printedAssets } from "./print_assets";
import { addPrintCopy, copyReady, PRINT_COPY_ID, PRINTING_CLASS, removePrintCopy } from "./print_copy";
import { staticDocumentHtml } from "./static_document";

const schema = getSchema(editorExtensions());

function rendered(markdown: string): HTMLElement {
  const root = document.createElement("div");
  root.innerHTML = staticDocumentHtml(markdownToDoc(markdown, "", schema), schema);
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

describe("the copy's text", () => {
  it("holds the elements the editor's own serializer makes, marks nested alike", () => {
    const markdown = [
      "# Head *one*",
      "Text **bold *both* bold** ~~gone~~ `a<b>&c` [**link** `code`](https://e.com/?a=1&b=\"2\") tail  \nnext line after a break, & < > \u00a0 kept",
      "> quote\n>\n> - in a list",
      "1. one\n2. two\n   - nested *item*",
      "- [x] done\n- [ ] open",
      "| a | **b** |\n|:--|--:|\n| 1 | `2` |",
      "---",
      '![pic "x"](https://e.com/p.png "title")',
    ].join("\n\n");
    const doc = markdownToDoc(markdown, "", schema);
    const expected = document.createElement("div");
    expected.append(DOMSerializer.fromSchema(schema).serializeFragment(doc.content));
    const written = document.createElement("div");
    written.innerHTML = staticDocumentHtml(doc, schema);
    // the engine writes a style attribute in its own spelling
    for (const root of [expected, written]) for (const element of root.querySelectorAll<HTMLElement>("[style]")) element.setAttribute("style", element.style.cssText);
    expect(written.innerHTML).toBe(expected.innerHTML);
    expect(written.querySelector("p br")).not.toBeNull();
  });

  it("nests highlighted tokens as spans around exactly the text, escaped", () => {
    const html = highlightedHtml("a<cd&fgh", [
      [0, 3, "x"],
      [1, 2, "y"],
      [4, 8, "z"],
      [5, 6, "w"],
      [6, 8, "v"],
    ]);
    expect(html).toBe('<span class="x">a<span class="y">&lt;</span>c</span>d<span class="z">&amp;<span class="w">f</span><span class="v">gh</span></span>');
    expect(highlightedHtml("<b>", [])).toBe("&lt;b&gt;");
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

describe("waiting for the copy's pictures", () => {
  function copyWith(...sources: string[]): { copy: HTMLElement; images: HTMLImageElement[] } {
    const copy = document.createElement("article");
    const images = sources.map((src) => {
      const image = copy.appendChild(document.createElement("img"));
      image.src = src;
      Object.defineProperty(image, "complete", { value: false });
      return image;
    });
    return { copy, images };
  }

  it("waits for the document's own pictures however long they take", async () => {
    const { copy, images } = copyWith("asset://localhost/a.png", "data:image/png;base64,AA==");
    let ready = false;
    const waiting = copyReady(copy, 10).then(() => (ready = true));
    await new Promise((done) => setTimeout(done, 50));
    expect(ready).toBe(false);
    images[0]!.dispatchEvent(new Event("load"));
    expect(ready).toBe(false);
    images[1]!.dispatchEvent(new Event("error"));
    await waiting;
    expect(images.map((image) => image.loading)).toEqual(["eager", "eager"]);
  });

  it("gives pictures from the web a limited time, and is done at once when they come before", async () => {
    const never = copyWith("https://e.com/badge.svg", "http://e.com/b.png");
    const start = performance.now();
    await copyReady(never.copy, 60);
    expect(performance.now() - start).toBeGreaterThanOrEqual(55);

    const soon = copyWith("https://e.com/badge.svg");
    const waiting = copyReady(soon.copy, 60_000);
    soon.images[0]!.dispatchEvent(new Event("load"));
    await waiting;
  });
});

describe("what a print loads ahead", () => {
  it("is each picture once, and whether formulas are shown", () => {
    const doc = markdownToDoc("![a](https://e.com/a.png)\n\nText ![again](https://e.com/a.png) ![b](https://e.com/b.png)\n\n```\n![not](x.png) $y$\n```", "", schema);
    expect(printedAssets(doc)).toEqual({ sources: ["https://e.com/a.png", "https://e.com/b.png"], formulas: false });
    expect(printedAssets(markdownToDoc("- item $x$", "", schema)).formulas).toBe(true);
  });
});
