// @vitest-environment jsdom
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createEditor, editorMarkdownParts, editorToMarkdown, getCurrentDir, loadMarkdown, markdownToDisplay, setCurrentDir } from "../editor";
import { countWords } from "./counting";
import { wholeText } from "./ports";
import { keyNeedsWholeDocument, tiptapDocument } from "./tiptap_document";

const editors: Editor[] = [];
afterEach(() => editors.splice(0).forEach((editor) => editor.destroy()));

function setup() {
  const editor = new Editor({ extensions: [StarterKit] });
  editors.push(editor);
  const document = tiptapDocument(editor, {
    markdownToDisplay: (markdown) => `<p>${markdown}</p>`,
    editorMarkdownParts: (e) => [e.getText()],
    loadMarkdown: (e, markdown) => {
      e.commands.setContent(`<p>${markdown}</p>`);
      return null;
    },
    setCurrentDir: () => {},
    getCurrentDir: () => "",
  });
  return { editor, document };
}

describe("the document editor", () => {
  it("builds the display form and word count from blocks, as the whole document gives them", () => {
    const { editor, document } = setup();
    const html = "<h1>Title 标题</h1><p>Hello</p><p></p><p>World</p><ul><li><p>a b</p></li></ul><p>你好，世界</p><pre><code>x y</code></pre>";
    document.loadDisplay(html, "");
    const check = () => {
      expect(document.displayForm()).toBe(editor.getHTML());
      expect(document.countWords()).toBe(countWords(editor.state.doc.textContent));
    };
    check();
    editor.commands.insertContentAt(3, "more ");
    check();
    editor.commands.setContent("<p>Hello</p><p>World</p>");
    expect(document.countWords()).toBe(1);
    // a long list is counted item by item, words joining across items as in the whole text
    const items = Array.from({ length: 100 }, (_, i) => `<li><p>${["a b", "c", "", "你好", "d-", "e "][i % 6]}</p></li>`).join("");
    document.loadDisplay(`<p>x</p><ul>${items}</ul><ol>${items}</ol><p>end</p>`, "");
    check();
    editor.commands.insertContentAt(20, "new words ");
    check();
  });

  it("starts a fresh undo history with each load, and a parked document keeps its own", () => {
    const { editor, document } = setup();
    document.loadMarkdown("first", "");
    editor.commands.insertContentAt(1, "typed ");
    const parked = document.park();
    document.loadDisplay("<p>second</p>", "");
    editor.commands.undo();
    expect(editor.getText()).toBe("second");
    document.unpark(parked, "");
    expect(editor.getText()).toBe("typed first");
    editor.commands.undo();
    expect(editor.getText()).toBe("first");
    editor.commands.undo();
    expect(editor.getText()).toBe("first");
    expect(document.displayForm(parked)).toBe("<p>typed first</p>");
  });
});

describe("a long file", { timeout: 30_000 }, () => {
  // Sections of a heading, a paragraph, a list and a code block, ending with code, so that the
  // document gets its trailing paragraph; read in parts past 10,000 characters here.
  const markdown = Array.from(
    { length: 400 },
    (_, i) => `## Part ${i}\n\nText of part ${i}, with *emphasis* and a [link](https://example.org/${i}).\n\n- one\n- two\n\n\`\`\`js\nlet x = ${i};\n\`\`\``,
  ).join("\n\n");
  const core = {
    markdownToDisplay,
    editorMarkdownParts,
    loadMarkdown: (editor: Editor, text: string, dir: string) => loadMarkdown(editor, text, dir, { longText: 10_000 }),
    setCurrentDir,
    getCurrentDir,
  };

  function longFileSetup() {
    // in the page, so that input reaches the window
    const editor = createEditor({ element: globalThis.document.body.appendChild(globalThis.document.createElement("div")) });
    editors.push(editor);
    const updates = vi.fn();
    editor.on("update", updates);
    const document = tiptapDocument(editor, core);
    const whole = createEditor({ element: globalThis.document.createElement("div") });
    editors.push(whole);
    whole.commands.setContent(markdownToDisplay(markdown, ""));
    // (each editor has a schema of its own: documents are compared as JSON)
    const isWhole = () => JSON.stringify(editor.state.doc.toJSON()) === JSON.stringify(whole.state.doc.toJSON());
    return { editor, document, updates, isWhole, wholeBlocks: whole.state.doc.childCount };
  }

  it("shows its first blocks at once, and reading the whole document finishes it", () => {
    const { editor, document, isWhole, wholeBlocks } = longFileSetup();
    document.loadMarkdown(markdown, "");
    expect(editor.state.doc.childCount).toBeLessThan(wholeBlocks / 4);
    expect(wholeText(document.markdown())).toBe(editorToMarkdown(editor));
    expect(isWhole()).toBe(true);
  });

  it.each([
    ["a shortcut in the editor", (editor: Editor) => editor.view.dom.dispatchEvent(new KeyboardEvent("keydown", { key: "End", ctrlKey: true, bubbles: true }))],
    ["a click on a menu", () => globalThis.document.body.dispatchEvent(new MouseEvent("click", { bubbles: true }))],
  ])("finishes reading before %s is handled; the rest is no edit and no undo step", (_name, input) => {
    const { editor, document, updates, isWhole } = longFileSetup();
    document.loadMarkdown(markdown, "");
    updates.mockClear();
    input(editor);
    expect(isWhole()).toBe(true);
    expect(updates).not.toHaveBeenCalled();
    editor.commands.undo();
    expect(isWhole()).toBe(true);
  });

  it("lets a click in the text read place the caret while the reading goes on; a click in a block not read yet finishes it", () => {
    const { editor, document, isWhole } = longFileSetup();
    document.loadMarkdown(markdown, "");
    const shown = editor.state.doc.childCount;
    const text = editor.view.dom.querySelector("p")!;
    for (const type of ["mouseup", "click"]) text.dispatchEvent(new MouseEvent(type, { bubbles: true }));
    expect(editor.state.doc.childCount).toBe(shown);
    expect(isWhole()).toBe(false);

    document.loadMarkdown(Array.from({ length: 3000 }, (_, i) => `- item ${i} of a long list`).join("\n"), "");
    editor.view.dom.querySelector("li")!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    expect(editor.state.doc.firstChild!.childCount).toBe(3000);
  });

  it("reads the rest in the background, then tells the counters", () => {
    vi.useFakeTimers();
    try {
      const { document, updates, isWhole } = longFileSetup();
      const settled = vi.fn();
      document.onLineCountSettled?.(settled);
      document.loadMarkdown(markdown, "");
      updates.mockClear();
      for (let i = 0; i < 1000 && !settled.mock.calls.length; i++) vi.advanceTimersToNextTimer();
      expect(isWhole()).toBe(true);
      expect(settled).toHaveBeenCalled();
      expect(updates).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it("is read again whole when a link reference seen ahead turns out to be none", () => {
    const { editor, document } = longFileSetup();
    const tricky = `See [x].\n\n${markdown}\n\n\`\`\`\n[x]: https://not.a.link\n\`\`\``;
    document.loadMarkdown(tricky, "");
    expect(editor.state.doc.firstChild!.textContent).toBe("See x.");
    document.markdown(); // finishes the reading
    const whole = createEditor({ element: globalThis.document.createElement("div") });
    editors.push(whole);
    whole.commands.setContent(markdownToDisplay(tricky, ""));
    expect(JSON.stringify(editor.state.doc.toJSON())).toBe(JSON.stringify(whole.state.doc.toJSON()));
    expect(editor.state.doc.firstChild!.textContent).toBe("See [x].");
  });

  it.each([
    ["as read in pieces", ""],
    ["read again whole", "See [x].\n\n"],
  ])("lets typing land in the blocks already read of a text %s, and adds the rest after it", (_name, before) => {
    const { editor, document } = longFileSetup();
    const text = `${before}${markdown}\n\n\`\`\`\n[x]: https://not.a.link\n\`\`\``;
    document.loadMarkdown(text, "");
    const read = editor.state.doc.childCount;
    const key = new KeyboardEvent("keydown", { key: "a", bubbles: true, cancelable: true });
    editor.view.dom.dispatchEvent(key);
    expect(editor.state.doc.childCount).toBe(read);
    editor.commands.insertContentAt(1, "typed ");
    const written = wholeText(document.markdown()); // finishes the reading
    expect(written.startsWith(before ? "typed See" : "## typed Part 0")).toBe(true);
    expect(written.endsWith("[x]: https://not.a.link\n```")).toBe(true);
    expect(editor.state.doc.childCount).toBeGreaterThan(read * 4);
  });

  it("finishes reading before a key is typed into a block shown by its first children", () => {
    const { editor, document } = longFileSetup();
    document.loadMarkdown(Array.from({ length: 3000 }, (_, i) => `- item ${i} of a long list`).join("\n"), "");
    const items = () => editor.state.doc.firstChild!.childCount;
    expect(items()).toBeLessThan(3000);
    editor.view.dom.dispatchEvent(new KeyboardEvent("keydown", { key: "a", bubbles: true, cancelable: true }));
    expect(items()).toBe(3000);
  });

  it.each([
    [{ key: "a" }, false],
    [{ key: "中" }, false],
    [{ key: "Backspace" }, false],
    [{ key: "Enter" }, false],
    [{ key: "ArrowDown" }, false],
    [{ key: "Control", ctrlKey: true }, false],
    [{ key: "s", ctrlKey: true }, true],
    [{ key: "End", ctrlKey: true }, true],
    [{ key: "PageDown" }, true],
    [{ key: "F5" }, true],
  ])("the key %o needs the whole document: %s", (key, needs) => {
    expect(keyNeedsWholeDocument({ ctrlKey: false, altKey: false, metaKey: false, ...key })).toBe(needs);
  });

  it("is parked whole, and a new load drops what was left of the last one", () => {
    const { document, isWhole } = longFileSetup();
    document.loadMarkdown(markdown, "");
    const parked = document.park();
    document.loadMarkdown(markdown.slice(0, 30_000), "");
    document.loadDisplay("<p>short</p>", "");
    document.unpark(parked, "");
    expect(isWhole()).toBe(true);
    expect(document.displayForm()).toBe(document.displayForm(parked));
  });
});
