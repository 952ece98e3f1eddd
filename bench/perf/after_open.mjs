// The page's main thread after a long file opens, and caret moves in focus mode. Per shape: the
// share of the main thread's time spent in tasks, per stretch of the first seconds after the
// document is painted (work left running after the open slows every key typed meanwhile), then
// arrow keys moving the caret from block to block (keydown to the next frame) with focus mode off
// and on, and the same moves made in the page alone (the selection set, the view updated), as
// the difference focus mode makes. Prints, never asserts.
// Usage (from the repository root, after a build and `npm ci` in tests/e2e):
//   node bench/perf/after_open.mjs [--shapes blocks,reference] [--size 5m] [--seconds 60] [--moves 40] [--timeout 120]
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { cleanUp, clickMenu, startApp, startDisplay, tempDir, waitFor, xdotool } from "../../tests/e2e/harness.mjs";
import { corpusText, marker, shapes } from "./shapes.mjs";
import { option, median, percentile, settle, phase as runPhase, row } from "./figures.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const sizeBytes = { "100k": 100_000, "1m": 1_000_000, "5m": 5_000_000 };
const shapeNames = option("shapes", "blocks,reference").split(",").map((name) => name.trim());
const size = option("size", "5m");
const seconds = Number(option("seconds", 60));
const moves = Number(option("moves", 40));
const phaseTimeout = Number(option("timeout", 120)) * 1000;
const STRETCH = 5000;
for (const shape of shapeNames) if (!shapes[shape]) throw new Error(`unknown shape ${shape} (one of ${Object.keys(shapes)})`);
if (!sizeBytes[size]) throw new Error(`unknown size ${size} (one of ${Object.keys(sizeBytes)})`);

const goals = { keyP95: 16 };
const phase = (what, work) => runPhase(what, work, phaseTimeout);
const load = () => `load ${loadavg().map((value) => value.toFixed(2)).join(" ")}`;

/** Page side: the position after a marker word, and keydown-to-frame latencies. */
function installPage() {
  const editor = () => document.querySelector(".tiptap").editor;
  window.afterOpen = {
    latencies: [],
    posAfter(text) {
      let found = -1;
      editor().state.doc.descendants((node, pos) => {
        if (found < 0 && node.isText && node.text.includes(text)) found = pos + node.text.indexOf(text) + text.length;
        return found < 0;
      });
      return found;
    },
    caretAt(pos) {
      editor().view.focus();
      editor().chain().setTextSelection(pos).scrollIntoView().run();
      this.latencies = [];
    },
    /** Ms of each of `count` selection moves between the caret's block and the ten after it, made in the page. */
    movesInPage(count) {
      const ed = editor();
      const { doc } = ed.state;
      const first = ed.state.selection.$from.index(0);
      const times = [];
      for (let i = 0; i < count; i++) {
        const index = Math.min(doc.childCount - 1, first + (i % 20 < 10 ? i % 10 : 10 - (i % 10)));
        let pos = 0;
        for (let j = 0; j < index; j++) pos += doc.child(j).nodeSize;
        const start = performance.now();
        ed.commands.setTextSelection(pos + 1);
        times.push(performance.now() - start);
      }
      return times;
    },
  };
  document.addEventListener(
    "keydown",
    () => {
      const start = performance.now();
      requestAnimationFrame(() => window.afterOpen.latencies.push(performance.now() - start));
    },
    true,
  );
}

/** The main thread's busy share per stretch, from the web engine's own count of its tasks' time. */
async function busyShares(app) {
  const session = await app.page.target().createCDPSession();
  await session.send("Performance.enable");
  const taskSeconds = async () => (await session.send("Performance.getMetrics")).metrics.find((metric) => metric.name === "TaskDuration").value;
  const shares = [];
  let last = { at: Date.now(), task: await taskSeconds() };
  for (let elapsed = 0; elapsed < seconds * 1000; elapsed += STRETCH) {
    await settle(STRETCH);
    const now = { at: Date.now(), task: await taskSeconds() };
    shares.push((100 * (now.task - last.task) * 1000) / (now.at - last.at));
    last = now;
  }
  await session.detach();
  return shares;
}

/** Down and Up arrows from the marker's block, each to the next frame: key latencies and moves made in the page. */
async function arrowMoves(app, place) {
  const at = await app.evaluate((mark) => window.afterOpen.posAfter(mark), marker(place));
  if (at < 0) return null;
  await app.evaluate((pos) => window.afterOpen.caretAt(pos), at);
  await settle(300);
  for (let i = 0; i < moves; i++) {
    const seen = await app.evaluate(() => window.afterOpen.latencies.length);
    await xdotool(app.display, "key", i % 20 < 10 ? "Down" : "Up");
    await waitFor(() => app.evaluate((count) => window.afterOpen.latencies.length > count, seen), { interval: 5, timeout: phaseTimeout });
    await settle(30);
  }
  const keys = await app.evaluate(() => window.afterOpen.latencies);
  const inPage = await app.evaluate((count) => window.afterOpen.movesInPage(count), moves);
  return { keys, inPage };
}

function printMoves(label, result) {
  if (!result) return row(label, null, "ms");
  row(`${label}: key to frame, median`, median(result.keys), "ms");
  row(`${label}: key to frame, p95`, percentile(result.keys, 95), "ms", goals.keyP95);
  row(`${label}: in the page, median`, median(result.inPage), "ms");
  row(`${label}: in the page, p95`, percentile(result.inPage, 95), "ms");
}

const display = await startDisplay();
const dir = tempDir("tolve-after-open-");
console.log(`tolve: ${size}, main thread busy per ${STRETCH / 1000} s over ${seconds} s after the paint, ${moves} caret moves per mode`);
try {
  for (const shape of shapeNames) {
    const heading = `Start of the ${size} ${shape} document`;
    const file = join(dir, `${shape}-${size}.md`);
    writeFileSync(file, corpusText(shape, join(repoRoot, "page/node_modules"), sizeBytes[size], heading));
    console.log(`\n${shape} ${size} (${load()})`);
    const app = await phase("start", () => startApp({ display, args: [file] }));
    if (!app) continue;
    const painted = await phase("open", () =>
      waitFor(() => app.evaluate((text) => document.querySelector(".tiptap")?.firstElementChild?.textContent.trim() === text, heading), {
        interval: 20,
        timeout: phaseTimeout,
        what: "the document painted",
      }),
    );
    if (painted) {
      const shares = await busyShares(app);
      console.log(`  main thread busy, % per stretch: ${shares.map((share) => share.toFixed(0)).join(" ")}`);
      row("main thread busy, mean", shares.reduce((sum, share) => sum + share, 0) / shares.length, "%");
      row(`main thread busy, last ${STRETCH / 1000} s`, shares.at(-1), "%");
      await app.evaluate(installPage);
      await xdotool(display, "windowfocus", "--sync", await app.window());
      const read = await phase("reading", () => waitFor(() => app.evaluate((mark) => window.afterOpen.posAfter(mark) >= 0, marker("end")), { timeout: phaseTimeout }));
      const places = shapes[shape].places.filter((place) => ["middle", "item3"].includes(place));
      if (read) {
        for (const place of places) printMoves(`focus off, ${place}`, await phase("moves", () => arrowMoves(app, place)));
        await clickMenu(app, "视图", "焦点模式");
        await waitFor(() => app.evaluate(() => document.querySelector(".tiptap.focus-mode") !== null), { what: "focus mode" });
        for (const place of places) printMoves(`focus on, ${place}`, await phase("moves", () => arrowMoves(app, place)));
      }
      console.log(`  (${load()})`);
    }
    await app.stop();
  }
} finally {
  await cleanUp();
}
