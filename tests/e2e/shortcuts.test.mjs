// The window's shortcuts on the real program: each does its own job only, also from the source
// text area; dropped items are handled in order with their messages.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  cleanUp,
  dragSourceBinary,
  geometryOf,
  startApp,
  startDisplay,
  startHelper,
  tempDir,
  waitFor,
  windowsOf,
  xdotool,
} from "./harness.mjs";
import { pressCtrl, seen, spyDialogs, waitForTabs } from "./shell_helpers.mjs";

let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

const fileText = (path) => {
  try {
    return readFileSync(path, "utf8");
  } catch {
    return null;
  }
};

test("Ctrl+S, Ctrl+Shift+S, Ctrl+O and Ctrl+Shift+O each do only their own job", async () => {
  const dir = tempDir();
  const file = join(dir, "a.md");
  const copy = join(dir, "copy.md");
  writeFileSync(file, "first");
  const app = await startApp({ display, args: [file] });
  await waitForTabs(app, [{ name: "a.md", modified: false, shown: true }]);
  await spyDialogs(app, { save: copy });
  await app.page.click(".tiptap");
  await app.page.keyboard.press("End");
  await app.page.keyboard.type(" typed");

  await pressCtrl(app, "KeyS");
  await waitFor(() => fileText(file) === "first typed", { what: "the save in place" });
  assert.deepEqual(await seen(app), []);

  await app.page.keyboard.type(" more");
  await pressCtrl(app, "KeyS", { shift: true });
  await waitFor(() => fileText(copy) === "first typed more", { what: "the save under a new name" });
  await waitForTabs(app, [{ name: "copy.md", modified: false, shown: true }]);
  assert.equal(fileText(file), "first typed", "the old file is not saved too");

  await pressCtrl(app, "KeyO", { shift: true });
  await waitFor(async () => (await seen(app)).length === 2, { what: "the folder dialog" });
  await pressCtrl(app, "KeyO");
  await waitFor(async () => (await seen(app)).length === 3, { what: "three dialogs" });
  assert.deepEqual(await seen(app), ["save dialog", "open folder dialog", "open dialog"]);
  await app.stop();
});

test("the shortcuts work from the source text area, and Ctrl+/ there leaves source mode", async () => {
  const file = join(tempDir(), "s.md");
  writeFileSync(file, "# Head\n\n*soft*");
  const app = await startApp({ display, args: [file] });
  await waitForTabs(app, [{ name: "s.md", modified: false, shown: true }]);
  await app.page.click(".tiptap");
  await pressCtrl(app, "Slash");
  await app.page.waitForSelector(".source-area .cm-content");
  await app.page.keyboard.press("ArrowDown");
  await app.page.keyboard.press("ArrowDown");
  await app.page.keyboard.press("End");
  await app.page.keyboard.type("  **as typed**");
  await waitForTabs(app, [{ name: "s.md", modified: true, shown: true }]);
  await pressCtrl(app, "KeyS");
  await waitFor(() => fileText(file) === "# Head\n\n*soft*  **as typed**", { what: "the text written as typed" });
  await waitForTabs(app, [{ name: "s.md", modified: false, shown: true }]);
  assert.equal(
    await app.evaluate(() => [...document.querySelectorAll(".source-area .cm-line")].map((line) => line.textContent).join("\n")),
    "# Head\n\n*soft*  **as typed**",
  );

  await pressCtrl(app, "Equal");
  assert.equal(await app.evaluate(() => document.body.style.zoom), "1.1");
  await pressCtrl(app, "Digit0");
  await pressCtrl(app, "Slash");
  await app.page.waitForSelector(".tiptap strong");
  assert.equal(await app.evaluate(() => document.querySelector(".source-area")), null);
  assert.equal(await app.evaluate(() => document.body.style.zoom), "1");
  await app.stop();
});

test("dropped items are handled in order: a folder, a Markdown file, an unsupported file", async () => {
  const dir = tempDir();
  const folder = join(dir, "notes");
  mkdirSync(folder);
  const items = [folder, join(dir, "章节.md"), join(dir, "archive.zip")];
  writeFileSync(items[1], "dropped text");
  writeFileSync(items[2], "zip");
  const app = await startApp({ display });
  await spyDialogs(app);
  const source = startHelper(dragSourceBinary, items, display);
  await waitFor(() => source.stdout().includes("ready"), { what: "the drag source" });
  const sourceWindow = await waitFor(async () => (await windowsOf(display, source.child.pid, "^drag source$"))[0], {
    what: "the drag source's window",
  });
  const from = await geometryOf(display, sourceWindow);
  const target = await geometryOf(display, await app.window());
  await xdotool(display, "mousemove", from.x + 80, from.y + 60);
  await xdotool(display, "mousedown", 1);
  for (let step = 1; step <= 10; step++) await xdotool(display, "mousemove", from.x + 80 + step * 8, from.y + 60 + step * 8);
  const inside = { x: Math.round(target.x + target.width / 2), y: Math.round(target.y + target.height / 2) };
  for (let step = 1; step <= 10; step++) await xdotool(display, "mousemove", inside.x - 100 + step * 10, inside.y);
  await app.page.waitForSelector(".drop-overlay");
  await xdotool(display, "mouseup", 1);

  await waitForTabs(app, [{ name: "章节.md", modified: false, shown: true }]);
  await waitFor(async () => (await seen(app)).length === 1, { what: "the message of the unsupported file" });
  assert.deepEqual(await seen(app), [`message 不支持的文件类型: archive.zip\n路径: ${items[2]}`]);
  assert.equal(await app.evaluate(() => document.querySelector(".drop-overlay")), null);
  await app.stop();
});
