// Export and printing of a big document in the real program: export to HTML of a 5 MB document
// with 100 local images (from the menu, and from the command line), and printing the same
// document up to the print dialog, each against its goal; a save of the same document runs
// beside them as the reference. Prints figures, never asserts.
// Usage (from the repository root, after a build and `npm ci` in tests/e2e):
//   node bench/perf/export.mjs [--shape blocks] [--size 5m] [--images 100] [--runs 3] [--timeout 120]
import { execFile } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { cleanUp, clickMenu, focusWindow, freshUser, startApp, startDisplay, tempDir, tolveBinary, waitFor, windowsOf, xdotool } from "../../tests/e2e/harness.mjs";
import { median, option, phase as runPhase, row, settle } from "./figures.mjs";
import { corpusText, shapes } from "./shapes.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pageModules = join(repoRoot, "page/node_modules");
const sizeBytes = { "100k": 100_000, "1m": 1_000_000, "5m": 5_000_000 };
const shape = option("shape", "blocks");
const size = option("size", "5m");
const imageCount = Number(option("images", 100));
const runs = Number(option("runs", 3));
const phaseTimeout = Number(option("timeout", 120)) * 1000;
if (!shapes[shape] || !sizeBytes[size]) throw new Error(`unknown shape or size: ${shape} ${size}`);

const goals = { exportHtml: 2000, printDialog: 3000 };
const phase = (what, work) => runPhase(what, work, phaseTimeout);

/** Real pictures from the machine's documentation, the larger ones first; none are downloaded. */
function machinePictures() {
  const found = [];
  const walk = (dir, depth) => {
    if (depth > 6 || found.length > 400) return;
    let entries;
    try {
      entries = readdirSync(dir, { withFileTypes: true });
    } catch {
      return;
    }
    for (const entry of entries) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path, depth + 1);
      else if (/\.(png|jpe?g|gif)$/i.test(entry.name)) found.push({ path, size: statSync(path).size });
    }
  };
  walk("/usr/share/doc", 0);
  walk(pageModules, 0);
  return found.sort((a, b) => b.size - a.size).slice(0, 40);
}

/** The corpus with `count` images spread through it, each a file of its own in the document's assets folder. */
function documentWithImages(dir) {
  const pictures = machinePictures();
  if (pictures.length === 0) throw new Error("no pictures found on this machine");
  mkdirSync(join(dir, "assets"));
  const blocks = corpusText(shape, pageModules, sizeBytes[size], "Export benchmark").split("\n\n");
  let imageBytes = 0;
  const step = Math.max(1, Math.floor(blocks.length / (imageCount + 1)));
  for (let i = imageCount - 1; i >= 0; i--) {
    const picture = pictures[i % pictures.length];
    const name = `picture-${i}-${basename(picture.path)}`;
    copyFileSync(picture.path, join(dir, "assets", name));
    imageBytes += picture.size;
    blocks.splice((i + 1) * step, 0, `![picture ${i}](assets/${name})`);
  }
  const file = join(dir, "big.md");
  writeFileSync(file, blocks.join("\n\n"));
  return { file, bytes: statSync(file).size, imageBytes };
}

/** Opens the menu and presses its entry, as a person's clicks do; the page notes when. */
const clickMenuNoted = (app, menu, entry) =>
  clickMenu(app, menu, entry, {
    beforeEntry: () => app.evaluate(() => window.addEventListener("mousedown", () => (window.benchClickAt = performance.now()), { capture: true, once: true })),
  });

/** Ms until `path` exists, polled every 5 ms from `start` (Date.now()). */
async function fileWrittenAfter(path, start) {
  await waitFor(() => existsSync(path), { interval: 5, timeout: phaseTimeout, what: path });
  return Date.now() - start;
}

function commandLineExport(file, out, user) {
  return new Promise((done, fail) => {
    const start = Date.now();
    execFile(tolveBinary, ["--export-html", file, out], { env: { PATH: process.env.PATH, LANG: "C.UTF-8", ...user.env } }, (error) =>
      error ? fail(error) : done(Date.now() - start),
    );
  });
}

const dir = tempDir("tolve-bench-export-");
const { file, bytes, imageBytes } = documentWithImages(dir);
console.log(`${shape} ${size}: ${(bytes / 1e6).toFixed(2)} MB of Markdown, ${imageCount} images of ${(imageBytes / 1e6).toFixed(1)} MB in all`);

const display = await startDisplay();
const user = freshUser();
const app = await startApp({ display, args: [file], user });
const mainWindow = await app.window();
await waitFor(() => app.evaluate(() => document.querySelector(".tiptap")?.textContent.includes("Export benchmark")), {
  timeout: phaseTimeout,
  what: "the document",
});
await settle(3000); // the rest of the file read in, and the caches prepared ahead

const figures = { exportHtml: [], save: [], printDialog: [], printCall: [], cli: [] };
for (let run = 0; run < runs; run++) {
  // Reference: a save of the same document, Ctrl+S to the file written.
  const saved = join(dir, `saved-${run}.md`);
  await app.evaluate((target) => {
    window.tolve.dialogs.save = async () => target;
  }, saved);
  let start = Date.now();
  await clickMenuNoted(app, "文件", "另存为");
  figures.save.push(await phase("save", () => fileWrittenAfter(saved, start)));

  const out = join(dir, `export-${run}.html`);
  await app.evaluate((target) => {
    window.tolve.dialogs.save = async () => target;
  }, out);
  start = Date.now();
  await clickMenuNoted(app, "文件", "导出为 HTML");
  figures.exportHtml.push(await phase("export", () => fileWrittenAfter(out, start)));

  const printed = await phase("print", async () => {
    await app.evaluate(() => {
      const print = window.print.bind(window);
      window.print = () => {
        window.benchPrintAt = performance.now();
        window.print = print;
        print();
      };
    });
    const begin = Date.now();
    await clickMenuNoted(app, "文件", "导出为 PDF");
    const dialog = await waitFor(async () => (await windowsOf(display, app.pid)).find((id) => id !== mainWindow), {
      interval: 10,
      timeout: phaseTimeout,
      what: "the print dialog",
    });
    const toDialog = Date.now() - begin;
    const toCall = await app.evaluate(() => window.benchPrintAt - window.benchClickAt);
    await waitFor(
      async () => {
        if (!(await windowsOf(display, app.pid)).includes(dialog)) return true;
        await xdotool(display, "windowfocus", "--sync", dialog);
        await xdotool(display, "key", "Escape");
        return false;
      },
      { interval: 500, timeout: phaseTimeout, what: "the dialog to close" },
    );
    await waitFor(() => app.evaluate(() => !document.getElementById("print-copy")), { timeout: phaseTimeout, what: "the copy to go" });
    // the window takes the keyboard back, or the next run's first click would only give it that
    await focusWindow(app);
    return { toDialog, toCall };
  });
  figures.printDialog.push(printed?.toDialog ?? null);
  figures.printCall.push(printed?.toCall ?? null);

  const cliOut = join(dir, `cli-${run}.html`);
  figures.cli.push(await phase("command line", () => commandLineExport(file, cliOut, user)));
  // (the saved copy is the tab's file from now on: taking it away would leave the next run a
  // document deleted on disk to ask about)
  for (const path of [out, cliOut]) rmSync(path, { force: true });
}
await app.stop();

const med = (values) => (values.some((value) => value === null) ? null : median(values));
row("save as (reference)", med(figures.save), "ms");
row("export to HTML, menu to file written", med(figures.exportHtml), "ms", goals.exportHtml, `(runs: ${figures.exportHtml.join(", ")})`);
row("  ratio to the save", med(figures.save) && med(figures.exportHtml) ? med(figures.exportHtml) / med(figures.save) : null, "x");
row("print, menu to the print dialog shown", med(figures.printDialog), "ms", goals.printDialog);
row("  of which menu to print() called", med(figures.printCall), "ms");
row("tolve --export-html, whole process", med(figures.cli), "ms", null, "(includes starting the web engine)");
await cleanUp();
process.exit(0);
