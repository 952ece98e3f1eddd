// Export to HTML and PDF in the real program: from the menu through the native dialog, from the
// command line without a window, and printing a long document through the print dialog.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { promisify } from "node:util";
import { cleanUp, clickMenu, freshUser, startApp, startDisplay, tempDir, tolveBinary, waitFor, windowsOf, xdotool } from "./harness.mjs";

const run = promisify(execFile);
let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

/** The native dialog the action opens (a window of the program that was not there before). */
async function newDialog(app, before) {
  return waitFor(async () => (await windowsOf(display, app.pid)).find((id) => !before.includes(id)), { what: "a native dialog", timeout: 30000 });
}

/** Types keys into the dialog until it closes: keys sent before its widgets are ready are lost. */
async function answer(app, dialog, ...keys) {
  await waitFor(
    async () => {
      if (!(await windowsOf(display, app.pid)).includes(dialog)) return true;
      await xdotool(display, "windowfocus", "--sync", dialog);
      for (const [kind, ...args] of keys) await xdotool(display, kind, ...args);
      return false;
    },
    { interval: 1500, timeout: 60000, what: "the dialog to take the keys and close" },
  );
}

const exportEnv = (user) => ({ PATH: process.env.PATH, LANG: "C.UTF-8", ...user.env });

/** Runs `tolve` with the arguments: its exit status and standard error. */
async function tolve(args, options = {}) {
  try {
    const { stderr } = await run(tolveBinary, args, { env: exportEnv(freshUser()), timeout: 120000, ...options });
    return { status: 0, stderr };
  } catch (error) {
    return { status: error.code, stderr: error.stderr };
  }
}

const pdfText = async (file) => (await run("pdftotext", [file, "-"])).stdout;

test("exporting from the menu writes the page where the native dialog says, with the text as edited", async () => {
  const dir = tempDir();
  const file = join(dir, "报告.终稿.md");
  writeFileSync(file, "# Report\n\nSome *text* and $x^2$.");
  const app = await startApp({ display, args: [file] });
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap h1")?.textContent === "Report"), { what: "the document" });
  await app.page.click(".tiptap p");
  await app.page.keyboard.press("End");
  await app.page.keyboard.type(" More");
  await waitFor(() => app.evaluate(() => document.querySelector(".modified-mark")?.style.visibility === "visible"), { what: "the modified mark" });

  const target = join(dir, "out", "page.html");
  mkdirSync(join(dir, "out"));
  const windows = await windowsOf(display, app.pid);
  await clickMenu(app, "文件", "导出为 HTML");
  const dialog = await newDialog(app, windows);
  await answer(app, dialog, ["key", "--clearmodifiers", "ctrl+a"], ["type", "--delay", "5", target], ["key", "Return"]);
  await waitFor(() => existsSync(target), { what: "the exported file" });

  const lines = readFileSync(target, "utf8").split("\n");
  assert.equal(lines.length, 25);
  assert.deepEqual(lines.slice(0, 7), [
    "<!DOCTYPE html>",
    '<html lang="zh-CN">',
    "<head>",
    '<meta charset="UTF-8">',
    "<title>报告.终稿</title>",
    "<style>",
    "body { max-width: 860px; margin: 48px auto; padding: 0 24px; font-family: -apple-system, 'Segoe UI', 'Microsoft YaHei', sans-serif; font-size: 15px; line-height: 1.75; color: #1a1a1a; }",
  ]);
  assert.equal(lines[14], "table { border-collapse: collapse; width: 100%; margin: 1rem 0; } th, td { border: 1px solid #ddd; padding: 8px 12px; }");
  assert.deepEqual(lines.slice(17), ["</style>", "</head>", "<body>", "<h1>Report</h1>", "<p>Some <em>text</em> and <eq>x^2</eq>. More</p>", "", "</body>", "</html>"]);
  // the time shows as after a save (the modified mark is held by the unit tests: autosave is on here)
  assert.match(await app.evaluate(() => document.querySelector('[data-testid="status-saved"]')?.textContent ?? ""), /\d/);
  await app.stop();
});

test("tolve --export-html writes a page whose local images hold the files' exact bytes, without a window", async () => {
  const dir = tempDir();
  mkdirSync(join(dir, "assets"));
  const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 1, 2, 254, 255]);
  const jpg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 10, 20, 30, 0, 0xff, 0xd9]);
  writeFileSync(join(dir, "assets", "a b.png"), png);
  writeFileSync(join(dir, "photo.JPG"), jpg);
  writeFileSync(
    join(dir, "doc.md"),
    "# Doc\n\n$$\n\\frac{1}{2}\n$$\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n![one](assets/a%20b.png)\n\n![two](photo.JPG)\n\n![web](https://example.com/x.png)\n",
  );
  const { status, stderr } = await tolve(["--export-html", "doc.md"], { cwd: dir, env: { ...exportEnv(freshUser()), DISPLAY: "" } });
  assert.equal(status, 0, stderr);
  const page = readFileSync(join(dir, "doc.html"), "utf8");
  const sources = [...page.matchAll(/<img src="([^"]*)"/g)].map((match) => match[1]);
  assert.equal(sources.length, 3);
  assert.equal(sources[0], `data:image/png;base64,${png.toString("base64")}`);
  assert.equal(sources[1], `data:image/jpeg;base64,${jpg.toString("base64")}`);
  assert.equal(sources[2], "https://example.com/x.png");
  assert.match(page, /<section><eqn>\\frac\{1\}\{2\}<\/eqn><\/section>/);
  assert.match(page, /<td>2<\/td>/);
});

test("tolve --export-pdf writes a PDF holding the document's words, formulas typeset", async () => {
  const dir = tempDir();
  writeFileSync(join(dir, "notes.md"), "# Quarterly notes\n\nThe harvest was plentiful.\n\n$$\n\\sqrt{x}\n$$\n\n```js\nconst answer = 42;\n```\n");
  const out = join(dir, "out.pdf");
  const { status, stderr } = await tolve(["--export-pdf", join(dir, "notes.md"), out], { env: { ...exportEnv(freshUser()), DISPLAY: "" } });
  assert.equal(status, 0, stderr);
  assert.equal(readFileSync(out).subarray(0, 5).toString(), "%PDF-");
  const text = await pdfText(out);
  for (const words of ["Quarterly notes", "The harvest was plentiful.", "const answer = 42;"]) assert.ok(text.includes(words), `${words} in ${text}`);
  assert.ok(!text.includes("\\sqrt"), "the formula is typeset, not its source");
});

test("a failed export from the command line ends with status 1 and one line on standard error", async () => {
  const dir = tempDir();
  writeFileSync(join(dir, "a.md"), "# a");
  const cases = [
    [["--export-html", join(dir, "missing.md")], `导出失败: 无法读取 ${join(dir, "missing.md")}: `],
    [["--export-pdf", join(dir, "a.md"), join(dir, "no", "such", "folder", "a.pdf")], `导出失败: 无法写入 ${join(dir, "no", "such", "folder", "a.pdf")}: `],
    [["--export-html"], "导出失败: --export-html 需要一个输入文件"],
  ];
  for (const [args, message] of cases) {
    const { status, stderr } = await tolve(args, { env: { ...exportEnv(freshUser()), DISPLAY: "" } });
    assert.equal(status, 1, args.join(" "));
    assert.ok(stderr.startsWith(message), `${args.join(" ")}: ${stderr}`);
    assert.equal(stderr.trimEnd().split("\n").length, 1, stderr);
  }
  assert.ok(!existsSync(join(dir, "missing.html")));
});

test("printing a long document prints every block, formula, highlighted code block and picture, and leaves the editor's fast view as it was", async () => {
  const dir = tempDir();
  const file = join(dir, "long.md");
  mkdirSync(join(dir, "assets"));
  const dot = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";
  writeFileSync(join(dir, "assets", "dot.png"), Buffer.from(dot, "base64"));
  const blocks = [];
  for (let i = 0; i < 200; i++) {
    blocks.push(`Paragraph ${i} holds $x_{${i}}$ inline.`);
    // code without a language is guessed over every language: the copy takes a while to write
    if (i % 2 === 0) blocks.push(`\`\`\`\nfunction step${i}(a, b) {\n  // add them\n  return a + b * ${i};\n}\n\`\`\``);
    if (i % 50 === 0) blocks.push(`![dot ${i}](assets/dot.png)`);
  }
  blocks.push("$$\n\\sqrt{2}\n$$", "The very last paragraph.");
  writeFileSync(file, blocks.join("\n\n"));
  const user = freshUser();
  const app = await startApp({ display, args: [file], user });
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap")?.editor?.state.doc.childCount === 306), { what: "the whole document" });
  const fastView = () => app.evaluate(() => document.querySelectorAll(".tiptap .offscreen-placeholder").length);
  await waitFor(async () => (await fastView()) > 0, { what: "far blocks kept out of layout" });

  // What each print laid out, as it ends: the copy that stands in for the editor.
  await app.evaluate(() => {
    window.printsSeen = [];
    window.addEventListener("afterprint", () => {
      const element = document.getElementById("print-copy");
      window.printsSeen.push(
        element && {
          paragraphs: element.querySelectorAll(":scope > p").length,
          typeset: element.querySelectorAll(".katex").length,
          raw: element.querySelectorAll("eq, eqn").length,
          highlighted: [...element.querySelectorAll("pre > code")].filter((code) => code.querySelector("[class^=hljs-]")).length,
          pictures: [...element.querySelectorAll("img")].filter((image) => image.complete && image.naturalWidth > 0).length,
        },
      );
    });
  });
  const windows = await windowsOf(display, app.pid);
  await clickMenu(app, "文件", "导出为 PDF");
  const dialog = await newDialog(app, windows);
  // Qt's print dialog prints to a PDF file in the home folder when there is no printer; the
  // key goes in as soon as the dialog takes it, while the copy may still be written.
  await answer(app, dialog, ["key", "Return"]);
  await waitFor(() => app.evaluate(() => !document.getElementById("print-copy")), { timeout: 120000, what: "the print to end" });
  const seen = await app.evaluate(() => window.printsSeen);
  assert.deepEqual(seen.at(-1), { paragraphs: 201, typeset: 201, raw: 0, highlighted: 100, pictures: 4 }, "the print after the dialog");
  // The engine prints pages as pictures: their number tells that every block went to paper.
  const { stdout } = await run("pdfinfo", [join(user.home, "print.pdf")]);
  assert.ok(Number(/^Pages:\s+(\d+)/m.exec(stdout)[1]) >= 10, stdout);
  assert.ok((await fastView()) > 0, "the editor still keeps far blocks out of layout");
  await app.stop();
});
