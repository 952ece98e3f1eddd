// The outline panel on the real program with a long document: a click on an entry jumps to its
// heading far down (laid out, 60 px below the top of the editor area) and marks it; scrolling
// marks the heading being read; the fold survives a restart.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, focusWindow, freshUser, pressKeys, startApp, startDisplay, tempDir, waitFor } from "./harness.mjs";

const SECTIONS = 400;
const body = Array.from({ length: SECTIONS }, (_, i) => `## Section ${i + 1}\n\nText of section ${i + 1}.\n\nMore text ${i + 1}.`).join("\n\n");
let display, app, user, file;

before(async () => {
  display = await startDisplay();
  user = freshUser();
  file = join(tempDir(), "long.md");
  writeFileSync(file, `${"An introduction before any heading.\n\n".repeat(4)}${body}\n\n###### hidden six\n`);
  app = await startApp({ display, user, args: [file] });
  await waitFor(() => app.evaluate(() => document.querySelectorAll(".outline-entry").length > 0), { what: "the outline", timeout: 60000 });
});
after(cleanUp);

const marked = () => app.evaluate(() => document.querySelector(".outline-entry.active")?.textContent ?? null);

/** Scrolls the outline's list until the entry is drawn, and returns its element. */
async function entry(text) {
  return waitFor(
    () =>
      app.page.evaluateHandle((text) => {
        const found = [...document.querySelectorAll(".outline-entry")].find((element) => element.textContent === text);
        if (found) return found;
        const list = document.querySelector(".outline-list");
        list.scrollTop += list.clientHeight;
        return null;
      }, text).then(async (handle) => ((await handle.evaluate((element) => element !== null)) ? handle : null)),
    { what: `the entry ${text}` },
  );
}

/** Where the text of the heading reading `text` starts, against the top of the editor area; null while not laid out. */
const headingOffset = (text) =>
  app.evaluate((text) => {
    const heading = [...document.querySelectorAll(".tiptap h2")].find((element) => element.textContent === text);
    if (!heading || heading.getClientRects().length === 0) return null;
    // the heading's own text: the caret's heading also holds the label of its source
    const first = document.createTreeWalker(heading, NodeFilter.SHOW_TEXT).nextNode();
    if (!first) return null;
    const range = document.createRange();
    range.setStart(first, 0);
    range.setEnd(first, 1);
    return range.getBoundingClientRect().top - document.getElementById("editor-scroll").getBoundingClientRect().top;
  }, text);

test("the outline lists the headings of levels 1 to 5, drawing only the rows in view", async () => {
  assert.equal(await app.evaluate(() => document.querySelectorAll(".outline-header")[0].textContent), "目录");
  assert.equal(await app.evaluate(() => document.querySelector(".outline-entry").textContent), "Section 1");
  assert.ok((await app.evaluate(() => document.querySelectorAll(".outline-entry").length)) < 100);
  assert.equal(await app.evaluate(() => document.querySelector(".outline-list > div").style.height), `${SECTIONS * 26 + 12}px`);
});

test("a click on a far entry puts its heading 60 px below the top, marks it and keeps the keyboard where it was", async () => {
  const focusedBefore = await app.evaluate(() => document.activeElement?.className ?? "");
  await (await entry("Section 350")).click();
  // The mark stays on the clicked entry while the editor area glides past other headings.
  const samples = app.evaluate(
    () =>
      new Promise((done) => {
        const seen = [];
        const until = performance.now() + 700;
        const sample = () => {
          seen.push(document.querySelector(".outline-entry.active")?.textContent ?? null);
          if (performance.now() < until) requestAnimationFrame(sample);
          else done(seen);
        };
        requestAnimationFrame(sample);
      }),
  );
  await waitFor(async () => {
    const offset = await headingOffset("Section 350");
    return offset !== null && Math.abs(offset - 60) <= 2;
  }, { what: "Section 350 at 60 px", timeout: 10000 }).catch(async (error) => {
    error.message += `; it is at ${await headingOffset("Section 350")}`;
    throw error;
  });
  assert.equal(await marked(), "Section 350");
  assert.deepEqual([...new Set(await samples)], ["Section 350"]);
  // The caret went to the heading's text start.
  const caret = await app.evaluate(() => {
    const { selection } = document.querySelector(".tiptap").editor.state;
    return { block: selection.$head.parent.textContent, offset: selection.$head.parentOffset };
  });
  assert.deepEqual(caret, { block: "Section 350", offset: 0 });
  assert.equal(await app.evaluate(() => document.activeElement?.className ?? ""), focusedBefore);
});

/** Scrolls the editor area until the text of the heading reading `text` starts `offset` px below its top. */
async function bringTo(text, offset) {
  await waitFor(
    async () => {
      const now = await headingOffset(text);
      if (now !== null && Math.abs(now - offset) < 2) return true;
      await app.evaluate((shift) => (document.getElementById("editor-scroll").scrollTop += shift), now === null ? 300 : now - offset);
      return false;
    },
    { what: `${text} at ${offset} px` },
  );
}

test("scrolling marks the last heading above the reading line", async () => {
  await new Promise((done) => setTimeout(done, 900)); // the click's quiet time runs out
  // Section 352's heading 200 px below the top: the reading line at 120 px is above it, Section 351 is read.
  await bringTo("Section 352", 200);
  await waitFor(async () => (await marked()) === "Section 351", { what: "Section 351 marked" }).catch(async (error) => {
    error.message += `; marked is ${await marked()}`;
    throw error;
  });
  await app.evaluate(() => (document.getElementById("editor-scroll").scrollTop = 0));
  await waitFor(async () => (await marked()) === null, { what: "nothing marked above the first heading" });
});

test("typing in a heading renames its entry, and undo names it back", async () => {
  const entryNamed = (text) => app.evaluate((text) => [...document.querySelectorAll(".outline-entry")].some((element) => element.textContent === text), text);
  await (await entry("Section 352")).click();
  await waitFor(async () => Math.abs(((await headingOffset("Section 352")) ?? 0) - 60) <= 2, { what: "Section 352 at 60 px" });
  await app.evaluate(() => {
    const editor = document.querySelector(".tiptap").editor;
    editor.chain().focus().setTextSelection(editor.state.selection.head + "Section 352".length).run();
  });
  await focusWindow(app);
  await pressKeys(display, "x", "y");
  await waitFor(() => entryNamed("Section 352xy"), { what: "the renamed entry" });
  assert.equal(await entryNamed("Section 352"), false);
  await pressKeys(display, "ctrl+z");
  await waitFor(() => entryNamed("Section 352"), { what: "the old name back" });
  assert.equal(await entryNamed("Section 352xy"), false);
});

test("opened again after scrolling while folded, the panel marks the heading being read", async () => {
  await (await app.page.$('button[title="收起目录"]')).click();
  await waitFor(() => app.evaluate(() => document.querySelector('button[title="展开目录"]') !== null), { what: "the strip" });
  await bringTo("Section 356", 200);
  await (await app.page.$('button[title="展开目录"]')).click();
  await waitFor(async () => (await marked()) === "Section 355", { what: "Section 355 marked" }).catch(async (error) => {
    error.message += `; marked is ${await marked()}`;
    throw error;
  });
});

test("the folded panel stays folded after a restart", async () => {
  await (await app.page.$('button[title="收起目录"]')).click();
  await waitFor(() => app.evaluate(() => document.querySelector('button[title="展开目录"]') !== null), { what: "the strip" });
  // Closed as its close button does: the page's storage is written as the program ends.
  await app.evaluate(() => void window.tolve.appWindow.close()).catch(() => {});
  await app.exited;
  app = await startApp({ display, user, args: [file] });
  await waitFor(() => app.evaluate(() => document.querySelector('[data-testid="outline"]') !== null), { what: "the outline", timeout: 60000 });
  assert.equal(await app.evaluate(() => document.querySelector('button[title="展开目录"]') !== null), true);
  assert.equal(await app.evaluate(() => document.querySelector(".outline-entry")), null);
});
