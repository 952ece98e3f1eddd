// @vitest-environment jsdom
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { afterEach, describe, expect, it } from "vitest";
import { countWords } from "./counting";
import { tiptapDocument } from "./tiptap_document";

const editors: Editor[] = [];
afterEach(() => editors.splice(0).forEach((editor) => editor.destroy()));

function setup() {
  const editor = new Editor({ extensions: [StarterKit] });
  editors.push(editor);
  const document = tiptapDocument(editor, {
    markdownToDisplay: (markdown) => `<p>${markdown}</p>`,
    editorToMarkdown: (e) => e.getText(),
    loadMarkdown: (e, markdown) => e.commands.setContent(`<p>${markdown}</p>`),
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
