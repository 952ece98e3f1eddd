// Find and replace in a big document in the real program: the time from the last key in the find
// field to the counter and the current match shown, replace all of about 10,000 matches (and
// whether one undo takes it back), and keystrokes in the document while the bar is open with
// those matches, beside keystrokes at the same place with the bar closed. Keys and clicks go
// through the X server.
// Prints figures with their ratios to the goals; never asserts.
// Usage (from the repository root, after a build and `npm ci` in tests/e2e):
//   node bench/perf/find.mjs [--shape blocks] [--size 5m] [--runs 5] [--keys 20] [--turns 2] [--timeout 120]
// (--keys with the bar open and as many closed, typed in --turns turns of each)
import { writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, xdotool } from "../../tests/e2e/harness.mjs";
import { median, option, percentile, phase as runPhase, row, settle } from "./figures.mjs";
import { corpusText, marker, shapes } from "./shapes.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pageModules = join(repoRoot, "page/node_modules");
const sizeBytes = { "100k": 100_000, "1m": 1_000_000, "5m": 5_000_000 };
const shape = option("shape", "blocks");
const size = option("size", "5m");
const runs = Number(option("runs", 5));
const keyCount = Number(option("keys", 20));
const typingTurns = Number(option("turns", 2));
const phaseTimeout = Number(option("timeout", 120)) * 1000;
if (!shapes[shape] || !sizeBytes[size]) throw new Error(`unknown shape or size: ${shape} ${size}`);

const goals = { find: 100, replaceAll: 1000, keyP95: 16 };
/** The bar's goal for typing: no worse than with the bar closed, within the machines' noise. */
const keyToClosed = 1.5;
const phase = (what, work) => runPhase(what, work, phaseTimeout);

/** Common words, the one with the number of matches nearest above 10,000 is searched. */
const CANDIDATES = ["the", "to", "and", "of", "is", "in", "for", "a", "you", "this", "be", "with", "that", "if", "it", "are", "can", "not", "on", "or"];

function countWord(text, word) {
  const haystack = text.toLowerCase();
  let count = 0;
  for (let at = haystack.indexOf(word); at >= 0; at = haystack.indexOf(word, at + word.length)) count++;
  return count;
}

/** The page's side: keydown times, frame-exact waits for the bar's state, the editor through its element. */
function installFindBench() {
  const editor = () => document.querySelector(".tiptap").editor;
  const bench = {
    lastKey: 0,
    keys: 0,
    latencies: [],
    counter: () => document.querySelector(".find-counter")?.textContent ?? null,
    /** Ms from the next mousedown to the frame after the counter reads `text`. */
    untilClicked(text, timeout = 20000) {
      let input = null;
      window.addEventListener("mousedown", () => (input = performance.now()), { capture: true, once: true });
      const begun = performance.now();
      return new Promise((done) => {
        const check = () => {
          if (input !== null && bench.counter() === text) return requestAnimationFrame(() => done(performance.now() - input));
          if (performance.now() - begun > timeout) return done(null);
          requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      });
    },
    /**
     * Ms from the next keydown to the frame after the counter shows a new first match and that
     * match is drawn. Started before the key, so that the time is the page's own, not the time
     * a poll from outside takes to notice.
     */
    untilNewFirstMatch(timeout = 20000) {
      const keysBefore = bench.keys;
      const counterBefore = bench.counter();
      const begun = performance.now();
      return new Promise((done) => {
        const check = () => {
          const counter = bench.counter();
          const holds = bench.keys > keysBefore && counter !== counterBefore && /^1\/\d+$/.test(counter ?? "") && document.querySelector(".find-match-current");
          if (holds) return requestAnimationFrame(() => done(performance.now() - bench.lastKey));
          if (performance.now() - begun > timeout) return done(null);
          requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      });
    },
    posAfter(text) {
      let found = -1;
      editor().state.doc.descendants((node, pos) => {
        if (found >= 0) return false;
        if (node.isText && node.text.includes(text)) found = pos + node.text.indexOf(text) + text.length;
        return found < 0;
      });
      return found;
    },
    caretAt(pos) {
      const ed = editor();
      ed.view.focus();
      ed.chain().setTextSelection(pos).scrollIntoView().run();
    },
    undo: () => editor().commands.undo(),
    docText: () => editor().state.doc.textContent.length,
  };
  window.bench = bench;
  window.addEventListener(
    "keydown",
    () => {
      const down = performance.now();
      bench.lastKey = down;
      bench.keys++;
      requestAnimationFrame(() => bench.latencies.push(performance.now() - down));
    },
    true,
  );
}

const key = (display, name) => xdotool(display, "key", "--clearmodifiers", name);

async function clickOn(app, selector, text) {
  const point = await app.evaluate(
    (css, wanted) => {
      const element = [...document.querySelectorAll(css)].find((candidate) => candidate.textContent.trim() === wanted || wanted === null);
      const box = element.getBoundingClientRect();
      return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    },
    selector,
    text,
  );
  await xdotool(app.display, "mousemove", "--window", await app.window(), point.x, point.y);
  await xdotool(app.display, "click", 1);
}

/** Types `text` one key at a time, each after the frame of the one before; the keys' latencies. */
async function typeKeys(app, text) {
  await app.evaluate(() => (window.bench.latencies = []));
  for (let index = 0; index < text.length; index++) {
    await key(app.display, text[index]);
    await app.page.waitForFunction((count) => window.bench.latencies.length >= count, { timeout: 20000 }, index + 1);
  }
  return app.evaluate(() => window.bench.latencies);
}

const display = await startDisplay();
const dir = tempDir("tolve-find-");
const heading = `Start of the ${size} ${shape} document`;
const text = corpusText(shape, pageModules, sizeBytes[size], heading);
const counts = CANDIDATES.map((word) => [word, countWord(text, word)]).filter(([, count]) => count >= 10_000);
counts.sort((a, b) => a[1] - b[1]);
const [word] = counts[0] ?? ["the"];
const file = join(dir, `find-${shape}-${size}.md`);
writeFileSync(file, text);
console.log(`tolve find bar, ${shape} ${size} (${(text.length / 1e6).toFixed(1)} MB); goals: find ${goals.find} ms after the last key, replace all ${goals.replaceAll} ms, key p95 ${goals.keyP95} ms and <= ${keyToClosed} x of the bar closed`);

const app = await startApp({ display, args: [file] });
try {
  await measure();
} finally {
  // also when a step failed: no program is left running
  await cleanUp();
}

async function measure() {
  await app.evaluate(installFindBench);
  await xdotool(display, "windowfocus", "--sync", await app.window());
  await waitFor(() => app.evaluate((mark) => window.bench.posAfter(mark) >= 0, marker("end")), { what: "the whole file", timeout: phaseTimeout });
  // Typing goes in near the first match, which the search shows: the bar's matches all lie after
  // it and move with each key, and the blocks laid out stay those around the screen.
  const typingAt = await app.evaluate((mark) => window.bench.posAfter(mark), marker("top"));

  // Finding: the word typed into the field, timed from its last key, several times.
  await openBar();
  const finds = [];
  let count = null;
  for (let run = 0; run < runs; run++) {
    const shown = await phase("find", () => findWord(true));
    if (shown?.ms !== null && shown) {
      finds.push(shown.ms);
      count = Number(shown.counter.split("/")[1]);
    }
  }
  console.log(`\n  "${word}": ${count ?? "?"} matches`);
  row(`find: last key to counter and match shown, median`, finds.length ? median(finds) : null, "ms", goals.find, `(${finds.length} of ${runs} runs)`);
  if (finds.length) row(`find: slowest run`, Math.max(...finds), "ms", goals.find);

  // Keys in the document with the bar open and its matches, then at the same place with the bar
  // closed, in turns: the page's background work after the searches and the first keys falls on
  // both alike rather than on whichever goes first.
  const open = [];
  const closed = [];
  let typed = 0;
  const perTurn = Math.max(1, Math.ceil(keyCount / typingTurns));
  for (let turn = 0; turn < typingTurns; turn++) {
    if (turn > 0) {
      await openBar();
      await findWord(false);
    }
    await app.evaluate((pos) => window.bench.caretAt(pos), typingAt + typed);
    await settle(500);
    const openKeys = await phase("keys, bar open", () => typeKeys(app, "zyxwvutsrqponmlkjihgfedcba".slice(0, perTurn)));
    typed += perTurn;
    await key(display, "Escape");
    await waitFor(() => app.evaluate(() => !document.querySelector(".find-bar")), { what: "the bar closed", timeout: phaseTimeout });
    await app.evaluate((pos) => window.bench.caretAt(pos), typingAt + typed);
    await settle(500);
    const closedKeys = await phase("keys, bar closed", () => typeKeys(app, "abcdefghijklmnopqrstuvwxyz".slice(0, perTurn)));
    typed += perTurn;
    if (openKeys) open.push(...openKeys);
    if (closedKeys) closed.push(...closedKeys);
  }
  // a phase that ran out of time shows as "timeout" in its row
  row("typing, bar closed: key p95", closed.length ? percentile(closed, 95) : null, "ms", goals.keyP95, closed.length ? `median ${median(closed).toFixed(1)} ms` : "");
  const ratio = open.length && closed.length ? `; vs bar closed ${(percentile(open, 95) / percentile(closed, 95)).toFixed(2)} x (goal <= ${keyToClosed})` : "";
  row("typing, bar open: key p95", open.length ? percentile(open, 95) : null, "ms", goals.keyP95, open.length ? `median ${median(open).toFixed(1)} ms${ratio}` : "");

  // Replace all: from the click to the counter showing no match; then one undo brings every match back.
  await openBar();
  await findWord(false);
  await clickOn(app, '[placeholder="替换为"]', null);
  for (const letter of "qq") await key(display, letter);
  await settle(600);
  const before = await app.evaluate(() => window.bench.counter());
  const replaced = await phase("replace all", async () => {
    const timing = app.evaluate(() => window.bench.untilClicked("0", 60000));
    await settle(50);
    await clickOn(app, ".find-text-button", "全部替换");
    return timing;
  });
  row(`replace all of ${before?.split("/")[1] ?? "?"} matches: click to counter "0"`, replaced, "ms", goals.replaceAll);
  await app.evaluate(() => window.bench.undo());
  // the same number of matches (which of them is current may differ)
  const total = (counter) => counter?.split("/")[1] ?? null;
  const back = await phase("undo", () =>
    waitFor(() => app.evaluate(() => window.bench.counter()).then((counter) => total(counter) !== null && total(counter) === total(before)), { what: "the matches back", timeout: 60000 }),
  );
  console.log(`  one undo step brings every match back: ${back ? "yes" : "NO"}`);
}

async function openBar() {
  await key(display, "ctrl+f");
  await waitFor(() => app.evaluate(() => document.activeElement?.classList.contains("find-field")), { what: "the find field", timeout: phaseTimeout });
}

/** Types the word into the emptied find field; with `timed`, the ms from its last key to the counter and match shown. */
async function findWord(timed) {
  await key(display, "ctrl+a");
  await key(display, "BackSpace");
  await waitFor(() => app.evaluate(() => !window.bench.counter()), { what: "an empty counter" });
  for (const letter of word.slice(0, -1)) await key(display, letter);
  if (timed) {
    await settle(300);
    await app.evaluate(() => void (window.bench.timing = window.bench.untilNewFirstMatch()));
  }
  const before = await app.evaluate(() => window.bench.counter());
  await key(display, word.at(-1));
  const counter = await waitFor(
    () => app.evaluate((shown) => window.bench.counter() !== shown && /^1\/\d+$/.test(window.bench.counter() ?? "") && window.bench.counter(), before),
    { what: "the counter", timeout: phaseTimeout },
  );
  return { ms: timed ? await app.evaluate(() => window.bench.timing) : null, counter };
}
