// @vitest-environment jsdom
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { afterEach, expect, it } from "vitest";
import { wholeText } from "./ports";
import { tiptapDocument } from "./tiptap_document";

const editors: Editor[] = [];
afterEach(() => editors.splice(0).forEach((editor) => editor.destroy()));

it("a document in the plain format is read, written and shown again from its display form as plain text", () => {
  const editor = new Editor({ extensions: [StarterKit] });
  editors.push(editor);
  const document = tiptapDocument(editor, {
    markdownToDisplay: (markdown) => `<p>md ${markdown}</p>`,
    editorMarkdownParts: () => ["as Markdown"],
    loadMarkdown: (e, markdown) => {
      e.commands.setContent(`<p>md ${markdown}</p>`);
      return null;
    },
    setCurrentDir: () => {},
    getCurrentDir: () => "",
  });
  const text = "# line one *a*\n\n  indented  twice\t<tab>";
  document.setFormat("plain");
  document.loadMarkdown(text, "");
  expect(wholeText(document.markdown())).toBe(text);
  const displayForm = document.displayForm();
  document.loadDisplay("<p>other</p>", "");
  document.loadDisplay(displayForm, "");
  expect(wholeText(document.markdown())).toBe(text);
  expect(document.markdownToDisplay("a\nb", "")).toBe("<p>a</p><p>b</p>");

  document.setFormat("markdown");
  expect(wholeText(document.markdown())).toBe("as Markdown");
  expect(document.markdownToDisplay("a", "")).toBe("<p>md a</p>");
});
