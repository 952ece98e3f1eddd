// Task items in the real engine: the check box drawn in front of an item takes a click of the X
// server's pointer, and the save writes the item's new state back in its Markdown form.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";

let display, app, file;

before(async () => {
  display = await startDisplay();
  file = join(tempDir(), "tasks.md");
  writeFileSync(file, "# Tasks\n\n- [ ] write the tests\n- [x] read the notes\n- a plain item\n");
  app = await startApp({ display, args: [file] });
  await waitFor(() => app.evaluate(() => document.querySelectorAll(".tiptap li").length === 3), { what: "the list" });
});
after(cleanUp);

/** Where the check box of the item holding `text` is drawn, in window coordinates, or null. */
const checkBoxOf = (text) =>
  app.evaluate((text) => {
    const item = [...document.querySelectorAll(".tiptap li")].find((li) => li.textContent.includes(text));
    const box = getComputedStyle(item, "::before");
    if (box.content === "none" || box.width === "auto") return null;
    const itemBox = item.getBoundingClientRect();
    return { x: Math.round(itemBox.left + parseFloat(box.left) + parseFloat(box.width) / 2), y: Math.round(itemBox.top + parseFloat(box.top) + parseFloat(box.height) / 2) };
  }, text);

test("a click on an item's check box checks it, and the save writes it checked", async () => {
  const point = await waitFor(() => checkBoxOf("write the tests"), { what: "the check box" });
  assert.equal(await checkBoxOf("a plain item"), null, "a plain item has no check box");
  const window = await app.window();
  await xdotool(display, "mousemove", "--window", window, point.x, point.y);
  await xdotool(display, "click", 1);
  await waitFor(
    () => app.evaluate(() => document.querySelector(".tiptap li").getAttribute("data-checked") === "true"),
    { what: "the item checked" },
  );
  await xdotool(display, "key", "ctrl+s");
  await waitFor(() => readFileSync(file, "utf8").includes("- [x] write the tests"), { what: "the save", timeout: 30000 });
  assert.equal(readFileSync(file, "utf8"), "# Tasks\n\n- [x] write the tests\n- [x] read the notes\n- a plain item\n");
});
