// Editor figures in a real browser engine (Debian's chromium, headless): load to the next frame
// on both roads, serialising, the display form from cold caches (through the DOM as before, and
// written as text), and keystroke latency with the caret mid-document. Each figure is printed as
// a median and as a ratio to markdown-it rendering the same text. Asserts nothing.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join } from "node:path";
import puppeteer from "puppeteer-core";
import { buildCorpus } from "../corpus.mjs";
import { startQtEngine } from "./qt_engine.mjs";

const here = new URL("./", import.meta.url).pathname;
const page = join(here, "../../../page");
const browserPath = process.env.CHROMIUM ?? "/usr/bin/chromium";
const qtShell = process.env.QT_SHELL;
if (!qtShell && !existsSync(browserPath)) {
  console.log(`skipped: no browser at ${browserPath} (apt-get install chromium, or set CHROMIUM)`);
  process.exit(0);
}

execFileSync(join(page, "node_modules/.bin/vite"), ["build", "--config", join(here, "vite.config.ts")], { cwd: page, stdio: "inherit" });

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".woff2": "font/woff2", ".woff": "font/woff", ".ttf": "font/ttf" };
const server = createServer((request, response) => {
  const path = join(here, "dist", decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/$/, "/index.html"));
  if (!path.startsWith(join(here, "dist")) || !existsSync(path)) return response.writeHead(404).end();
  response.writeHead(200, { "content-type": types[extname(path)] ?? "application/octet-stream" }).end(readFileSync(path));
}).listen(0, "127.0.0.1");
await new Promise((resolve) => server.once("listening", resolve));

const SIZES = [
  ["100 KB", 100_000, 5],
  ["1 MB", 1_000_000, 3],
  ["5 MB", 5_000_000, 1],
];
const KEYS = 60;
const maxBytes = Number(process.env.BENCH_MAX_BYTES ?? Infinity);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

// Qt WebEngine has one page, loaded again for each corpus; Chromium opens a tab for each.
const engine = qtShell
  ? await startQtEngine(qtShell)
  : await puppeteer.launch({ executablePath: browserPath, headless: true, args: ["--no-sandbox"] }).then((browser) => ({ browser, page: null, close: () => browser.close() }));
const rows = [["corpus", "figure", "median ms", "× markdown-it"]];
try {
  for (const [label, bytes, runs] of SIZES.filter(([, bytes]) => bytes <= maxBytes)) {
    const tab = engine.page ?? (await engine.browser.newPage());
    await tab.setViewport({ width: 1200, height: 900 });
    await tab.goto(`http://127.0.0.1:${server.address().port}/`);
    await tab.waitForFunction(() => "bench" in window);
    const text = buildCorpus(join(page, "node_modules"), bytes);
    const measure = async (name) => {
      if (runs > 1) await tab.evaluate((step, input) => window.bench[step](input), name, text); // warm-up
      const times = [];
      for (let i = 0; i < runs; i++) times.push(await tab.evaluate((step, input) => window.bench[step](input), name, text));
      return median(times);
    };
    const reference = await measure("reference");
    const figures = [
      ["markdown-it render (reference)", reference],
      ["markdownToDisplay", await measure("display")],
      ["setContent(markdownToDisplay) to next frame", await measure("setContent")],
      ["loadMarkdown to next frame", await measure("load")],
      ["editorToMarkdown", await measure("serialise")],
      ["display form cold, each block through the DOM (before)", await measure("displayFormDom")],
      ["display form cold, documentHTML (written as text)", await measure("displayFormText")],
    ];
    const prepared = [];
    for (let i = 0; i < runs; i++) prepared.push(await tab.evaluate((input) => window.bench.prepareAhead(input), text));
    const preparedMedian = (field) => median(prepared.map((run) => run[field]));
    figures.push(
      ["prepare ahead in slices, load to all done", preparedMedian("total")],
      ["prepare ahead, longest timer task meanwhile", preparedMedian("longest")],
      ["display form after preparing", preparedMedian("displayForm")],
      ["editorToMarkdown after preparing", preparedMedian("markdown")],
    );
    const agree = await tab.evaluate((input) => window.bench.displayFormsAgree(input), text);
    console.log(`${label}: display forms ${agree ? "identical" : "DIFFER"} on both roads`);
    await tab.evaluate(() => window.bench.caretMidDocument());
    for (let i = 0; i < KEYS; i++) {
      await tab.keyboard.press("a");
      await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    }
    const latencies = await tab.evaluate(() => window.bench.latencies());
    figures.push([`keystroke to next frame, median of ${latencies.length}`, median(latencies)]);
    figures.push(["keystroke to next frame, p95", percentile(latencies, 0.95)]);
    for (const [figure, ms] of figures) rows.push([label, figure, ms.toFixed(1), (ms / reference).toFixed(2)]);
    if (!engine.page) await tab.close();
  }
} finally {
  await engine.close();
  server.close();
}
const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
console.log(rows.map((row) => row.map((cell, column) => cell.padEnd(widths[column])).join("  ")).join("\n"));
