// One long list and one long table in the real program: only the children near the screen are
// laid out, scrolling shows the ones scrolled to, and keys typed (through the X server) into a
// child far down, after a click or a jump, land there and are saved on that line alone.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, geometryOf, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";
import { pressCtrl } from "./shell_helpers.mjs";

const ITEMS = 2000;
const ROWS = 1500;
const list = Array.from({ length: ITEMS }, (_, i) => `${i + 1}. numbered item ${i + 1}`).join("\n");
const table = ["| name | value |", "| :--- | ---: |", ...Array.from({ length: ROWS }, (_, i) => `| row ${i + 1} | value ${i + 1} |`)].join("\n");
const original = `# Long containers\n\n${list}\n\nBetween the two.\n\n${table}\n\nThe end.\n`;
let display, app, file;

before(async () => {
  display = await startDisplay();
  file = join(tempDir(), "long.md");
  writeFileSync(file, original);
  app = await startApp({ display, args: [file] });
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap")?.textContent.includes("The end.")), { what: "the document", timeout: 60000 });
  await xdotool(display, "windowfocus", "--sync", await app.window());
});
after(cleanUp);

const laidOut = (selector) => app.evaluate((selector) => [...document.querySelectorAll(selector)].filter((element) => element.getClientRects().length > 0).length, selector);

/** Scrolls until the child whose text starts with `text` is laid out in the middle of the screen; its end point. */
async function scrollTo(selector, text) {
  return waitFor(
    () =>
      app.evaluate((selector, text) => {
        const scroller = document.getElementById("editor-scroll");
        const children = [...document.querySelectorAll(selector)];
        const index = children.findIndex((element) => element.textContent.trim().startsWith(text));
        if (index < 0) throw new Error(`no child reads ${text}`);
        const box = children[index].getBoundingClientRect();
        const screen = scroller.getBoundingClientRect();
        if (box.height > 0 && box.top > screen.top + 100 && box.bottom < screen.bottom - 100) {
          const cell = children[index].querySelector("p") ?? children[index];
          const end = cell.getBoundingClientRect();
          return { x: Math.round(end.left + 5), y: Math.round(end.top + end.height / 2) };
        }
        // not on screen: toward it, two screens at most at a time, as the window of laid-out children follows
        let target = box.top;
        if (box.height === 0) {
          const shown = children.map((element, i) => [i, element.getBoundingClientRect()]).filter(([, b]) => b.height > 0);
          const [i, b] = shown.reduce((best, entry) => (Math.abs(entry[0] - index) < Math.abs(best[0] - index) ? entry : best));
          target = b.top + (index - i) * b.height;
        }
        const step = target - (screen.top + screen.height / 2);
        scroller.scrollTop += Math.max(-2 * screen.height, Math.min(2 * screen.height, step));
        return null;
      }, selector, text),
    { what: `${text} on screen`, timeout: 20000 },
  );
}

/** Clicks a page point with the X server's pointer, types `text` at the end of the line clicked. */
async function typeAt(point, text) {
  const window = await geometryOf(display, await app.window());
  await xdotool(display, "mousemove", "--sync", String(window.x + point.x), String(window.y + point.y), "click", "1");
  await xdotool(display, "key", "End");
  await xdotool(display, "type", "--delay", "40", text);
}

async function saved(before) {
  await pressCtrl(app, "s");
  await waitFor(() => readFileSync(file, "utf8") !== before, { what: "the save" });
  return readFileSync(file, "utf8");
}

test("only the items and rows near the screen are laid out, and scrolling shows the ones scrolled to", async () => {
  assert.equal(await app.evaluate(() => document.querySelectorAll(".tiptap ol > li").length), ITEMS);
  assert.ok((await laidOut(".tiptap ol > li")) < 400, "items laid out at the start");
  assert.ok((await laidOut(".tiptap tbody > tr")) < 400, "rows laid out at the start");
  await scrollTo(".tiptap ol > li", "numbered item 1500");
  assert.ok((await laidOut(".tiptap ol > li")) < 400, "items laid out in the middle");
});

test("a word typed into an item far down after a click is saved on its line alone", async () => {
  const before = readFileSync(file, "utf8");
  await typeAt(await scrollTo(".tiptap ol > li", "numbered item 1700"), " typed");
  const after = await saved(before);
  assert.equal(after, before.replace("1700. numbered item 1700\n", "1700. numbered item 1700 typed\n"));
});

test("a word typed into a row far down is saved on its row alone", async () => {
  const before = readFileSync(file, "utf8");
  await typeAt(await scrollTo(".tiptap tbody > tr", "row 1200"), " cell");
  const after = await saved(before);
  assert.equal(after, before.replace("| row 1200 | value 1200 |", "| row 1200 cell | value 1200 |"));
});

test("after Ctrl+End and Ctrl+Home the keys land at the document's end and start", async () => {
  const before = readFileSync(file, "utf8");
  await pressCtrl(app, "End");
  await xdotool(display, "type", "--delay", "40", " Last.");
  await pressCtrl(app, "Home");
  await xdotool(display, "type", "--delay", "40", "First ");
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap h1")?.textContent.startsWith("First ")), { what: "the typing at the start" });
  const after = await saved(before);
  assert.equal(after, before.replace("# Long", "# First Long").replace("The end.\n", "The end. Last.\n"));
});
