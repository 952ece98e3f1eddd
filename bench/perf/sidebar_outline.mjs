// The folder sidebar and the outline panel at scale, in the real program: a folder of about
// 50,000 entries (shaped as the listing benchmark's) listed and drawn, and its tree scrolled; a
// 5 MB document of 5,000 headings with the outline open: the outline's upkeep per keystroke (in
// a paragraph and in a heading), a jump to a far heading, scrolling the document, keystroke
// latency beside the outline folded, and scrolling once typed. Prints figures with their ratios
// to the goals; never asserts.
// Usage (from the repository root, after a build and `npm ci` in tests/e2e):
//   node bench/perf/sidebar_outline.mjs [--keys 30] [--runs 3] [--timeout 120] [--parts tree,outline]
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, xdotool } from "../../tests/e2e/harness.mjs";
import { median, option, percentile, phase as runPhase, row, settle } from "./figures.mjs";
import { corpusText, marker } from "./shapes.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pageModules = join(repoRoot, "page/node_modules");
const keyCount = Number(option("keys", 30));
const runs = Number(option("runs", 3));
const phaseTimeout = Number(option("timeout", 120)) * 1000;
const parts = option("parts", "tree,outline").split(",");
const phase = (what, work) => runPhase(what, work, phaseTimeout);

const goals = { treeOpen: 1000, frame: 16.7, keyP95: 16, upkeep: 0.5, jump: 1000 };
/** Typing with the outline open against typing with it folded, within the machines' noise. */
const keyToFolded = 1.25;

/** 100 folders x 10 subfolders x (30 .md + 10 .TXT + 5 .png), 3,000 READMEs in node_modules, 1,000 files in .git. */
function bigFolder() {
  const root = join(tempDir("tolve-bench-tree-"), "笔记");
  let entries = 0;
  for (let top = 0; top < 100; top++) {
    for (let sub = 0; sub < 10; sub++) {
      const folder = join(root, `Folder ${top}`, `sub${sub}`);
      mkdirSync(folder, { recursive: true });
      for (let i = 0; i < 30; i++) writeFileSync(join(folder, `Note ${i}.md`), "\n");
      for (let i = 0; i < 10; i++) writeFileSync(join(folder, `todo${i}.TXT`), "\n");
      for (let i = 0; i < 5; i++) writeFileSync(join(folder, `image${i}.png`), "\n");
      entries += 46 + (sub === 0 ? 1 : 0);
    }
  }
  for (let i = 0; i < 3000; i++) {
    const folder = join(root, "node_modules", `pkg${Math.floor(i / 30)}`);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `README${i}.md`), "\n");
  }
  for (let i = 0; i < 1000; i++) {
    const folder = join(root, ".git", "objects", String(Math.floor(i / 100)));
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `object${i}`), "\n");
  }
  return { root, entries: entries + 4000 };
}

/** About 5 MB of real prose in 5,000 sections, each a heading (levels 1 to 5 in turn) and paragraphs. */
function headingCorpus() {
  const prose = corpusText("blocks", pageModules, 6_000_000, "prose")
    .split(/\n{2,}/)
    .map((block) => block.replace(/\s+/g, " ").trim())
    .filter((block) => /^[A-Za-z][^#|<>`*_\[\]$\\]{60,600}$/.test(block));
  const sections = [];
  let used = 0;
  for (let index = 0; index < 5000; index++) {
    const paragraphs = [];
    let bytes = 0;
    while (bytes < 950) {
      const paragraph = prose[used++ % prose.length];
      paragraphs.push(paragraph);
      bytes += paragraph.length;
    }
    if (index === 2500) paragraphs.push(`Middle of the document ${marker("middle")}`);
    if (index === 4999) paragraphs.push(`End of the document ${marker("end")}`);
    sections.push(`${"#".repeat(1 + (index % 5))} Section ${index + 1} ${paragraphs[0].split(" ").slice(0, 4).join(" ")}\n\n${paragraphs.join("\n\n")}`);
  }
  return sections.join("\n\n") + "\n";
}

/** window.bench: key latencies (keydown to the next frame), frames while scrolling, rows drawn. */
function installBench() {
  const editor = () => document.querySelector(".tiptap").editor;
  const bench = {
    latencies: [],
    rowsDrawn: () => document.querySelectorAll(".sidebar-slot").length,
    firstRow: () => document.querySelector(".sidebar-slot")?.textContent ?? null,
    /** Ms from now to the frame after the sidebar's first row reads `name`. */
    treeShown(name, start) {
      return new Promise((done) => {
        const check = () => {
          if (bench.firstRow() === name && bench.rowsDrawn() > 1) return requestAnimationFrame(() => done(performance.now() - start));
          requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      });
    },
    /** Frame intervals while `element` scrolls by `step` px each frame, `frames` times. */
    scrollFrames(selector, step, frames) {
      const element = document.querySelector(selector);
      return new Promise((done) => {
        const times = [];
        const tick = (now) => {
          times.push(now);
          if (times.length > frames) return done(times.slice(1).map((time, i) => time - times[i]));
          element.scrollTop += step;
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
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
    /**
     * Ms per keystroke with the caret at `pos`: the editor's state update without the outline, and
     * the outline's own upkeep of the same change. The engine's clock counts in steps of 0.1 ms,
     * so keys are timed in runs of 10, and the median run (one without a garbage collection in
     * it) gives the figure.
     */
    upkeep(pos, count) {
      editor().commands.setTextSelection(pos);
      const withOutline = editor().state;
      const outline = withOutline.plugins.find((plugin) => plugin.key.startsWith("outline$"));
      let state = withOutline.reconfigure({ plugins: withOutline.plugins.filter((plugin) => plugin !== outline) });
      const run = 10;
      const perKey = (runs) => runs.sort((a, b) => a - b)[Math.floor(runs.length / 2)] / run;
      const changes = [];
      const plain = [];
      for (let i = 0; i < count; i += run) {
        const begun = performance.now();
        for (let j = 0; j < run; j++) {
          const tr = state.tr.insertText("x"); // at the caret, as typing does
          const next = state.apply(tr);
          changes.push([tr, state, next]);
          state = next;
        }
        plain.push(performance.now() - begun);
      }
      let value = outline.getState(withOutline);
      const kept = [];
      for (let i = 0; i < changes.length; i += run) {
        const begun = performance.now();
        for (const [tr, before, after] of changes.slice(i, i + run)) value = outline.spec.state.apply(tr, value, before, after);
        kept.push(performance.now() - begun);
      }
      return { plain: perKey(plain), outline: perKey(kept), entries: value.items.length };
    },
    /** Ms from a click on the entry at `index` to the frame after its heading lies 60 px below the top of the editor area. */
    jump(index) {
      const list = document.querySelector(".outline-list");
      list.scrollTop = 6 + index * 26 - 100;
      const asked = performance.now();
      return new Promise((done) => {
        const find = () => {
          const entry = [...document.querySelectorAll(".outline-entry")].find((element) => parseFloat(element.style.top) === 6 + index * 26);
          if (!entry && performance.now() - asked > 5000) return done(null);
          if (!entry) return requestAnimationFrame(find);
          const target = `${entry.title.split(" ").slice(0, 2).join(" ")} `;
          const begun = performance.now();
          entry.click();
          const check = () => {
            const heading = [...document.querySelectorAll(".tiptap h1, .tiptap h2, .tiptap h3, .tiptap h4, .tiptap h5")].find(
              (element) => element.textContent.trim().startsWith(target) && element.getClientRects().length > 0,
            );
            const offset = heading && heading.getBoundingClientRect().top - document.getElementById("editor-scroll").getBoundingClientRect().top;
            // the element's top: its text starts a line's leading below it
            if (heading && Math.abs(offset - 60) <= 4) return requestAnimationFrame(() => done(performance.now() - begun));
            if (performance.now() - begun > 10000) return done(null);
            requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        };
        requestAnimationFrame(find);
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

/** Key latencies of `count` keys, after a few unmeasured ones that lay out the caret's place anew. */
async function typeKeys(app, count, warmUp = 3) {
  await app.evaluate(() => (window.bench.latencies = []));
  for (let index = 0; index < warmUp + count; index++) {
    await xdotool(app.display, "key", "--clearmodifiers", String.fromCharCode(97 + (index % 26)));
    await app.page.waitForFunction((n) => window.bench.latencies.length >= n, { timeout: 20000 }, index + 1);
  }
  return app.evaluate((warmUp) => window.bench.latencies.slice(warmUp), warmUp);
}

function frameRows(label, frames) {
  if (!frames) return row(`${label}: frame`, null, "ms");
  row(`${label}: frame median`, median(frames), "ms", goals.frame, `${(1000 / median(frames)).toFixed(0)} frames/s`);
  row(`${label}: frame p95`, percentile(frames, 95), "ms", goals.frame);
}

const display = await startDisplay();

if (parts.includes("tree")) {
  const { root, entries } = bigFolder();
  const empty = tempDir("tolve-bench-empty-");
  console.log(`tolve sidebar: a folder of ${entries} entries; goals: listed and drawn in ${goals.treeOpen} ms, scrolled at 60 frames/s`);
  const app = await startApp({ display });
  await app.evaluate(installBench);
  const reference = [];
  const opened = [];
  for (let run = 0; run < runs; run++) {
    reference.push(
      await app.evaluate(async (root) => {
        const begun = performance.now();
        await window.tolve.invoke("list_dir_files", { path: root });
        return performance.now() - begun;
      }, root),
    );
    for (const folder of [empty, root]) {
      const time = await phase("open the folder", () =>
        app.evaluate(async (folder) => {
          window.tolve.dialogs.open = async () => [folder];
          const name = folder.split("/").pop();
          const begun = performance.now();
          window.dispatchEvent(new KeyboardEvent("keydown", { key: "O", ctrlKey: true, shiftKey: true }));
          return window.bench.treeShown(name, begun);
        }, folder),
      );
      if (folder === root && time !== null) opened.push(time);
    }
  }
  row("list_dir_files alone (reference)", median(reference), "ms");
  row("Ctrl+Shift+O to the tree drawn", opened.length ? median(opened) : null, "ms", goals.treeOpen, opened.length ? `ratio to the listing ${(median(opened) / median(reference)).toFixed(2)}` : "");
  row("rows in the page", await app.evaluate(() => window.bench.rowsDrawn()), "", undefined, `of ${entries - 4000 + 1} in the tree`);
  await settle(300);
  frameRows("tree scrolled 40 px a frame", await phase("scroll the tree", () => app.evaluate(() => window.bench.scrollFrames(".sidebar-list", 40, 300))));
  await app.stop();
}

if (parts.includes("outline")) {
  const text = headingCorpus();
  const file = join(tempDir("tolve-bench-outline-"), "headings.md");
  writeFileSync(file, text);
  console.log(`tolve outline: ${(text.length / 1e6).toFixed(1)} MB, 5,000 headings; goals: upkeep ${goals.upkeep} ms a key, key p95 ${goals.keyP95} ms and <= ${keyToFolded} x of the outline folded, jump ${goals.jump} ms`);
  const app = await startApp({ display, args: [file] });
  await app.evaluate(installBench);
  await xdotool(display, "windowfocus", "--sync", await app.window());
  await waitFor(() => app.evaluate(() => document.querySelectorAll(".outline-entry").length > 0), { what: "the outline", timeout: phaseTimeout });
  await waitFor(() => app.evaluate((mark) => window.bench.posAfter(mark) >= 0, marker("end")), { what: "the whole document", timeout: phaseTimeout });
  const middle = await app.evaluate((mark) => window.bench.posAfter(mark), marker("middle"));

  const headingPos = await app.evaluate(() => window.bench.posAfter("Section 2502 "));
  for (const [where, pos] of [["a paragraph", middle], ["a heading", headingPos]]) {
    const upkeep = await phase("upkeep", () => app.evaluate((pos) => window.bench.upkeep(pos, 200), pos));
    if (!upkeep) continue;
    row(`state update per key in ${where}, without the outline`, upkeep.plain, "ms", undefined, "(reference)");
    row(`the outline's upkeep per key in ${where}`, upkeep.outline, "ms", goals.upkeep, `${upkeep.entries} entries; ${(upkeep.outline / upkeep.plain).toFixed(3)} x the update`);
  }

  // The jump and scrolling come first, on the document as it was read: after typing, the editor's
  // own redrawing while it scrolls (not the outline's) is measured on its own below.
  const jumps = [];
  for (const index of [4500, 200, 3000]) {
    const time = await phase("jump", () => app.evaluate((index) => window.bench.jump(index), index));
    if (time !== null) jumps.push(time);
    await settle(900);
  }
  row("click on a far entry to its heading at 60 px", jumps.length ? median(jumps) : null, "ms", goals.jump, `(${jumps.length} jumps, smooth scroll included)`);
  frameRows("document scrolled 100 px a frame, outline open", await phase("scroll", () => app.evaluate(() => window.bench.scrollFrames("#editor-scroll", 100, 200))));
  await app.evaluate(() => document.querySelector('button[title="收起目录"]').click());
  await settle(300);
  frameRows("the same, outline folded (reference)", await phase("scroll folded", () => app.evaluate(() => window.bench.scrollFrames("#editor-scroll", 100, 200))));
  await app.evaluate(() => document.querySelector('button[title="展开目录"]').click());

  // Open and folded take turns, so that neither alone meets the layout left by the phases before.
  const typed = { open: [], folded: [] };
  for (let round = 0; round < 3; round++) {
    for (const state of ["open", "folded"]) {
      const shown = await app.evaluate(() => document.querySelector('button[title="收起目录"]') !== null);
      if (shown !== (state === "open")) await app.evaluate((title) => document.querySelector(`button[title="${title}"]`).click(), shown ? "收起目录" : "展开目录");
      await app.evaluate((pos) => window.bench.caretAt(pos), middle);
      await settle(500);
      const keys = await phase(`keys, outline ${state}`, () => typeKeys(app, Math.ceil(keyCount / 3)));
      if (keys) typed[state].push(...keys);
    }
  }
  const open = typed.open.length ? typed.open : null;
  const folded = typed.folded.length ? typed.folded : null;
  if (folded) row("key p95, outline folded (reference)", percentile(folded, 95), "ms", goals.keyP95, `median ${median(folded).toFixed(1)} ms`);
  if (open) {
    const ratio = folded ? `vs folded ${(percentile(open, 95) / percentile(folded, 95)).toFixed(2)} x (goal <= ${keyToFolded})` : "";
    row("key p95, outline open", percentile(open, 95), "ms", goals.keyP95, `median ${median(open).toFixed(1)} ms; ${ratio}`);
  }
  await app.evaluate(() => document.querySelector('button[title="展开目录"]').click());
  await settle(300);
  frameRows("after typing: scrolled 100 px a frame, 20 frames", await phase("scroll after typing", () => app.evaluate(() => window.bench.scrollFrames("#editor-scroll", 100, 20))));
  await app.stop();
}

await cleanUp();
