// A file that is one long list, in the real program: its first items show at once, read ahead of
// the list, and the rest follows; keys typed (through the X server) as soon as the first item
// shows land there, and the save changes that line alone.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, geometryOf, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";
import { pressCtrl } from "./shell_helpers.mjs";

const ITEMS = 15000;
// loose only at its end, and with spellings the writer would change: none may be rewritten
const original = `${Array.from({ length: ITEMS }, (_, i) => `* item ${i + 1} of the list${i % 50 === 7 ? "\n    * nested  under it" : ""}`).join("\n")}\n\n* the last item\n`;
let display, app, file;

before(async () => {
  display = await startDisplay();
  file = join(tempDir(), "list.md");
  writeFileSync(file, original);
  assert.ok(original.length > 300 * 1024, "the file is long enough to be read in parts");
  app = await startApp({ display, args: [file] });
});
after(cleanUp);

test("keys typed as soon as the first item shows land in it, and the save changes only its line", async () => {
  const point = await waitFor(
    () =>
      app.evaluate(() => {
        const item = document.querySelector(".tiptap li p");
        const box = item?.getBoundingClientRect();
        return box && box.height > 0 && document.elementFromPoint(box.left + 5, box.top + box.height / 2) === item
          ? { x: Math.round(box.left + 5), y: Math.round(box.top + box.height / 2) }
          : null;
      }),
    { what: "the first item", timeout: 60000 },
  );
  const window = await geometryOf(display, await app.window());
  await xdotool(display, "windowfocus", "--sync", await app.window());
  await xdotool(display, "mousemove", "--sync", String(window.x + point.x), String(window.y + point.y), "click", "1");
  await xdotool(display, "key", "Home");
  await xdotool(display, "type", "--delay", "30", "Edited ");
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap")?.textContent.includes("the last item")), { what: "the whole list", timeout: 60000 });
  assert.equal(await app.evaluate(() => document.querySelectorAll(".tiptap > ul > li").length), ITEMS + 1);
  await pressCtrl(app, "s");
  await waitFor(() => readFileSync(file, "utf8") !== original, { what: "the save", timeout: 60000 });
  assert.equal(readFileSync(file, "utf8"), original.replace("* item 1 of", "* Edited item 1 of"));
});
