// @vitest-environment jsdom
import { afterEach, describe, expect, test } from "vitest";
import { createEditor } from "./create_editor";
import { editorToMarkdown } from "./editor_to_markdown";
import { setImageImporter } from "./image_importer";
import { localFileUrl } from "./paths/local_file_url";

interface FakeClipboard {
  html?: string;
  text?: string;
  items?: File[];
  files?: File[];
}

/** A paste event as the engine delivers it, with the clipboard's items, files and texts. */
function pasteEvent({ html = "", text = "", items = [], files = [] }: FakeClipboard): ClipboardEvent {
  const clipboardData = {
    items: items.map((file) => ({ kind: "file", getAsFile: () => file })),
    files,
    getData: (type: string) => (type === "text/html" ? html : type === "text/plain" ? text : ""),
  };
  return { clipboardData, preventDefault() {} } as unknown as ClipboardEvent;
}

function recordingImporter() {
  const calls: string[] = [];
  setImageImporter({
    importImageFile: async (file) => void calls.push(`file:${file.name}`),
    importImageFromPath: async (path) => void calls.push(`path:${path}`),
    insertLocalImages: async () => {},
  });
  return calls;
}

// Mounted editors are destroyed after each test, so no view timer outlives the DOM.
const mounted: { destroy(): void }[] = [];
afterEach(() => mounted.splice(0).forEach((editor) => editor.destroy()));

function mountedEditor() {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  mounted.push(editor);
  return editor;
}

afterEach(() => setImageImporter(null));

describe("paste", () => {
  test("plain text with Markdown syntax is inserted as typed, a paragraph per line", () => {
    const editor = mountedEditor();
    editor.view.pasteText("# not a heading\n\n\n**not bold** _no_ [x](notes)", pasteEvent({ text: "" }));
    const blocks = editor.getJSON().content!;
    expect(blocks.map((block) => block.type)).toEqual(["paragraph", "paragraph"]);
    expect(editor.state.doc.textContent).toBe("# not a heading**not bold** _no_ [x](notes)");
    expect(JSON.stringify(blocks)).not.toContain('"marks"');
  });

  test("HTML is read by the element rules; a script link loses its link but keeps its text", () => {
    const editor = mountedEditor();
    editor.view.pasteHTML('<p><a href="javascript:alert(1)">bad</a> <a href="https://a.org">good</a> <b>b</b></p>', pasteEvent({ html: "x" }));
    expect(editorToMarkdown(editor)).toBe("bad [good](https://a.org) **b**");
  });

  test("pasted data-URI images are dropped", () => {
    const editor = mountedEditor();
    editor.view.pasteHTML('<p>a<img src="data:image/png;base64,AAAA">b</p>', pasteEvent({ html: "x" }));
    expect(editorToMarkdown(editor)).toBe("ab");
  });

  test("HTML with a file-URL image goes to the image import only", async () => {
    const calls = recordingImporter();
    const editor = mountedEditor();
    const html = `<p>text</p><img src='https://a.org/x.png'><IMG SRC="FILE:///C:/pics/a%20b.png"><img src="file:///C:/other.png">`;
    editor.view.pasteHTML(html, pasteEvent({ html }));
    await Promise.resolve();
    expect(calls).toEqual(["path:C:\\pics\\a b.png"]);
    expect(editor.isEmpty).toBe(true);
  });

  test("image files are imported once each, in order, one after another; other files are ignored", async () => {
    const calls = recordingImporter();
    const editor = mountedEditor();
    const shot = new File(["1234"], "shot.png", { type: "image/png" });
    const again = new File(["1234"], "shot.png", { type: "image/png" });
    const named = new File(["12"], "photo.JPG");
    const text = new File(["12"], "notes.txt", { type: "text/plain" });
    editor.view.pasteHTML("<p>ignored</p>", pasteEvent({ html: "<p>ignored</p>", items: [shot, text], files: [again, named] }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls).toEqual(["file:shot.png", "file:photo.JPG"]);
    expect(editor.isEmpty).toBe(true);
  });

  test("pasted HTML from the editor itself keeps formulas and local images", () => {
    const editor = mountedEditor();
    const src = localFileUrl("C:\\doc\\a.png");
    editor.view.pasteHTML(`<p>x <eq data-type="inlineMath">a&lt;b</eq></p><section data-type="mathBlock">\\frac12</section><img src="${src}">`, pasteEvent({ html: "x" }));
    editor.storage.mdContext.currentDir = "C:\\doc";
    expect(editorToMarkdown(editor)).toBe("x $a<b$\n\n$$\n\\frac12\n$$\n\n![](a.png)");
  });
});
