// @vitest-environment jsdom
import type { Editor } from "@tiptap/core";
import { afterEach, describe, expect, test, vi } from "vitest";
import { createEditor, EDITOR_CLASS, editorExtensions, prepareAddressRecognition } from "./create_editor";
import { editorToMarkdown } from "./editor_to_markdown";
import { flushHighlighting, highlightKey } from "./extensions/highlight_plugin";
import { laidOutRanges, offscreenKey } from "./offscreen/state";
import { PLACEHOLDER_TEXT } from "./extensions/placeholder";
import { loadMarkdown } from "./load_markdown";
import { markdownToDisplay } from "./markdown/markdown_to_display";

Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect = () => new DOMRect();

// Mounted editors are destroyed after each test, so no view timer outlives the DOM.
const mounted: Editor[] = [];
afterEach(() => mounted.splice(0).forEach((editor) => editor.destroy()));

function mountedEditor(onUpdate?: (editor: Editor) => void) {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")), onUpdate });
  mounted.push(editor);
  return editor;
}

test("the extensions stand in their order", () => {
  expect(editorExtensions().map((extension) => extension.name)).toEqual([
    "starterKit", "placeholder", "codeBlock", "link", "table", "tableRow", "tableCell", "tableHeader", "image",
    "mdContext", "mathBlock", "inlineMath", "markdown", "focusMode", "blockSource", "offscreenBlocks", "findMatches", "outlineHeadings",
  ]);
});

test("the editable element carries the class list", () => {
  const classes = mountedEditor().view.dom.classList;
  for (const name of EDITOR_CLASS.split(" ")) expect(classes.contains(name)).toBe(true);
});

describe("placeholder", () => {
  test("shows on the empty document only, and goes with the first character", () => {
    const editor = mountedEditor();
    const first = () => editor.view.dom.firstElementChild!;
    expect(first().classList.contains("is-editor-empty")).toBe(true);
    expect(first().getAttribute("data-placeholder")).toBe(PLACEHOLDER_TEXT);
    editor.commands.insertContent("x");
    expect(first().classList.contains("is-editor-empty")).toBe(false);
    loadMarkdown(editor, "a\n\n<p></p>", "");
    expect(editor.view.dom.querySelectorAll(".is-editor-empty").length).toBe(0);
  });
});

test("a table, an image or a display formula at the end is followed by an empty paragraph", () => {
  const editor = mountedEditor();
  for (const markdown of ["| a |\n| --- |\n| b |", "![x](x.png)", "$$\nx\n$$"]) {
    loadMarkdown(editor, markdown, "");
    expect(editor.state.doc.lastChild!.type.name).toBe("paragraph");
    expect(editorToMarkdown(editor)).toBe(markdown);
  }
});

describe("change notification", () => {
  test("once per load on either road, never for a selection change", () => {
    const updates: Editor[] = [];
    const editor = mountedEditor((changed) => updates.push(changed));
    loadMarkdown(editor, "# a\n\nb", "C:\\doc");
    expect(updates.length).toBe(1);
    expect(updates[0]).toBe(editor);
    editor.commands.setContent(markdownToDisplay("c", ""));
    expect(updates.length).toBe(2);
    editor.commands.setTextSelection(2);
    expect(updates.length).toBe(2);
  });
});

test("inserted text is read as Markdown and joins the text at the selection", () => {
  const editor = mountedEditor();
  loadMarkdown(editor, "ab", "");
  editor.commands.setTextSelection(2);
  editor.commands.insertContent(" **w** ");
  expect(editorToMarkdown(editor)).toBe("a **w** b");
});

test("links do not open on click, and addresses that fail the scheme check are refused", () => {
  const editor = mountedEditor();
  expect(editor.extensionManager.extensions.find((extension) => extension.name === "link")!.options.openOnClick).toBe(false);
  loadMarkdown(editor, "word", "");
  editor.commands.setTextSelection({ from: 1, to: 5 });
  expect(editor.commands.setLink({ href: "javascript:alert(1)" })).toBe(false);
  expect(editor.commands.setLink({ href: "https://a.org" })).toBe(true);
  expect(editorToMarkdown(editor)).toBe("[word](https://a.org)");
});

describe("code highlighting", () => {
  const tokenClasses = (editor: Editor) =>
    highlightKey
      .getState(editor.state)!
      .decorations.find()
      .map((decoration) => (decoration as unknown as { type: { attrs: { class: string } } }).type.attrs.class);

  test("a known language or alias is used; others and none are detected", () => {
    const editor = mountedEditor();
    loadMarkdown(editor, "```js\nconst a = 1;\n```", "");
    flushHighlighting(editor.view);
    expect(tokenClasses(editor)).toContain("hljs-keyword");
    expect(editor.view.dom.querySelector("pre .hljs-keyword")?.textContent).toBe("const");

    for (const fence of ["```nosuchlang", "```"]) {
      loadMarkdown(editor, `${fence}\n#include <stdio.h>\nint main(void) { return 0; }\n\`\`\``, "");
      flushHighlighting(editor.view);
      expect(tokenClasses(editor)).toContain("hljs-meta");
    }
  });

  test("typing redoes only the code block it touches, and text elsewhere none", () => {
    const editor = mountedEditor();
    loadMarkdown(editor, "text\n\n```js\nlet a;\n```\n\n```py\nx = 1\n```", "");
    flushHighlighting(editor.view);
    const pending = () => highlightKey.getState(editor.state)!.pending;
    editor.commands.insertContentAt(3, "x");
    expect(pending()).toEqual([]);
    const at = editor.state.doc.child(0).nodeSize + editor.state.doc.child(1).nodeSize;
    editor.commands.insertContentAt(at + 2, "y");
    expect(pending()).toEqual([at]);
  });

  test("in a long document, idle time highlights the code blocks laid out, and none far before them", () => {
    vi.useFakeTimers();
    try {
      const editor = mountedEditor();
      const blocks = Array.from({ length: 1000 }, (_, i) => (i % 10 === 0 ? `\`\`\`js\nlet a${i};\n\`\`\`` : `paragraph ${i}`));
      loadMarkdown(editor, blocks.join("\n\n"), "");
      let pos = 0;
      for (let i = 0; i < 500; i++) pos += editor.state.doc.child(i).nodeSize;
      editor.view.dispatch(editor.state.tr.setMeta(offscreenKey, { from: pos, to: pos + 1000 }));
      vi.runAllTimers();
      const pending = highlightKey.getState(editor.state)!.pending;
      const [[from, to]] = laidOutRanges(editor.state)!.filter(([, end]) => end > pos);
      expect(pending.filter((at) => at >= from && at < to)).toEqual([]);
      expect(pending.filter((at) => at < from).length).toBeGreaterThan(40);
      const highlightedIn = (start: number, end: number) => highlightKey.getState(editor.state)!.decorations.find(start, end).length;
      expect(highlightedIn(from, to)).toBeGreaterThan(0);

      // scrolled back to the start: the blocks left behind lose their decorations and wait again
      editor.view.dispatch(editor.state.tr.setMeta(offscreenKey, { from: 0, to: 1000 }));
      vi.runAllTimers();
      expect(highlightedIn(from, to)).toBe(0);
      expect(highlightKey.getState(editor.state)!.pending).toEqual(expect.arrayContaining(pending.length ? [from] : []));
      const [[, firstEnd]] = laidOutRanges(editor.state)!;
      expect(highlightedIn(0, firstEnd)).toBeGreaterThan(0);
    } finally {
      vi.useRealTimers();
    }
  });
});

test("preparing the recognition of web addresses leaves the editor's state as it was", () => {
  const updates: Editor[] = [];
  const editor = mountedEditor((changed) => updates.push(changed));
  editor.commands.setContent("<p>text</p>");
  const { state } = editor;
  updates.length = 0;
  prepareAddressRecognition(editor);
  expect(editor.state).toBe(state);
  expect(updates).toEqual([]);
});

test("a web address typed and followed by a space becomes a link", () => {
  const editor = mountedEditor();
  const type = (text: string) => editor.view.dispatch(editor.state.tr.insertText(text));
  type("see https://example.com");
  expect(editor.getHTML()).not.toContain("<a");
  type(" ");
  expect(editor.getHTML()).toContain('<a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com">https://example.com</a>');
});
