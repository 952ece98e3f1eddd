// Source mode in the real program: entering it (Ctrl+/ to its text painted), keystrokes in its
// text at the top, the middle and the end, a save of what was typed, leaving it (Ctrl+/ to the
// rich editor painted again), and memory meanwhile; each figure with its ratio to its goal, keys
// against the same keys in a 10 KB document. Keys and the mouse go through the X server.
// Prints, never asserts.
// Usage (from the repository root, after a build and `npm ci` in tests/e2e):
//   node bench/perf/source_mode.mjs [--sizes 10k,1m,5m] [--keys 30] [--timeout 120]
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { buildCorpus } from "../editor/corpus.mjs";
import { cleanUp, geometryOf, startApp, startDisplay, tempDir, waitFor, xdotool } from "../../tests/e2e/harness.mjs";
import { treeMemory } from "./process_memory.mjs";
import { option, median, percentile, settle, row } from "./figures.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

const sizeBytes = { "10k": 10_000, "100k": 100_000, "1m": 1_000_000, "5m": 5_000_000 };
const sizes = option("sizes", "10k,1m,5m").split(",").map((size) => size.trim().toLowerCase());
for (const size of sizes) if (!sizeBytes[size]) throw new Error(`unknown size ${size} (one of ${Object.keys(sizeBytes)})`);
if (sizes[0] !== "10k") sizes.unshift("10k"); // the reference of the keystrokes
const keyCount = Number(option("keys", 30));
const phaseTimeout = Number(option("timeout", 120)) * 1000;

const goals = { enter: 1000, leave: 1000, keyP95: 16, keyToSmall: 1.5, save: 300, frameGap: 100, memory: 500 };



/** The page's side: keydown-to-frame latencies, and times from a key to a condition painted. */
function installBench() {
  const area = () => document.querySelector(".source-area .cm-scroller");
  const bench = {
    latencies: [],
    /** Ms from the next keydown to the frame after the first one in which `holds()` is true. */
    keyToFrame(holdsSource, timeout) {
      const holds = new Function(`return (${holdsSource})()`);
      return new Promise((done) => {
        let input = null;
        const onKey = () => (input ??= performance.now());
        window.addEventListener("keydown", onKey, true);
        const begun = performance.now();
        const check = () => {
          if (input !== null && holds()) {
            window.removeEventListener("keydown", onKey, true);
            return requestAnimationFrame(() => done(performance.now() - input));
          }
          if (performance.now() - begun > timeout) {
            window.removeEventListener("keydown", onKey, true);
            return done(null);
          }
          requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      });
    },
    /** The text of the line holding the caret in the source editor. */
    caretLine() {
      const node = document.getSelection()?.focusNode;
      const element = node?.nodeType === Node.TEXT_NODE ? node.parentElement : node;
      return element?.closest?.(".cm-line")?.textContent ?? null;
    },
    /** Scrolls the source text to `fraction` of its height; the point of a line in the middle of the screen. */
    scrollTo(fraction) {
      const scroller = area();
      scroller.scrollTop = fraction * (scroller.scrollHeight - scroller.clientHeight);
    },
    middleLinePoint() {
      const box = area().getBoundingClientRect();
      const middle = (box.top + box.bottom) / 2;
      const lines = [...document.querySelectorAll(".source-area .cm-line")].filter((line) => {
        const rect = line.getBoundingClientRect();
        return line.textContent.length > 10 && rect.top > middle - 100 && rect.bottom < middle + 100;
      });
      if (lines.length === 0) return null;
      const rect = lines[0].getBoundingClientRect();
      return { x: rect.left + 4, y: rect.top + rect.height / 2 };
    },
    /** The longest time between two frames over `ms` from now. */
    longestFrameGap(ms) {
      return new Promise((done) => {
        const start = performance.now();
        let last = start;
        let longest = 0;
        const frame = (now) => {
          longest = Math.max(longest, now - last);
          last = now;
          if (now - start < ms) requestAnimationFrame(frame);
          else done(longest);
        };
        requestAnimationFrame(frame);
      });
    },
  };
  window.bench = bench;
  window.addEventListener(
    "keydown",
    () => {
      const down = performance.now();
      requestAnimationFrame(() => bench.latencies.push(performance.now() - down));
    },
    true,
  );
}

const sourceShown = `() => { const line = document.querySelector(".source-area .cm-line"); return !!line && line.getClientRects().length > 0; }`;
/** The rich editor shown again, its first block painted (keys typed at the top went into it). */
const richShown = (mark) =>
  `() => { const block = document.querySelector(".tiptap")?.firstElementChild; return !document.querySelector(".source-area") && !!block && block.getClientRects().length > 0 && block.textContent.includes(${JSON.stringify(mark)}); }`;

const press = (app, key) => xdotool(app.display, "key", "--clearmodifiers", key);

/** Ms from Ctrl+/ to the frame that shows the other side painted. */
async function toggle(app, holds) {
  const timing = app.evaluate((holds, timeout) => window.bench.keyToFrame(holds, timeout), holds, phaseTimeout);
  await settle(50);
  await press(app, "ctrl+slash");
  return timing;
}

/** Keydown to the next frame, per key, typed one at a time, each after the frame of the one before. */
async function typeKeys(app, letters) {
  const deadline = Date.now() + phaseTimeout;
  await app.evaluate(() => (window.bench.latencies = []));
  let typed = "";
  for (const key of letters) {
    if (Date.now() > deadline) break;
    await press(app, key);
    typed += key;
    const arrived = await app.page
      .waitForFunction((count) => window.bench.latencies.length >= count, { timeout: Math.max(1, deadline - Date.now()) }, typed.length)
      .then(() => true, () => false);
    if (!arrived) break;
  }
  const latencies = await app.evaluate(() => window.bench.latencies);
  const landed = ((await app.evaluate(() => window.bench.caretLine())) ?? "").includes(typed);
  return { latencies, typed, landed };
}

const lettersFor = (index) => Array.from({ length: keyCount }, (_, k) => String.fromCharCode(97 + ((index * 7 + k * 3) % 26))).join("");

/** Clicks a line in the middle of the screen with the X server's mouse. */
async function clickMiddleLine(app) {
  const point = await app.evaluate(() => window.bench.middleLinePoint());
  if (!point) return false;
  const origin = await geometryOf(app.display, await app.window());
  await xdotool(app.display, "mousemove", Math.round(origin.x + point.x), Math.round(origin.y + point.y));
  await xdotool(app.display, "click", 1);
  return true;
}

async function measureSize(display, size, reference) {
  const dir = tempDir("tolve-bench-source-");
  const mark = `Start of the ${size} document`;
  const file = join(dir, `source-${size}.md`);
  writeFileSync(file, `# ${mark}\n\n${buildCorpus(join(repoRoot, "page/node_modules"), sizeBytes[size])}\n`);
  console.log(`\n${size} (${(statSync(file).size / 1e6).toFixed(2)} MB)`);
  const app = await startApp({ display, args: [file] });
  try {
    await app.page.waitForFunction(new Function(`return (${richShown(mark)})()`), { polling: "raf", timeout: phaseTimeout });
    await app.evaluate(installBench);
    // the rest of a long file is read in the background: let it finish, as a user reading the top would
    await settle(sizeBytes[size] >= 1_000_000 ? 8000 : 1000);
    const windowId = await app.window();
    await xdotool(display, "windowactivate", "--sync", windowId).catch(() => {});
    await app.page.click(".tiptap");

    const enter = await toggle(app, sourceShown);
    row("enter (Ctrl+/ to the text painted)", enter, "ms", goals.enter);
    if (enter === null) return reference;
    await settle(500);

    const p95s = {};
    const places = [
      ["top", () => press(app, "ctrl+Home")],
      ["middle", async () => {
        await app.evaluate(() => window.bench.scrollTo(0.5));
        await settle(300);
        return clickMiddleLine(app);
      }],
      ["end", () => press(app, "ctrl+End")],
    ];
    for (const [index, [place, put]] of places.entries()) {
      if ((await put()) === false) {
        console.log(`  ${place}: no line to click`);
        continue;
      }
      await settle(300);
      const { latencies, typed, landed } = await typeKeys(app, lettersFor(index));
      const note = `(${latencies.length} of ${keyCount} keys${landed ? "" : ", NOT where meant"})`;
      if (latencies.length === 0) {
        row(`${place}: keystroke`, null, "", undefined, note);
        continue;
      }
      const p95 = percentile(latencies, 95);
      p95s[place] = p95;
      row(`${place}: key median`, median(latencies), "ms", undefined, note);
      const small = reference?.[place];
      row(`${place}: key p95`, p95, "ms", goals.keyP95, small ? `vs 10 KB ${(p95 / small).toFixed(2)} x (goal <= ${goals.keyToSmall})` : "");
      if (typed.length === 0) break;
    }

    // The counters follow the text once typing pauses.
    await settle(1000);
    const memory = treeMemory(app.pid);
    row("memory in source mode (PSS)", memory.pss, "MiB", goals.memory, `(RSS ${memory.rss.toFixed(0)} MiB, ${memory.processes} processes)`);

    // A save of the text as typed: one more key, then Ctrl+S to the file holding it; then the
    // longest frame gap while the save is recorded.
    const probe = "zqsaved";
    for (const key of probe) await press(app, key);
    await waitFor(async () => ((await app.evaluate(() => window.bench.caretLine())) ?? "").includes(probe), { what: "the probe typed", timeout: phaseTimeout });
    const gap = app.evaluate(() => window.bench.longestFrameGap(3000));
    const before = Date.now();
    await press(app, "ctrl+s");
    const saved = await waitFor(() => readFileSync(file, "utf8").includes(probe), { timeout: phaseTimeout, interval: 20, what: "the save" }).then(
      () => statSync(file).mtimeMs - before,
      () => null,
    );
    row("save (Ctrl+S to the file written)", saved, "ms", goals.save);
    row("longest frame gap around the save", await gap, "ms", goals.frameGap);

    await settle(500);
    const leave = await toggle(app, richShown(mark));
    row("leave (Ctrl+/ to the editor painted)", leave, "ms", goals.leave);
    await settle(300);
    const typed = await typeKeys(app, "xy");
    row("first keys in the editor after leaving", typed.latencies.length ? Math.max(...typed.latencies) : null, "ms", goals.keyP95);
    return size === "10k" ? p95s : reference;
  } finally {
    await app.stop();
  }
}

const display = await startDisplay();
try {
  let reference = null;
  for (const size of sizes) reference = await measureSize(display, size, reference);
} finally {
  await cleanUp();
}
