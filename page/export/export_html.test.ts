import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setEditorPathStyle } from "../editor/paths/path_setting";
import { FakeHost, makeWorkspace, settle } from "../workspace/fakes";
import { fileReader } from "../editor/markdown/readers";
import { readmeCorpus } from "../editor/fixtures/readme_corpus";
import { base64Of, bodyWithEmbeddedImages } from "./embedded_images";
import { exportedPage, exportHtml, type ExportHost } from "./export_html";
import { exportTitle } from "./export_title";

beforeEach(() => setEditorPathStyle("posix"));
afterEach(() => setEditorPathStyle("windows"));

const posix = { pathStyle: "posix" as const };
const noImages = async (): Promise<Uint8Array> => {
  throw new Error("no image expected");
};

describe("the exported file", () => {
  it("is the fixed page, line by line, around the document's display form", async () => {
    const page = await exportedPage("# Title\n\nSome *text* and $x^2$.\n\n$$\na<b\n$$", "/docs/notes.md", "/docs", posix, noImages);
    expect(page.split("\n")).toEqual([
      "<!DOCTYPE html>",
      '<html lang="zh-CN">',
      "<head>",
      '<meta charset="UTF-8">',
      "<title>notes</title>",
      "<style>",
      "body { max-width: 860px; margin: 48px auto; padding: 0 24px; font-family: -apple-system, 'Segoe UI', 'Microsoft YaHei', sans-serif; font-size: 15px; line-height: 1.75; color: #1a1a1a; }",
      "h1 { font-size: 1.9rem; margin: 2rem 0 0.75rem; } h2 { font-size: 1.5rem; margin: 1.75rem 0 0.6rem; }",
      "h3 { font-size: 1.25rem; margin: 1.5rem 0 0.5rem; }",
      "p { margin: 0.5rem 0; }",
      "pre { background: #f3f3f3; border-radius: 8px; padding: 1rem 1.25rem; overflow-x: auto; font-size: 13px; }",
      "code { font-family: 'JetBrains Mono', Consolas, monospace; background: #f0f0f0; border-radius: 4px; padding: 2px 6px; }",
      "pre code { background: transparent; padding: 0; }",
      "blockquote { border-left: 3px solid #002FA7; padding-left: 1rem; margin: 1rem 0; color: #4a4a4a; }",
      "table { border-collapse: collapse; width: 100%; margin: 1rem 0; } th, td { border: 1px solid #ddd; padding: 8px 12px; }",
      "img { max-width: 100%; }",
      "section { text-align: center; margin: 1rem 0; }",
      "</style>",
      "</head>",
      "<body>",
      // the body as the reader writes it: formulas as escaped TeX, nothing typeset, no script
      "<h1>Title</h1>",
      "<p>Some <em>text</em> and <eq>x^2</eq>.</p>",
      "<section><eqn>a&lt;b</eqn></section>",
      "",
      "</body>",
      "</html>",
    ]);
    expect(page.endsWith("</html>")).toBe(true);
  });

  it.each([
    ["/d/报告.终稿.md", "报告.终稿"],
    ["/d/.md", "document"],
    ["未命名.md", "未命名"],
    ["/d/README", "README"],
  ])("of %s is titled %s", (path, title) => {
    expect(exportTitle(path, "posix")).toBe(title);
  });

  it("of a text file holds its lines as they are, not read as Markdown", async () => {
    const page = await exportedPage("# not a heading\n<b>", "/d/a.txt", "/d", posix, noImages);
    expect(page).toContain("<body>\n<p># not a heading</p><p>&lt;b&gt;</p>\n</body>");
  });
});

describe("images in the exported file", () => {
  const png = new Uint8Array([137, 80, 78, 71, 0, 255, 1, 2]);
  const svg = new TextEncoder().encode("<svg/>");

  it("are written into it when local, left as they are on the web, and keep their path when missing", async () => {
    const reads: string[] = [];
    const files = new Map([
      ["/docs/assets/a b.png", png],
      ["/pics/logo.svg", svg],
    ]);
    const readImage = async (path: string) => {
      reads.push(path);
      const bytes = files.get(path);
      if (!bytes) throw new Error("文件不存在");
      return bytes;
    };
    const markdown = [
      "![one](assets/a%20b.png)",
      "![again](<assets/a b.png>) ![logo](/pics/logo.svg)",
      "![web](https://example.com/x.png)",
      "![gone](assets/missing.png)",
      "![gone too](/elsewhere/missing.jpg)",
    ].join("\n\n");
    const page = await exportedPage(markdown, "/docs/a.md", "/docs", posix, readImage);
    const sources = [...page.matchAll(/<img src="([^"]*)"/g)].map((match) => match[1]);
    expect(sources).toEqual([
      `data:image/png;base64,${base64Of(png)}`,
      `data:image/png;base64,${base64Of(png)}`,
      `data:image/svg+xml;base64,${btoa("<svg/>")}`,
      "https://example.com/x.png",
      "assets/missing.png",
      "file:///elsewhere/missing.jpg",
    ]);
    expect(reads.sort()).toEqual(["/docs/assets/a b.png", "/docs/assets/missing.png", "/elsewhere/missing.jpg", "/pics/logo.svg"]);
    expect(atob(sources[0]!.split(",")[1]!)).toBe(String.fromCharCode(...png));
  });

  it.each([0, 1, 2, 3, 4, 3 * 0x2000 - 1, 3 * 0x2000, 3 * 0x2000 + 1, 100_000])("of %i bytes are written as their base64 in one piece", (length) => {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 7919) % 256);
    let binary = "";
    for (const byte of bytes) binary += String.fromCharCode(byte);
    expect(base64Of(bytes)).toBe(btoa(binary));
  });

  it("of a document never saved keep their relative paths", async () => {
    const page = await exportedPage("![a](assets/a.png)", "未命名.md", "", posix, noImages);
    expect(page).toContain('<img src="assets/a.png" alt="a">');
  });
});

describe("the body of a long document", () => {
  it("is read and written in slices exactly as in one piece", async () => {
    // real Markdown of many shapes: lists tight and loose, tables, raw HTML, references used
    // before they are defined, formulas, code, pictures relative and on the web
    const text = [...Object.values(readmeCorpus), "[early][late]", "![web](https://example.com/x.png) ![here](pics/a.png)", "[late]: /far"]
      .join("\n\n")
      .repeat(3);
    const unreadable = async (): Promise<Uint8Array> => {
      throw new Error("文件不存在");
    };
    const body = await bodyWithEmbeddedImages(text, "/docs", unreadable, "posix");
    expect(body).toContain('<a href="/far">early</a>');
    expect(body).toBe(fileReader.render(text, { currentDir: "" }));
  });
});

describe("export to HTML", () => {
  function exportHost(host: FakeHost): ExportHost {
    return {
      saveDialog: (filters, name) => {
        expect(filters).toEqual([{ name: "HTML", extensions: ["html"] }]);
        return host.saveDialog(filters, name);
      },
      writeFile: (path, content) => host.writeFile(path, content),
      readImage: noImages,
      message: (text) => host.message(text),
    };
  }

  it("writes the shown document where the user chose, leaving the tab as it was", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/d/报告.终稿.md", "x");
    await workspace.openPath("/d/报告.终稿.md");
    editor.type(" edited");
    const before = { tabs: workspace.state.tabs, recent: workspace.state.recentFiles };
    host.nextSave = "/out/page.html";
    await exportHtml(workspace, exportHost(host));
    expect(host.saveProposals).toEqual(["报告.终稿.html"]);
    expect(host.files.get("/out/page.html")).toContain("<title>报告.终稿</title>");
    expect(host.files.get("/out/page.html")).toContain("edited");
    expect(workspace.state.lastSaved).toEqual(new Date(1000));
    expect(workspace.state.currentModified).toBe(true);
    expect(workspace.state.tabs).toBe(before.tabs);
    expect(workspace.state.recentFiles).toBe(before.recent);
  });

  it("takes the source editor's text as typed in source mode", async () => {
    const { workspace, host } = makeWorkspace();
    host.files.set("/d/a.md", "old");
    await workspace.openPath("/d/a.md");
    workspace.toggleSourceMode();
    workspace.setSourceText("# typed in source");
    host.nextSave = "/d/a.html";
    await exportHtml(workspace, exportHost(host));
    expect(host.files.get("/d/a.html")).toContain("<h1>typed in source</h1>");
  });

  it("does nothing without a document or when the dialog is cancelled, and tells a failed write", async () => {
    const { workspace, host } = makeWorkspace();
    await exportHtml(workspace, exportHost(host));
    expect(host.saveProposals).toEqual([]);

    workspace.newFile();
    host.nextSave = null;
    await exportHtml(workspace, exportHost(host));
    expect(host.saveProposals).toEqual(["未命名.html"]);
    expect(host.messages).toEqual([]);

    host.nextSave = "/ro/a.html";
    host.failWrites = "拒绝访问";
    await exportHtml(workspace, exportHost(host));
    await settle();
    expect(host.messages).toEqual(["导出失败: 拒绝访问"]);
    expect(workspace.state.lastSaved).toBeNull();
  });
});
