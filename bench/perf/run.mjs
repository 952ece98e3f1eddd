// Big documents in the real program: open, keystroke latency, save, tab switch and memory of
// `tolve` on corpora of real Markdown, each figure with its ratio to its goal. Prints, never asserts.
// Usage (from the repository root, after a build and `npm ci` in tests/e2e):
//   node bench/perf/run.mjs [--sizes 10k,100k,1m,5m] [--timeout 120] [--keys 60]
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { buildCorpus } from "../editor/corpus.mjs";
import { cleanUp, freshUser, startApp, startDisplay, tempDir, waitFor } from "../../tests/e2e/harness.mjs";
import { treeMemory } from "./process_memory.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pageModules = join(repoRoot, "page/node_modules");
const MarkdownIt = createRequire(join(repoRoot, "page/package.json"))("markdown-it");

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}
const sizeBytes = { "10k": 10_000, "100k": 100_000, "1m": 1_000_000, "5m": 5_000_000 };
const sizes = option("sizes", "10k,100k,1m,5m").split(",").map((size) => size.trim().toLowerCase());
const phaseTimeout = Number(option("timeout", 120)) * 1000;
const keyCount = Number(option("keys", 60));
for (const size of sizes) if (!sizeBytes[size]) throw new Error(`unknown size ${size} (one of ${Object.keys(sizeBytes)})`);

// Goals. The smaller sizes are held against the goals of 1 MB (open) and 5 MB (the rest), as upper bounds.
const goals = {
  open: (size) => (size === "5m" ? 1500 : 400),
  keyP95: 16,
  save: 300,
  tabSwitch: 400,
  memory: 500,
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil((p / 100) * values.length) - 1)];
const settle = (ms) => new Promise((done) => setTimeout(done, ms));

/** A phase's result, or "timeout" / the error's first line when it did not finish in time. */
async function phase(what, work) {
  let timer;
  try {
    return await Promise.race([
      work(),
      new Promise((_, fail) => (timer = setTimeout(() => fail(new Error("timeout")), phaseTimeout))),
    ]);
  } catch (error) {
    const text = String(error?.message ?? error).split("\n")[0];
    // a timeout shows in the figure's own row; anything else is said here
    if (!/timeout|timed out|exceeded/i.test(text)) console.log(`  ${what} failed: ${text}`);
    return null;
  } finally {
    clearTimeout(timer);
  }
}

function row(label, value, unit, goal) {
  if (value === null || value === undefined) return console.log(`  ${label.padEnd(40)} ${"timeout".padStart(9)}`);
  const ratio = goal ? `   goal ${goal} ${unit}   ratio ${(value / goal).toFixed(2)}` : "";
  console.log(`  ${label.padEnd(40)} ${value.toFixed(1).padStart(9)} ${unit}${ratio}`);
}

/**
 * The corpus written to a file, opening with a heading of its own that tells when the document
 * is shown. (A long document lays out only what is near the screen: its end is not painted.)
 */
function corpusFile(dir, name, text, mark) {
  const file = join(dir, name);
  writeFileSync(file, `# ${mark}\n\n${text}\n`);
  return file;
}

/**
 * Page clock time (performance.timeOrigin + now) of the first frame in which the editor's last
 * block is laid out and reads `mark`; polled once per animation frame, then one more frame for the paint.
 */
async function paintedAt(app, mark, timeout) {
  await installFirstBlockText(app);
  return app.page
    .waitForFunction(
      (mark) => window.benchFirstBlockText() === mark,
      { polling: "raf", timeout },
      mark,
    )
    .then(() => app.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(performance.timeOrigin + performance.now())))));
}

/** window.benchFirstBlockText(): the text of the editor's first block, once it is laid out. */
const installFirstBlockText = (app) =>
  app.evaluate(() => {
    window.benchFirstBlockText = () => {
      const block = document.querySelector(".tiptap")?.firstElementChild;
      return block && block.getClientRects().length > 0 ? block.textContent.trim() : undefined;
    };
  });

/**
 * Milliseconds from the start of the page's load (its navigation start) to the document painted,
 * and to the page's own first paint (the empty window) for comparison. The page marks the frame
 * after a load was drawn; without that mark, a document shown before the connection to the page
 * is made gives an upper bound.
 */
async function measureOpen(app, mark) {
  await installFirstBlockText(app);
  const upperBound = await app.evaluate((mark) => window.benchFirstBlockText() === mark, mark);
  let painted = await paintedAt(app, mark, phaseTimeout);
  // the page's mark follows a frame later; a build without it leaves the bench's own figure
  await app.page
    .waitForFunction(() => performance.getEntriesByName("document-painted").length > 0, { polling: "raf", timeout: 3000 })
    .catch(() => {});
  const { origin, firstPaint, markedPaint } = await app.evaluate(() => ({
    origin: performance.timeOrigin,
    markedPaint: performance.getEntriesByName("document-painted")[0]?.startTime ?? null,
    // the first paint entry is sometimes missing under Xvfb: the end of the page's DOM load stands in
    firstPaint:
      performance.getEntriesByName("first-paint")[0]?.startTime ??
      performance.getEntriesByName("first-contentful-paint")[0]?.startTime ??
      performance.getEntriesByType("navigation")[0]?.domContentLoadedEventEnd ??
      null,
  }));
  if (markedPaint !== null) painted = origin + markedPaint;
  return { open: painted - origin, firstPaint, painted, upperBound: upperBound && markedPaint === null };
}

const twoFrames = (app) =>
  app.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));

/**
 * Puts the caret at the end of a paragraph in the middle of the document: scrolls there, lets
 * the editor lay out the blocks now on screen (far blocks are not) and clicks the paragraph
 * nearest to the middle of the screen; a long block may fill the screen, so the scroll moves on
 * a little until a paragraph is on screen. A paragraph redrawn between finding and clicking it
 * (a long file is still being read) is looked for again.
 */
async function caretMidDocument(app) {
  for (let attempt = 1; ; attempt++) {
    const handle = await paragraphMidDocument(app);
    try {
      await handle.click();
      break;
    } catch (error) {
      if (attempt >= 5 || !/detached/i.test(String(error?.message))) throw error;
    } finally {
      await handle.dispose();
    }
  }
  await app.page.keyboard.press("End");
}

async function paragraphMidDocument(app) {
  for (let step = 0; step < 100; step++) {
    await app.evaluate((at) => {
      const scroller = document.getElementById("editor-scroll");
      scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * at;
    }, 0.5 + step * 0.005);
    await twoFrames(app);
    const handle = await app.page.evaluateHandle(() => {
      const middle = innerHeight / 2;
      const distance = (block) => Math.abs(block.getBoundingClientRect().top - middle);
      const onScreen = [...document.querySelectorAll(".tiptap > p")].filter(
        (block) => block.textContent.length > 20 && block.getClientRects().length > 0 && distance(block) < middle - 40,
      );
      return onScreen.sort((a, b) => distance(a) - distance(b))[0] ?? null;
    });
    if (await handle.evaluate((block) => block !== null)) return handle;
    await handle.dispose();
  }
  throw new Error("no paragraph in the middle of the document");
}

/**
 * Keydown to the next animation frame, per key, in ms; keys are typed one at a time, each after
 * the frame of the one before. Stops at the phase's time limit with the keys measured so far.
 */
async function measureKeys(app, text) {
  const deadline = Date.now() + phaseTimeout;
  await app.evaluate(() => {
    window.benchKeyLatencies = [];
    window.addEventListener(
      "keydown",
      () => {
        const down = performance.now();
        requestAnimationFrame(() => window.benchKeyLatencies.push(performance.now() - down));
      },
      true,
    );
  });
  let typed = "";
  for (const key of text) {
    if (Date.now() > deadline) break;
    await app.page.keyboard.type(key);
    typed += key;
    const left = Math.max(1, deadline - Date.now());
    const arrived = await app.page
      .waitForFunction((count) => window.benchKeyLatencies.length >= count, { timeout: left }, typed.length)
      .then(() => true, () => false);
    if (!arrived) break;
  }
  return { latencies: await app.evaluate(() => window.benchKeyLatencies), typed };
}

/**
 * Ctrl+S to the file's modification time once it holds the text before the caret, in ms. One more
 * key goes first, so that an autosave of the earlier keys cannot stand in for the save.
 */
async function measureSave(app, file, typed) {
  await app.page.keyboard.type("Q");
  const probe = `${typed}Q`.slice(-8);
  const before = Date.now();
  await app.page.keyboard.down("Control");
  await app.page.keyboard.press("s");
  await app.page.keyboard.up("Control");
  await waitFor(() => readFileSync(file, "utf8").includes(probe), { timeout: phaseTimeout, interval: 20, what: "the save" });
  return statSync(file).mtimeMs - before;
}

/** Clicks the tab named `name` and waits for its last heading to be painted; ms in the page. */
const switchTo = (app, name, mark) =>
  app.evaluate(
    (tabName, mark, timeout) =>
      new Promise((done, fail) => {
        const tab = [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent.includes(tabName));
        if (!tab) return fail(new Error(`no tab ${tabName}`));
        const start = performance.now();
        tab.click();
        const check = () => {
          if (window.benchFirstBlockText() === mark) {
            return requestAnimationFrame(() => done(performance.now() - start));
          }
          if (performance.now() - start > timeout) return fail(new Error("timeout"));
          requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
    name,
    mark,
    phaseTimeout,
  );

/** Two 1 MB tabs: the first is put back from the backup of a first run, the second is launched. */
async function measureTabSwitch(display, dir, text) {
  const user = freshUser();
  const first = corpusFile(dir, "first.md", text, "Start of the first document");
  const second = corpusFile(dir, "second.md", text, "Start of the second document");
  const backup = join(user.env.XDG_DATA_HOME, "com.tolve.app", "backup.json");
  const seed = await startApp({ display, args: [first], user });
  await paintedAt(seed, "Start of the first document", phaseTimeout);
  await waitFor(() => readFileSync(backup, "utf8").includes("first.md"), { timeout: phaseTimeout, what: "the backup" });
  await seed.stop();
  const app = await startApp({ display, args: [second], user });
  await paintedAt(app, "Start of the second document", phaseTimeout);
  await waitFor(async () => (await app.evaluate(() => document.querySelectorAll('[role="tab"]').length)) === 2, {
    timeout: phaseTimeout,
    what: "two tabs",
  });
  const times = [];
  for (let i = 0; i < 3; i++) {
    times.push(await switchTo(app, "first.md", "Start of the first document"));
    times.push(await switchTo(app, "second.md", "Start of the second document"));
  }
  const memory = treeMemory(app.pid);
  await app.stop();
  return { times, memory };
}

function markdownItReference(text) {
  const md = new MarkdownIt({ html: true, linkify: true });
  md.render(text); // warm-up
  const start = performance.now();
  md.render(text);
  return performance.now() - start;
}

const typed = "the quick brown fox jumps over the lazy dog again and again!".slice(0, keyCount).padEnd(keyCount, "x");
const display = await startDisplay();
const dir = tempDir("tolve-perf-");
const keyP95 = {};
console.log(`tolve, ${keyCount} keys per size; phases capped at ${phaseTimeout / 1000} s; the reference is markdown-it in node`);

for (const size of sizes) {
  const text = buildCorpus(pageModules, sizeBytes[size]);
  const mark = `Start of the ${size} document`;
  const file = corpusFile(dir, `corpus-${size}.md`, text, mark);
  console.log(`\n${size} (${(statSync(file).size / 1024).toFixed(0)} KiB)`);
  const spawned = Date.now();
  const app = await phase("start", () => startApp({ display, args: [file] }));
  if (!app) continue;
  const opened = await phase("open", () => measureOpen(app, mark));
  if (opened) {
    // The page's own start is not the document's: the goal is held against the time after it.
    const bound = opened.upperBound ? " <=" : "";
    opened.afterPagePaint = Math.max(0, opened.open - (opened.firstPaint ?? 0));
    row(`open: doc painted after page paint${bound}`, opened.afterPagePaint, "ms", goals.open(size));
    row(`  page load to doc painted${bound}`, opened.open, "ms");
    row("  page load to the page's own first paint", opened.firstPaint, "ms");
    row(`  process start to doc painted${bound}`, opened.painted - spawned, "ms");
  } else row("open: doc painted after page paint", null);
  const reference = markdownItReference(text);
  row("reference: markdown-it render", reference, "ms");
  if (opened) console.log(`  ${"open / markdown-it".padEnd(40)} ${(opened.afterPagePaint / reference).toFixed(1).padStart(9)} x`);

  if (opened) {
    await phase("caret", () => caretMidDocument(app));
    const keys = await measureKeys(app, typed);
    const { latencies } = keys;
    const count = `(${latencies.length} of ${typed.length} keys)`;
    if (latencies.length > 0) {
      keyP95[size] = percentile(latencies, 95);
      row(`keystroke median ${count}`, median(latencies), "ms");
      row("keystroke p95", keyP95[size], "ms", goals.keyP95);
      if (size !== "10k" && keyP95["10k"]) console.log(`  ${"p95 / p95 of 10k (goal <= 1.5)".padEnd(40)} ${(keyP95[size] / keyP95["10k"]).toFixed(2).padStart(9)} x`);
    } else row(`keystrokes ${count}`, null);
    // the probe for the file needs a few typed keys to be unique
    const saved = keys.typed.length >= 7 ? await phase("save", () => measureSave(app, file, keys.typed)) : null;
    row("save (Ctrl+S to file written)", saved, "ms", goals.save);
  }
  await settle(1000);
  const memory = treeMemory(app.pid);
  row(`memory PSS (${memory.processes} processes)`, memory.pss, "MiB", goals.memory);
  row("memory RSS (counts shared pages twice)", memory.rss, "MiB");
  await app.stop();
}

if (sizes.includes("1m")) {
  console.log("\ntwo 1 MB tabs");
  const result = await phase("tab switch", () => measureTabSwitch(display, dir, buildCorpus(pageModules, sizeBytes["1m"])));
  row("tab switch median (6 switches)", result && median(result.times), "ms", goals.tabSwitch);
  if (result) row("memory PSS with both tabs", result.memory.pss, "MiB", goals.memory);
}
await cleanUp();
