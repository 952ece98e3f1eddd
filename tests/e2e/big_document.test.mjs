// A long document in the real program: only blocks near the screen are laid out, yet scrolling,
// the caret, typing, saving and the counters reach the whole document.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor } from "./harness.mjs";

const PARAGRAPHS = 2000;
let display, app, file;

before(async () => {
  display = await startDisplay();
  file = join(tempDir(), "long.md");
  writeFileSync(file, Array.from({ length: PARAGRAPHS }, (_, i) => `Paragraph number ${i}.`).join("\n\n"));
  app = await startApp({ display, args: [file] });
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap")?.childElementCount > 2000), { what: "the document", timeout: 60000 });
});
after(cleanUp);

/** Whether the paragraph reading `Paragraph number {n}.` is laid out and on the screen. */
const onScreen = (n) =>
  app.evaluate((text) => {
    const block = [...document.querySelectorAll(".tiptap > p")].find((p) => p.textContent === text);
    if (!block || block.getClientRects().length === 0) return false;
    const box = block.getBoundingClientRect();
    return box.bottom > 0 && box.top < innerHeight;
  }, `Paragraph number ${n}.`);

/** Numbers of the paragraphs laid out and on the screen. */
const numbersOnScreen = () =>
  app.evaluate(() =>
    [...document.querySelectorAll(".tiptap > p")]
      .filter((p) => p.getClientRects().length > 0 && p.getBoundingClientRect().bottom > 0 && p.getBoundingClientRect().top < innerHeight)
      .map((p) => Number(p.textContent.match(/\d+/)?.[0])),
  );

const laidOutCount = () => app.evaluate(() => [...document.querySelectorAll(".tiptap > p")].filter((p) => p.getClientRects().length > 0).length);

const scrollTo = (fraction) =>
  app.evaluate((at) => {
    const scroller = document.getElementById("editor-scroll");
    scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * at;
  }, fraction);

test("far blocks are left out of layout; scrolling brings them in", async () => {
  assert.ok(await onScreen(0));
  assert.ok((await laidOutCount()) < PARAGRAPHS / 2, "most paragraphs are not laid out");
  const height = await app.evaluate(() => document.getElementById("editor-scroll").scrollHeight);
  assert.ok(height > PARAGRAPHS * 20, `the scroll height stands for every paragraph (${height} px)`);

  // Blocks laid out on the way take their measured heights, which moves the end: scroll on to it,
  // as a person holding the key would.
  await waitFor(
    async () => {
      await scrollTo(1);
      return onScreen(PARAGRAPHS - 1);
    },
    { what: "the last paragraph on screen", interval: 200 },
  );
  await scrollTo(0.5);
  let seen = [];
  await waitFor(
    async () => {
      seen = await numbersOnScreen();
      return seen.length > 0 && seen.every((n) => n > PARAGRAPHS * 0.25 && n < PARAGRAPHS * 0.75);
    },
    { what: "paragraphs from the middle on screen", timeout: 30000 },
  ).catch((error) => assert.fail(`${error.message}; on screen: ${seen.join(", ")}`));
});

test("the caret reaches the ends, typing there is saved with the whole document", async () => {
  // a click on a paragraph in view (not under the title bar)
  const point = await waitFor(
    () =>
      app.evaluate(() => {
        const paragraph = [...document.querySelectorAll(".tiptap > p")].find((p) => {
          const box = p.getBoundingClientRect();
          return box.height > 0 && document.elementFromPoint(box.left + 5, box.top + box.height / 2) === p;
        });
        const box = paragraph?.getBoundingClientRect();
        return box && { x: box.left + 5, y: box.top + box.height / 2 };
      }),
    { what: "a paragraph in view" },
  );
  await app.page.mouse.click(point.x, point.y);
  await app.page.keyboard.down("Control");
  await app.page.keyboard.press("End");
  await app.page.keyboard.up("Control");
  await waitFor(() => onScreen(PARAGRAPHS - 1), { what: "the last paragraph on screen after Ctrl+End" });
  await app.page.keyboard.type(" The end.");
  await app.page.keyboard.down("Control");
  await app.page.keyboard.press("Home");
  await app.page.keyboard.up("Control");
  await waitFor(() => onScreen(0), { what: "the first paragraph on screen after Ctrl+Home" });
  await app.page.keyboard.type("Start. ");
  await app.page.keyboard.down("Control");
  await app.page.keyboard.press("s");
  await app.page.keyboard.up("Control");
  await waitFor(() => readFileSync(file, "utf8").includes("The end."), { what: "the save" });
  const paragraphs = readFileSync(file, "utf8").split("\n\n");
  assert.equal(paragraphs.length, PARAGRAPHS);
  assert.equal(paragraphs[0], "Start. Paragraph number 0.");
  assert.equal(paragraphs.at(-1), `Paragraph number ${PARAGRAPHS - 1}. The end.`);
});

test("the line counter settles on every rendered line, laid out or not", async () => {
  // each paragraph is one short line
  await waitFor(
    async () =>
      (await app.evaluate(() => document.querySelector('[data-testid="status-lines"]').textContent.replace(/\D/g, ""))) ===
      String(PARAGRAPHS),
    { what: `the line count to read ${PARAGRAPHS}`, timeout: 60000 },
  );
});
