// A long file in the real program: its first blocks show at once and the rest follows, yet the
// first edit, the save and the counters meet the whole file.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor } from "./harness.mjs";

const SECTIONS = 5000;
let display, app, file, original;

before(async () => {
  display = await startDisplay();
  file = join(tempDir(), "manuscript.md");
  original = Array.from(
    { length: SECTIONS },
    (_, i) => `## Chapter ${i}\n\nThe text of chapter ${i}, with *emphasis* and \`code\`.\n\n- a point\n- another point`,
  ).join("\n\n");
  writeFileSync(file, `${original}\n`);
  assert.ok(original.length > 400 * 1024, "the file is long enough to be read in parts");
  app = await startApp({ display, args: [file] });
});
after(cleanUp);

test("the first edit comes at once and is saved with every line of the file", async () => {
  // as soon as the first paragraph shows, click into it and type
  const point = await waitFor(
    () =>
      app.evaluate(() => {
        const paragraph = document.querySelector(".tiptap > p");
        const box = paragraph?.getBoundingClientRect();
        return box && box.height > 0 && document.elementFromPoint(box.left + 5, box.top + box.height / 2) === paragraph
          ? { x: box.left + 5, y: box.top + box.height / 2 }
          : null;
      }),
    { what: "the first paragraph", timeout: 60000 },
  );
  await app.page.mouse.click(point.x, point.y);
  await app.page.keyboard.press("Home");
  await app.page.keyboard.type("Edited. ");
  await app.page.keyboard.down("Control");
  await app.page.keyboard.press("s");
  await app.page.keyboard.up("Control");
  await waitFor(() => readFileSync(file, "utf8").includes("Edited. "), { what: "the save", timeout: 60000 });
  const saved = readFileSync(file, "utf8");
  assert.equal(saved.trimEnd(), original.replace("The text of chapter 0,", "Edited. The text of chapter 0,"));
});

test("the word counter counts the whole file", async () => {
  // Each section has 15 words: 2 in the heading, 9 in the paragraph, 2 in each point. Words meet
  // across the blocks that follow each other (the last of one and the first of the next count
  // once), which happens 4 times a section but not after the last; the edit added one.
  const expected = 15 * SECTIONS - (4 * SECTIONS - 1) + 1;
  await waitFor(
    async () =>
      Number((await app.evaluate(() => document.querySelector('[data-testid="status-words"]')?.textContent ?? "")).replace(/\D/g, "")) === expected,
    { what: `the word count to read ${expected}`, timeout: 60000 },
  ).catch(async (error) => assert.fail(`${error.message}; it reads ${await app.evaluate(() => document.querySelector('[data-testid="status-words"]')?.textContent)}`));
});
