// @vitest-environment jsdom
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { afterEach, describe, expect, it } from "vitest";
import { displayToPlainDoc, docToPlainText, plainTextPlugin, plainTextToDisplay, plainTextToDoc } from "./plain_text";

const editors: Editor[] = [];
afterEach(() => editors.splice(0).forEach((editor) => editor.destroy()));

const schema = new Editor({ extensions: [StarterKit] }).schema;

const texts = [
  "line one\nline two",
  "# not a heading\n* not a list\n> not a quote\n**not bold** _not_ `code` [a](b) \\*",
  "  two spaces  inside\tand a tab\n\n\n<b>&amp;</b> \"quoted\"",
  "",
  "ends with a break\n",
  "\n",
  "a lone\rreturn and a mixed\r\nbreak\n",
];

describe("plain text documents", () => {
  it("keep every line and character through the document and through the display form", () => {
    for (const text of texts) {
      expect(docToPlainText(plainTextToDoc(text, schema)), JSON.stringify(text)).toBe(text);
      expect(docToPlainText(displayToPlainDoc(plainTextToDisplay(text), schema)), JSON.stringify(text)).toBe(text);
    }
  });

  it("read a file whose every line ends in CR LF as clean lines", () => {
    const doc = plainTextToDoc("one\r\ntwo\r\n", schema);
    expect(doc.childCount).toBe(3);
    expect(docToPlainText(doc)).toBe("one\ntwo\n");
  });

  it("write the text of any block, a line break inside one as a line end", () => {
    const editor = new Editor({ extensions: [StarterKit], content: "<h1>Title</h1><ul><li><p>a<br>b</p></li></ul><p><strong>c</strong>d</p>" });
    editors.push(editor);
    expect(docToPlainText(editor.state.doc)).toBe("Title\na\nb\ncd");
  });
});

/** Types `text` one character at a time, as the view does for key presses. */
function type(editor: Editor, text: string) {
  for (const char of text) {
    const { view } = editor;
    const { from, to } = view.state.selection;
    const handled = view.someProp("handleTextInput", (handle) => handle(view, from, to, char, () => view.state.tr.insertText(char, from, to)));
    if (!handled) view.dispatch(view.state.tr.insertText(char, from, to));
  }
}

function editorWith(plain: boolean) {
  const editor = new Editor({ extensions: [StarterKit], content: "<p></p>" });
  editors.push(editor);
  editor.registerPlugin(plainTextPlugin(() => plain), (plugin, plugins) => [plugin, ...plugins]);
  return editor;
}

describe("typing into a plain text document", () => {
  const typed = ["# title", "> quote", "- item", "1. item", "**bold** ", "`code` ", "---", "```"];

  it("turns nothing typed into structure", () => {
    for (const text of typed) {
      const editor = editorWith(true);
      type(editor, text);
      expect(docToPlainText(editor.state.doc), text).toBe(text);
      expect(editor.getHTML(), text).toBe(`<p>${text.replace(/&/g, "&amp;").replace(/>/g, "&gt;")}</p>`);
    }
  });

  it("while a Markdown document still gets the shortcuts", () => {
    const editor = editorWith(false);
    type(editor, "# title");
    expect(editor.getHTML()).toMatch(/^<h1>title<\/h1>/);
  });

  it("pastes the clipboard's text as lines, blank ones kept", () => {
    const editor = editorWith(true);
    type(editor, "ab");
    editor.commands.setTextSelection(2);
    const clipboardData = { getData: (type: string) => (type === "text/plain" ? "1\r\n\r\n# 2" : "<h1>x</h1>") };
    const event = Object.assign(new Event("paste"), { clipboardData }) as unknown as ClipboardEvent;
    editor.view.someProp("handlePaste", (handle) => handle(editor.view, event, editor.state.doc.slice(0, 0)));
    expect(docToPlainText(editor.state.doc)).toBe("a1\n\n# 2b");
  });
});
