// One long fenced code block in the real program: open, Ctrl+End from the top, and keystroke
// latency with the caret at the top, the middle and the end of the block, each held against its
// goal and the p95 against that of a 10 KB block. Prints, never asserts.
// Usage (from the repository root, after a build and `npm ci` in tests/e2e):
//   node bench/perf/code_block.mjs [--sizes 10k,100k,1m,5m] [--timeout 120] [--keys 40]
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { cleanUp, startApp, startDisplay, tempDir } from "../../tests/e2e/harness.mjs";
import { option, median, percentile, phase as runPhase, row } from "./figures.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const languagesDir = join(repoRoot, "page/node_modules/highlight.js/lib/languages");

const sizeBytes = { "10k": 10_000, "100k": 100_000, "1m": 1_000_000, "5m": 5_000_000 };
const sizes = option("sizes", "10k,100k,1m,5m").split(",").map((size) => size.trim().toLowerCase());
const phaseTimeout = Number(option("timeout", 120)) * 1000;
const keyCount = Number(option("keys", 40));
for (const size of sizes) if (!sizeBytes[size]) throw new Error(`unknown size ${size} (one of ${Object.keys(sizeBytes)})`);

const goals = { open: (size) => (size === "5m" ? 1500 : 400), keyP95: 16, jump: 100 };


/** Real JavaScript (the grammars of highlight.js), repeated up to about `bytes`, without fences. */
function codeCorpus(bytes) {
  const texts = readdirSync(languagesDir)
    .filter((name) => name.endsWith(".js"))
    .sort()
    .map((name) => readFileSync(join(languagesDir, name), "utf8").replace(/`{3,}/g, "'''").replace(/\r/g, ""));
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i = (i + 1) % texts.length) {
    parts.push(texts[i]);
    size += texts[i].length + 1;
  }
  return parts.join("\n").slice(0, bytes).replace(/\n[^\n]*$/, "");
}

const phase = (what, work) => runPhase(what, work, phaseTimeout);


const frames = (app, count = 2) =>
  app.evaluate((count) => new Promise((done) => {
    const step = (left) => (left ? requestAnimationFrame(() => step(left - 1)) : done(true));
    step(count);
  }), count);

/** Page load to the frame in which the document's heading (its first block) is painted. */
async function measureOpen(app, mark) {
  await app.page.waitForFunction(
    (mark) => {
      const block = document.querySelector(".tiptap")?.firstElementChild;
      return block && block.getClientRects().length > 0 && block.textContent.trim() === mark;
    },
    { polling: "raf", timeout: phaseTimeout },
    mark,
  );
  await app.page.waitForFunction(() => performance.getEntriesByName("document-painted").length > 0, { polling: "raf", timeout: 3000 }).catch(() => {});
  return app.evaluate(() => {
    const marked = performance.getEntriesByName("document-painted")[0]?.startTime;
    const firstPaint = performance.getEntriesByName("first-paint")[0]?.startTime ?? performance.getEntriesByType("navigation")[0]?.domContentLoadedEventEnd ?? 0;
    return Math.max(0, (marked ?? performance.now()) - firstPaint);
  });
}

/**
 * Scrolls the code block's `fraction` into the middle of the screen and clicks the line of code
 * there, then goes to that line's end.
 */
async function caretInBlock(app, fraction) {
  await app.evaluate((fraction) => {
    const scroller = document.getElementById("editor-scroll");
    const block = document.querySelector(".tiptap pre");
    const top = block.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    scroller.scrollTop = top + block.offsetHeight * fraction - scroller.clientHeight / 2;
  }, fraction);
  await frames(app, 3);
  const point = await app.evaluate((fraction) => {
    const box = document.querySelector(".tiptap pre").getBoundingClientRect();
    const y = fraction === 0 ? box.top + 24 : fraction === 1 ? box.bottom - 28 : innerHeight / 2;
    return { x: box.left + 40, y: Math.max(box.top + 20, Math.min(y, box.bottom - 24)) };
  }, fraction);
  await app.page.mouse.click(point.x, point.y);
  await app.page.keyboard.press("End");
  await frames(app);
}

/** Keydown to the next animation frame, per key, in ms; each key after the frame of the one before. */
async function measureKeys(app, text) {
  const deadline = Date.now() + phaseTimeout;
  await app.evaluate(() => {
    window.benchKeyLatencies = [];
    if (window.benchKeyListener) return;
    window.benchKeyListener = () => {
      const down = performance.now();
      requestAnimationFrame(() => window.benchKeyLatencies.push(performance.now() - down));
    };
    window.addEventListener("keydown", window.benchKeyListener, true);
  });
  let typed = 0;
  for (const key of text) {
    if (Date.now() > deadline) break;
    await app.page.keyboard.type(key);
    typed++;
    const arrived = await app.page
      .waitForFunction((count) => window.benchKeyLatencies.length >= count, { timeout: Math.max(1, deadline - Date.now()) }, typed)
      .then(() => true, () => false);
    if (!arrived) break;
  }
  return app.evaluate(() => window.benchKeyLatencies);
}

/** Ctrl+End, then the frames until the block's last characters (`ending`, without white space) are on screen; ms in the page. */
async function measureJumpToEnd(app, ending) {
  await app.evaluate(() => {
    const scroller = document.getElementById("editor-scroll");
    scroller.scrollTop = 0;
  });
  await frames(app, 3);
  const heading = await app.evaluate(() => {
    const box = document.querySelector(".tiptap > h1").getBoundingClientRect();
    return { x: box.left + 10, y: box.top + box.height / 2 };
  });
  await app.page.mouse.click(heading.x, heading.y);
  await frames(app, 2);
  const start = await app.evaluate(() => performance.now());
  await app.page.keyboard.down("Control");
  await app.page.keyboard.press("End");
  await app.page.keyboard.up("Control");
  return app.evaluate(
    (ending, start, timeout) =>
      new Promise((done, fail) => {
        // the block's last text nodes hold the end of its last line, and they are on screen
        const shown = () => {
          const block = document.querySelector(".tiptap pre");
          const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
          const nodes = [];
          while (walker.nextNode()) nodes.push(walker.currentNode);
          let text = "";
          let last = null;
          for (let i = nodes.length - 1; i >= 0 && text.replace(/\s/g, "").length < 30; i--) {
            if (!nodes[i].data.trim() && !text) continue;
            last ??= nodes[i];
            text = nodes[i].data + text;
          }
          if (!last || !text.replace(/\s/g, "").endsWith(ending)) return false;
          const range = document.createRange();
          range.selectNodeContents(last);
          const box = range.getBoundingClientRect();
          return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;
        };
        const check = () => {
          if (shown()) return requestAnimationFrame(() => done(performance.now() - start));
          if (performance.now() - start > timeout) return fail(new Error("timeout"));
          requestAnimationFrame(check);
        };
        check();
      }),
    ending,
    start,
    phaseTimeout,
  );
}

const typedText = "let quick = brown(fox) + 1; // jumps over".repeat(4).slice(0, keyCount);
const places = [
  ["top", 0],
  ["middle", 0.5],
  ["end", 1],
];
const display = await startDisplay();
const dir = tempDir("tolve-code-");
const p95Of10k = {};
console.log(`tolve, one fenced code block per file, ${keyCount} keys per place; phases capped at ${phaseTimeout / 1000} s`);

for (const size of sizes) {
  const code = codeCorpus(sizeBytes[size]);
  const mark = `Code of ${size}`;
  const file = join(dir, `code-${size}.md`);
  writeFileSync(file, `# ${mark}\n\n\`\`\`javascript\n${code}\n\`\`\`\n\nAfter the code.\n`);
  const lines = code.split("\n");
  console.log(`\n${size}: ${(code.length / 1024).toFixed(0)} KiB, ${lines.length} lines`);
  const app = await phase("start", () => startApp({ display, args: [file] }));
  if (!app) continue;
  row("open: doc painted after page paint", await phase("open", () => measureOpen(app, mark)), "ms", goals.open(size));
  const ending = code.replace(/\s/g, "").slice(-20);
  row("Ctrl+End from the top: the end shown", await phase("jump", () => measureJumpToEnd(app, ending)), "ms", goals.jump);
  for (const [place, fraction] of places) {
    if ((await phase("caret", () => caretInBlock(app, fraction))) === null) continue;
    const latencies = (await phase("keys", () => measureKeys(app, typedText))) ?? [];
    if (!latencies.length) {
      row(`key at the ${place}`, null);
      continue;
    }
    const p95 = percentile(latencies, 95);
    if (size === "10k") p95Of10k[place] = p95;
    row(`key at the ${place}: median (${latencies.length} keys)`, median(latencies), "ms");
    row(`key at the ${place}: p95`, p95, "ms", goals.keyP95);
    if (size !== "10k" && p95Of10k[place]) console.log(`  ${"  p95 / p95 of 10k (goal <= 1.5)".padEnd(44)} ${(p95 / p95Of10k[place]).toFixed(2).padStart(9)} x`);
  }
  await app.stop();
}
await cleanUp();
