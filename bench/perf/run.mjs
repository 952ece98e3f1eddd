// Big documents in the real program: open, keystroke latency at many places of documents of many
// shapes, caret jumps, save, tab switch and memory of `tolve`, each figure with its ratio to its
// goal. Keys and the mouse go through the X server, as a person's do. Prints, never asserts.
// Usage (from the repository root, after a build and `npm ci` in tests/e2e):
//   node bench/perf/run.mjs [--shapes blocks,code,table,list,quote,reference] [--sizes 100k,1m,5m]
//     [--places top,middle,...,ctrl-end,...] [--keys 20] [--timeout 120] [--tabs yes|no]
//     [--modes focus,typewriter]
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { cleanUp, freshUser, geometryOf, startApp, startDisplay, tempDir, waitFor, xdotool } from "../../tests/e2e/harness.mjs";
import { treeMemory } from "./process_memory.mjs";
import { corpusText, marker, shapes } from "./shapes.mjs";
import { option, median, percentile, settle, phase as runPhase, row } from "./figures.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pageModules = join(repoRoot, "page/node_modules");
const MarkdownIt = createRequire(join(repoRoot, "page/package.json"))("markdown-it");

const list = (text) => text.split(",").map((item) => item.trim().toLowerCase()).filter(Boolean);
const sizeBytes = { "10k": 10_000, "100k": 100_000, "1m": 1_000_000, "5m": 5_000_000 };
/** Places of the caret with no marker of their own: jumps from the middle, in this order. */
const JUMPS = ["ctrl-end", "ctrl-home", "page-down", "page-up", "drag", "click-far"];
const allPlaces = ["top", ...new Set(Object.values(shapes).flatMap((shape) => shape.places)), "end", ...JUMPS];

const shapeNames = list(option("shapes", Object.keys(shapes).join(",")));
const sizes = list(option("sizes", "100k,1m,5m"));
const wantedPlaces = new Set(list(option("places", allPlaces.join(","))));
const phaseTimeout = Number(option("timeout", 120)) * 1000;
const keyCount = Number(option("keys", 20));
const tabs = option("tabs", "yes") !== "no";
/** The menu entries of the view menu turned on in every document opened: focus and typewriter mode. */
const modeEntries = { focus: "焦点模式", typewriter: "打字机模式" };
const modes = list(option("modes", ""));
for (const mode of modes) if (!modeEntries[mode]) throw new Error(`unknown mode ${mode} (one of ${Object.keys(modeEntries)})`);
for (const size of sizes) if (!sizeBytes[size]) throw new Error(`unknown size ${size} (one of ${Object.keys(sizeBytes)})`);
for (const shape of shapeNames) if (!shapes[shape]) throw new Error(`unknown shape ${shape} (one of ${Object.keys(shapes)})`);
for (const place of wantedPlaces) if (!allPlaces.includes(place)) throw new Error(`unknown place ${place} (one of ${allPlaces})`);

// Goals. The smaller sizes are held against the goals of 1 MB (open) and 5 MB (the rest), as upper bounds.
const goals = {
  open: (size) => (size === "5m" ? 1500 : 400),
  keyP95: 16,
  /** p95 of a key against the p95 of a key in the middle of a 10 KB document */
  keyToSmall: 1.5,
  jump: 100,
  save: 300,
  tabSwitch: 400,
  memory: 500,
};


/** Counts phases: a phase given up on sees a newer one started and stops typing. */
let generation = 0;

/** A phase's result, or null when it did not finish in time (or failed, which is said). */
const phase = (what, work) => runPhase(what, work, phaseTimeout);


/**
 * Page clock time (performance.timeOrigin + now) of the first frame in which the editor's first
 * block is laid out and reads `mark`; polled once per animation frame, then one more frame for the paint.
 */
async function paintedAt(app, mark, timeout) {
  await installFirstBlockText(app);
  return app.page
    .waitForFunction((mark) => window.benchFirstBlockText() === mark, { polling: "raf", timeout }, mark)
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

/**
 * The page's side of the benchmark, as window.bench: finds markers in the document, puts the
 * caret, records keydown-to-frame latencies and times input to the frame that shows its target.
 * The editor is reached through its element, where the editor library leaves it.
 */
function installBench() {
  const scroller = () => document.getElementById("editor-scroll");
  const editor = () => document.querySelector(".tiptap").editor;
  const spacers = document.getElementsByClassName("offscreen-spacer");
  const range = document.createRange();
  const bench = {
    latencies: [],
    lastInput: 0,
    /** The document position right after the text `text`, or -1. */
    posAfter(text) {
      let found = -1;
      editor().state.doc.descendants((node, pos) => {
        if (found >= 0) return false;
        if (node.isText) {
          const at = node.text.indexOf(text);
          if (at >= 0) found = pos + at + text.length;
        }
        return found < 0;
      });
      return found;
    },
    /**
     * Puts the caret at `pos` and scrolls it into view, as the editor's own commands do. Typewriter
     * mode leaves that scroll out: its caret is brought to the middle of the area instead, as the
     * next typed key would.
     */
    caretAt(pos) {
      const ed = editor();
      ed.view.focus();
      ed.chain().setTextSelection(pos).scrollIntoView().run();
      if (getComputedStyle(scroller()).paddingTop === "48px") return;
      requestAnimationFrame(() => {
        const area = scroller();
        area.scrollTop += ed.view.coordsAtPos(pos).top - (area.getBoundingClientRect().top + area.clientHeight / 2);
      });
    },
    view: () => editor().view,
    head: () => editor().state.selection.head,
    docSize: () => editor().state.doc.content.size,
    /** The first and last text of the document's text blocks. */
    ends() {
      const { doc } = editor().state;
      return { first: doc.firstChild.textContent, last: doc.lastChild.textContent };
    },
    /** The text block holding the caret. */
    caretBlockText() {
      const { $head } = editor().state.selection;
      return $head.parent.textContent;
    },
    /** Whether the caret is drawn on the screen, in a laid-out block. */
    caretOnScreen() {
      const view = editor().view;
      let at;
      try {
        at = view.domAtPos(view.state.selection.head);
      } catch {
        return false;
      }
      const node = at.node;
      let box;
      if (node.nodeType === Node.TEXT_NODE) {
        range.setStart(node, Math.min(at.offset, node.length));
        range.collapse(true);
        box = range.getBoundingClientRect();
        if (box.height === 0) box = node.parentElement.getBoundingClientRect();
      } else box = (node.childNodes[at.offset] ?? node).getBoundingClientRect?.() ?? node.getBoundingClientRect();
      const screen = scroller().getBoundingClientRect();
      return box.height > 0 && box.bottom > screen.top && box.top < screen.bottom;
    },
    /** Whether the screen shows the document's own content, with no spacer standing in on it. */
    covered() {
      const screen = scroller().getBoundingClientRect();
      for (const spacer of spacers) {
        const box = spacer.getBoundingClientRect();
        if (box.height > 0 && box.bottom > screen.top + 1 && box.top < screen.bottom - 1) return false;
      }
      return true;
    },
    scrollTop: () => scroller().scrollTop,
    /**
     * Ms from the next input to the frame after the first one in which `target` holds, or null
     * after `timeout` ms. Call before sending the input. The input is a keydown, a mousedown
     * (`since` "mouse"), or (`since` "scroll") the last scroll before bench.released is set.
     */
    timeToTarget(target, { since = "key", timeout = 10000 } = {}) {
      const startScroll = scroller().scrollTop;
      const checks = {
        caret: () => bench.caretOnScreen() && bench.covered(),
        scrolled: () => scroller().scrollTop !== startScroll && bench.covered() && bench.caretOnScreen(),
        shown: () => bench.released && scroller().scrollTop !== startScroll && bench.covered(),
      };
      const holds = checks[target];
      bench.released = false;
      return new Promise((done) => {
        let input = null;
        const type = { key: "keydown", mouse: "mousedown", scroll: "scroll" }[since];
        const onInput = () => (input = since === "scroll" ? performance.now() : (input ?? performance.now()));
        window.addEventListener(type, onInput, true);
        const begun = performance.now();
        const check = () => {
          const now = performance.now();
          if (input !== null && holds()) {
            window.removeEventListener(type, onInput, true);
            return requestAnimationFrame(() => done(performance.now() - input));
          }
          if (now - begun > timeout) {
            window.removeEventListener(type, onInput, true);
            return done(null);
          }
          requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      });
    },
    /** The middle of a laid-out text block on screen, far from the caret's block: a place to click. */
    farBlockPoint() {
      const screen = scroller().getBoundingClientRect();
      const view = editor().view;
      const { $head } = view.state.selection;
      const candidates = [...view.dom.querySelectorAll("p, li > p, td, th, h2, h3")].filter((element) => {
        const box = element.getBoundingClientRect();
        return element.textContent.length > 10 && box.height > 0 && box.top > screen.top + 40 && box.bottom < screen.bottom - 40;
      });
      const middle = (screen.top + screen.bottom) / 2;
      candidates.sort((a, b) => Math.abs(a.getBoundingClientRect().top - middle) - Math.abs(b.getBoundingClientRect().top - middle));
      for (const element of candidates) {
        const box = element.getBoundingClientRect();
        const x = box.left + Math.min(30, box.width / 2);
        const y = box.top + Math.min(10, box.height / 2);
        if (!element.contains(document.elementFromPoint(x, y))) continue;
        const pos = view.posAtDOM(element, 0);
        if (Math.abs(pos - $head.pos) < 1000) continue;
        return { x, y, text: element.textContent };
      }
      return null;
    },
    /**
     * The scroll bar's track: its x, the thumb's middle and the track's length, in page pixels.
     * The thumb is taken to be 15 px long, the engine's least for a bar of this width.
     */
    track() {
      const element = scroller();
      const box = element.getBoundingClientRect();
      const length = element.clientHeight;
      const thumb = Math.max(15, (length * length) / element.scrollHeight);
      const at = element.scrollTop / (element.scrollHeight - length);
      return { x: box.right - 3, middle: box.top + at * (length - thumb) + thumb / 2, length };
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

/** Presses keys (xdotool names: "a", "ctrl+End", "Next") on the X server, to the focused window. */
const press = (app, key) => xdotool(app.display, "key", key);

/**
 * Keydown to the next animation frame, per key, in ms; keys are typed one at a time through the
 * X server, each after the frame of the one before. Stops at the phase's time limit.
 */
async function typeKeys(app, text) {
  const deadline = Date.now() + phaseTimeout;
  const mine = generation;
  await app.evaluate(() => (window.bench.latencies = []));
  let typed = "";
  for (const key of text) {
    if (Date.now() > deadline || generation !== mine) break;
    await press(app, key);
    typed += key;
    const left = Math.max(1, deadline - Date.now());
    const arrived = await app.page
      .waitForFunction((count) => window.bench.latencies.length >= count, { timeout: left }, typed.length)
      .then(() => true, () => false);
    if (!arrived) break;
  }
  return { latencies: await app.evaluate(() => window.bench.latencies), typed };
}

/** Letters to type at a place, different at each place so that each can be found afterwards. */
const lettersFor = (index) =>
  Array.from({ length: keyCount }, (_, k) => String.fromCharCode(97 + ((index * 7 + k * 3) % 26))).join("");

let smallP95 = null;

/** Prints the latencies of the keys typed at a place, and whether the text landed where meant. */
function keyRows(label, { latencies, typed }, landed) {
  const note = `(${latencies.length} of ${keyCount} keys${landed === false ? ", NOT where meant" : ""})`;
  if (latencies.length === 0) return row(`${label}: keystroke`, null, "", undefined, note);
  const p95 = percentile(latencies, 95);
  row(`${label}: key median`, median(latencies), "ms", undefined, note);
  row(`${label}: key p95`, p95, "ms", goals.keyP95, smallP95 ? `vs 10 KB ${(p95 / smallP95).toFixed(2)} x (goal <= ${goals.keyToSmall})` : "");
  return p95;
}

/** Puts the caret after a marker, waits for it to be shown and the screen to settle, types there. */
async function typeAtMarker(app, place, index) {
  const mark = marker(place);
  const pos = await app.evaluate((mark) => window.bench.posAfter(mark), mark);
  if (pos < 0) return console.log(`  ${place}: marker not found`);
  await app.evaluate((pos) => window.bench.caretAt(pos), pos);
  await caretShown(app, place);
  const letters = lettersFor(index);
  const keys = await typeKeys(app, letters);
  const landed = (await app.evaluate((text) => window.bench.posAfter(text), mark + keys.typed)) >= 0;
  if (!landed && process.env.BENCH_DEBUG) console.log(`  ${place}: typed ${keys.typed}, the caret's block reads ${JSON.stringify((await app.evaluate(() => window.bench.caretBlockText())).slice(-80))}`);
  return keyRows(place, keys, landed);
}

/** Times a jump from input to its target painted, then types where the caret went. */
async function jumpAndType(app, place, index, input, target, landedCheck, since = "key") {
  const timing = app.evaluate((target, since, timeout) => window.bench.timeToTarget(target, { since, timeout }), target, since, 20000);
  await settle(50);
  await input();
  const ms = await timing;
  row(`${place}: target painted`, ms, "ms", goals.jump);
  if (ms === null) return;
  await settle(300);
  const letters = lettersFor(index);
  const before = await app.evaluate(() => window.bench.caretBlockText());
  const keys = await typeKeys(app, letters);
  const after = await app.evaluate(() => window.bench.caretBlockText());
  keyRows(place, keys, await landedCheck({ before, after, typed: keys.typed }));
}

/** The caret back in the middle of the document, at the shape's first place. */
async function caretToMiddle(app, shape) {
  const pos = await app.evaluate((mark) => window.bench.posAfter(mark), marker(shapes[shape].places[0]));
  await app.evaluate((pos) => window.bench.caretAt(pos), pos);
  await caretShown(app, "the middle");
}

/** Waits for the caret put somewhere to be shown, and for the screen to settle; says when it is not. */
async function caretShown(app, what) {
  const shown = await waitFor(() => app.evaluate(() => window.bench.caretOnScreen() && window.bench.covered()), { timeout: 10000 }).catch(() => false);
  if (!shown) {
    const { caret, covered } = await app.evaluate(() => ({ caret: window.bench.caretOnScreen(), covered: window.bench.covered() }));
    console.log(`  ${what}: after 10 s the caret is ${caret ? "" : "not "}on screen, the screen is ${covered ? "" : "not "}covered by content`);
  }
  await settle(300);
}

const typedInto = ({ before, after, typed }) => after.includes(typed) && after.replace(typed, "") === before;

async function measureJumps(app, shape, firstIndex) {
  const jumps = JUMPS.filter((jump) => wantedPlaces.has(jump));
  let index = firstIndex;
  for (const jump of jumps) {
    index++;
    if (jump === "ctrl-end") {
      await caretToMiddle(app, shape);
      await jumpAndType(app, jump, index, () => press(app, "ctrl+End"), "caret", async ({ typed }) => (await app.evaluate(() => window.bench.ends())).last.endsWith(typed));
    } else if (jump === "ctrl-home") {
      await jumpAndType(app, jump, index, () => press(app, "ctrl+Home"), "caret", async ({ typed }) => (await app.evaluate(() => window.bench.ends())).first.startsWith(typed));
    } else if (jump === "page-down" || jump === "page-up") {
      if (jump === "page-down") await caretToMiddle(app, shape);
      await jumpAndType(app, jump, index, () => press(app, jump === "page-down" ? "Next" : "Prior"), "scrolled", async (texts) => typedInto(texts));
    } else if (jump === "drag") {
      await caretToMiddle(app, shape);
      await dragScrollbar(app);
    } else if (jump === "click-far") {
      await clickFar(app, index);
    }
  }
}

/**
 * Drags the scroll bar's thumb from the middle of the document a quarter of the track up. The
 * mouse is the page's own (the debugging protocol's): through the X server, the window's right
 * edge, which resizes it, lies over the scroll bar.
 */
async function dragScrollbar(app) {
  const { mouse } = app.page;
  await app.evaluate(() => {
    const element = document.getElementById("editor-scroll");
    element.scrollTop = (element.scrollHeight - element.clientHeight) / 2;
  });
  await waitFor(() => app.evaluate(() => window.bench.covered()), { timeout: 10000 }).catch(() => {});
  await settle(300);
  let track = await app.evaluate(() => window.bench.track());
  const at = (x, y) => mouse.move(x, y);
  // the bar shows once the pointer comes near the edge
  await at(track.x - 40, track.middle);
  await at(track.x, track.middle);
  await settle(400);
  track = await app.evaluate(() => window.bench.track());
  await at(track.x, track.middle);
  const toY = track.middle - track.length / 4;
  const timing = app.evaluate((timeout) => window.bench.timeToTarget("shown", { since: "scroll", timeout }), 20000);
  await settle(50);
  await mouse.down();
  for (let step = 1; step <= 10; step++) await at(track.x, track.middle + ((toY - track.middle) * step) / 10);
  await mouse.up();
  await app.evaluate(() => (window.bench.released = true));
  const ms = await timing;
  const where = await app.evaluate(() => {
    const element = document.getElementById("editor-scroll");
    return element.scrollTop / (element.scrollHeight - element.clientHeight);
  });
  row("drag: screen painted after the last scroll", ms, "ms", goals.jump, `(at ${(where * 100).toFixed(0)} % of the document)`);
}

/** Clicks a text block on screen far from the caret, times it to the caret shown there, types there. */
async function clickFar(app, index) {
  // the screen settles first (blocks laid out after a scroll keep the one on screen in place)
  let last = null;
  await waitFor(
    async () => {
      const now = await app.evaluate(() => window.bench.covered() && window.bench.scrollTop());
      const still = now !== false && now === last;
      last = now;
      return still;
    },
    { interval: 300, timeout: 10000 },
  ).catch(() => {});
  const point = await app.evaluate(() => window.bench.farBlockPoint());
  if (!point) return console.log("  click-far: no block to click on screen");
  const windowId = await app.window();
  const origin = await geometryOf(app.display, windowId);
  await xdotool(app.display, "mousemove", Math.round(origin.x + point.x), Math.round(origin.y + point.y));
  await jumpAndType(
    app,
    "click-far",
    index,
    () => xdotool(app.display, "click", 1),
    "caret",
    async ({ after, typed }) => after.includes(typed) && after.replace(typed, "") === point.text,
    "mouse",
  );
}

/**
 * Ctrl+S to the file's modification time once it holds the text typed last, in ms. One more key
 * goes first, so that an autosave of the earlier keys cannot stand in for the save.
 */
async function measureSave(app, file) {
  await caretAtEnd(app);
  const probe = "zqsaved";
  for (const key of probe) await press(app, key);
  await waitFor(() => app.evaluate((probe) => window.bench.posAfter(probe) >= 0, probe), { what: "the probe typed", timeout: phaseTimeout });
  const before = Date.now();
  await press(app, "ctrl+s");
  await waitFor(() => readFileSync(file, "utf8").includes(probe), { timeout: phaseTimeout, interval: 20, what: "the save" });
  return statSync(file).mtimeMs - before;
}

/** Lines of `after` that `before` does not have, as many times as they are missing: what a save rewrote. */
function changedLines(before, after) {
  const count = new Map();
  for (const line of before.split("\n")) count.set(line, (count.get(line) ?? 0) + 1);
  let changed = 0;
  for (const line of after.split("\n")) {
    const left = count.get(line) ?? 0;
    if (left > 0) count.set(line, left - 1);
    else changed++;
  }
  return changed;
}

async function caretAtEnd(app) {
  const pos = await app.evaluate((mark) => window.bench.posAfter(mark), marker("end"));
  await app.evaluate((pos) => window.bench.caretAt(pos), pos);
  await settle(300);
}

/** Clicks the tab named `name` and waits for its first heading to be painted; ms in the page. */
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
async function measureTabSwitch(display, dir) {
  const user = freshUser();
  const file = (name, heading) => {
    const path = join(dir, name);
    writeFileSync(path, corpusText("blocks", pageModules, sizeBytes["1m"], heading));
    return path;
  };
  const first = file("first.md", "Start of the first document");
  const second = file("second.md", "Start of the second document");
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

/** Clicks the first element matching the selector whose text starts with `text`, with the page's own mouse. */
async function clickText(app, selector, text) {
  const box = await waitFor(
    () =>
      app.evaluate(
        (sel, label) => [...document.querySelectorAll(sel)].find((element) => element.textContent.startsWith(label))?.getBoundingClientRect().toJSON(),
        selector,
        text,
      ),
    { what: `${selector} ${text}` },
  );
  await app.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

/** Turns on the modes asked for by their entries of the view menu, as a person does. */
async function turnOnModes(app) {
  for (const mode of modes) {
    await clickText(app, ".menu-label", "视图");
    await clickText(app, ".menu-entry", modeEntries[mode]);
  }
  if (modes.includes("focus")) await waitFor(() => app.evaluate(() => document.querySelector(".tiptap.focus-mode") !== null), { what: "focus mode" });
}

/** Starts the program on a corpus, with its window focused for the X server's keys. */
async function openCorpus(display, dir, shape, size) {
  const heading = `Start of the ${size} ${shape} document`;
  const text = corpusText(shape, pageModules, sizeBytes[size], heading);
  const file = join(dir, `${shape}-${size}.md`);
  writeFileSync(file, text);
  const spawned = Date.now();
  const app = await phase("start", () => startApp({ display, args: [file] }));
  if (!app) return null;
  const opened = await phase("open", () => measureOpen(app, heading));
  // the rest of a long file is read after its first blocks: the places wait for all of it
  const ready = await phase("reading", async () => {
    await app.evaluate(installBench);
    await xdotool(display, "windowfocus", "--sync", await app.window());
    return waitFor(() => app.evaluate((mark) => window.bench.posAfter(mark) >= 0, marker("end")), { what: "the whole file", timeout: phaseTimeout });
  });
  if (!ready) {
    console.log(`\n${shape} ${size}: the page did not answer in time; left out`);
    await app.stop();
    return null;
  }
  // (found by polling: an upper bound)
  const readWhole = opened ? Date.now() - opened.painted : null;
  if (modes.length) await turnOnModes(app);
  return { app, file, text, opened, spawned, readWhole };
}

const display = await startDisplay();
const dir = tempDir("tolve-perf-");
console.log(
  `tolve: ${keyCount} keys per place; phases capped at ${phaseTimeout / 1000} s; goals: open ${goals.open("1m")} ms (1 MB) / ${goals.open("5m")} ms (5 MB), ` +
    `key p95 ${goals.keyP95} ms and <= ${goals.keyToSmall} x of 10 KB, jump ${goals.jump} ms, save ${goals.save} ms, PSS ${goals.memory} MiB` +
    (modes.length ? `; modes on in every document: ${modes.join(", ")}` : ""),
);

// The reference for keys: the middle of a 10 KB document of small blocks.
{
  console.log("\n10 KB blocks (reference for keystrokes)");
  const opened = await openCorpus(display, dir, "blocks", "10k");
  if (opened) {
    await typeAtMarker(opened.app, "middle", 0).then((p95) => (smallP95 = p95 ?? null));
    await opened.app.stop();
  }
}

for (const shape of shapeNames) {
  for (const size of sizes) {
    const corpus = await openCorpus(display, dir, shape, size);
    if (!corpus) continue;
    const { app, file, text, opened, spawned, readWhole } = corpus;
    console.log(`\n${shape} ${size} (${(statSync(file).size / 1024).toFixed(0)} KiB)`);
    if (opened) {
      // The page's own start is not the document's: the goal is held against the time after it.
      const bound = opened.upperBound ? " <=" : "";
      opened.afterPagePaint = Math.max(0, opened.open - (opened.firstPaint ?? 0));
      row(`open: doc painted after page paint${bound}`, opened.afterPagePaint, "ms", goals.open(size));
      row(`  page load to doc painted${bound}`, opened.open, "ms");
      row(`  process start to doc painted${bound}`, opened.painted - spawned, "ms");
      row("  doc painted to the whole file read <=", readWhole, "ms");
      const reference = markdownItReference(text);
      row("  reference: markdown-it render", reference, "ms");
    } else row("open: doc painted after page paint", null);

    const places = ["top", ...shapes[shape].places, "end"].filter((place) => wantedPlaces.has(place));
    let index = 0;
    for (const place of places) await phase(place, () => typeAtMarker(app, place, ++index));
    await phase("jumps", () => measureJumps(app, shape, index));

    row("save (Ctrl+S to file written)", await phase("save", () => measureSave(app, file)), "ms", goals.save);
    const changed = changedLines(text, readFileSync(file, "utf8"));
    row("  lines the save changed", changed, "lines", null, `keys went into ${places.length + 1} lines, and one per jump`);
    await settle(1000);
    const memory = treeMemory(app.pid);
    row(`memory PSS (${memory.processes} processes)`, memory.pss, "MiB", goals.memory);
    await app.stop();
  }
}

if (tabs && shapeNames.includes("blocks") && sizes.includes("1m")) {
  console.log("\ntwo 1 MB tabs");
  const result = await phase("tab switch", () => measureTabSwitch(display, dir));
  row("tab switch median (6 switches)", result && median(result.times), "ms", goals.tabSwitch);
  if (result) row("memory PSS with both tabs", result.memory.pss, "MiB", goals.memory);
}
await cleanUp();
