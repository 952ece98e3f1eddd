// A megabyte of Markdown nested deeper than a Markdown reader takes by default: opened, typed into
// with real keys and saved, the file loses nothing.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";

const DEPTH = 150;
let display, app, file, original;

before(async () => {
  display = await startDisplay();
  file = join(tempDir(), "nested.md");
  const nested = Array.from({ length: DEPTH }, (_, depth) => `${"  ".repeat(depth)}- level ${depth}`).join("\n");
  const quoted = Array.from({ length: DEPTH }, (_, depth) => `${"> ".repeat(depth + 1)}quote ${depth}`).join("\n");
  const prose = Array.from({ length: 9000 }, (_, i) => `Paragraph ${i} of plain prose, long enough to fill a line or two of the page.`).join("\n\n");
  original = `Top line\n\n${nested}\n\n${quoted}\n\n${prose}\n`;
  assert.ok(original.length > 700 * 1024);
  writeFileSync(file, original);
  app = await startApp({ display, args: [file] });
});
after(cleanUp);

test("a word typed at the top of a deeply nested megabyte is saved with every other line", async () => {
  const point = await waitFor(
    () =>
      app.evaluate(() => {
        const paragraph = document.querySelector(".tiptap > p");
        const box = paragraph?.getBoundingClientRect();
        return box && box.height > 0 && paragraph.textContent === "Top line" ? { x: Math.round(box.left + 3), y: Math.round(box.top + box.height / 2) } : null;
      }),
    { what: "the first paragraph", timeout: 60000 },
  );
  const window = await app.window();
  await xdotool(display, "mousemove", "--window", window, point.x, point.y);
  await xdotool(display, "click", 1);
  await xdotool(display, "key", "Home");
  await xdotool(display, "type", "--delay", 30, "New ");
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap > p")?.textContent === "New Top line"), { what: "the typed word" });
  await xdotool(display, "key", "ctrl+s");
  await waitFor(() => readFileSync(file, "utf8").startsWith("New Top line"), { what: "the save", timeout: 60000 });
  assert.equal(readFileSync(file, "utf8"), `New ${original}`);
  const levels = await app.evaluate(() => {
    let depth = 0;
    for (let list = document.querySelector(".tiptap > ul"); list; list = list.querySelector(":scope > li > ul")) depth++;
    return depth;
  });
  assert.equal(levels, DEPTH, "every level of the list is shown");
});
