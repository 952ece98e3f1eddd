// @vitest-environment jsdom
import { afterEach, describe, expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { editorToMarkdown } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";
import { insertInlineMath, insertMathBlock } from "./insert_formula";
import { renderTex } from "./render_tex";

// jsdom lays nothing out; scrolling the selection into view asks ranges for their boxes.
Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect = () => new DOMRect();

// Mounted editors are destroyed after each test, so no view timer outlives the DOM.
const mounted: { destroy(): void }[] = [];
afterEach(() => mounted.splice(0).forEach((editor) => editor.destroy()));

function mountedEditor() {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  mounted.push(editor);
  return editor;
}

describe("renderTex", () => {
  test("typesets in display and inline style", () => {
    expect(renderTex("x^2", true)).toContain("katex-display");
    expect(renderTex("x^2", false)).not.toContain("katex-display");
  });

  test("a source KaTeX cannot parse shows in its error style, never as markup", () => {
    const html = renderTex("x^{<b>", false);
    expect(html).toContain("katex-error");
    expect(html).not.toContain("<b>");
  });
});

describe("formulas in the editor", () => {
  test("invalid TeX shows in the error style and is saved unchanged", () => {
    const editor = mountedEditor();
    const markdown = "Broken $\\frac{1}{$ and $x^$\n\n$$\n\\begin{matrix}\n$$";
    loadMarkdown(editor, markdown, "");
    expect(editor.view.dom.querySelectorAll(".katex-error").length).toBe(3);
    expect(editorToMarkdown(editor)).toBe(markdown);
  });

  test("a raw section element becomes a display formula of its text", () => {
    const editor = mountedEditor();
    loadMarkdown(editor, "<section>a + b</section>", "");
    expect(editor.getJSON().content![0]).toEqual({ type: "mathBlock", attrs: { latex: "a + b" } });
    expect(editor.view.dom.querySelector('section[data-type="mathBlock"] .katex-display')).not.toBeNull();
    expect(editorToMarkdown(editor)).toBe("$$\na + b\n$$");
  });

  test("the editor's HTML form reads back into the same formulas", () => {
    const editor = mountedEditor();
    loadMarkdown(editor, "a $x<y$ b\n\n$$\n\\sum & 1\n$$", "");
    const json = editor.getJSON();
    editor.commands.setContent(editor.getHTML());
    expect(editor.getJSON()).toEqual(json);
  });

  test("the prompts insert what was typed; an empty or cancelled answer inserts nothing", () => {
    const editor = mountedEditor();
    loadMarkdown(editor, "left right", "");
    editor.commands.setTextSelection(5);
    expect(insertMathBlock(editor, () => null)).toBe(false);
    expect(insertInlineMath(editor, () => "")).toBe(false);
    expect(insertMathBlock(editor, () => "\\frac{1}{2}")).toBe(true);
    expect(editorToMarkdown(editor)).toBe("left\n\n$$\n\\frac{1}{2}\n$$\n\nright");
    editor.commands.setTextSelection(2);
    expect(insertInlineMath(editor, () => "x^2 + y^2")).toBe(true);
    expect(editorToMarkdown(editor)).toBe("l$x^2 + y^2$eft\n\n$$\n\\frac{1}{2}\n$$\n\nright");
  });
});
