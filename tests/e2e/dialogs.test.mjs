// The page's message box, question and file dialogs are the system's, answered by a person.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, windowsOf, xdotool } from "./harness.mjs";

let display, app, mainWindow;

before(async () => {
  display = await startDisplay();
  app = await startApp({ display });
  mainWindow = await app.window();
});
after(cleanUp);

/** Waits for a window of the program other than the main one, whose title matches the pattern. */
const dialogWindow = (title) =>
  waitFor(async () => (await windowsOf(display, app.pid, title)).find((id) => id !== mainWindow), {
    what: `a dialog titled ${title}`,
  });

const dialogGone = (title) =>
  waitFor(async () => !(await windowsOf(display, app.pid, title)).some((id) => id !== mainWindow), {
    what: `the dialog ${title} to close`,
  });

/** Gives the window the keyboard, as a click would, and types keys into it. */
async function answer(windowId, ...keys) {
  await xdotool(display, "windowfocus", "--sync", windowId);
  for (const key of keys) await xdotool(display, "key", "--clearmodifiers", key);
}

async function typeInto(windowId, text) {
  await xdotool(display, "windowfocus", "--sync", windowId);
  await xdotool(display, "type", "--delay", 5, text);
}

test("alert shows a message box without stopping the page", async () => {
  const after = await app.evaluate(() => {
    alert("保存失败: 磁盘已满");
    return "went on";
  });
  assert.equal(after, "went on");
  const box = await dialogWindow("^Tolve$");
  await answer(box, "Return");
  await dialogGone("^Tolve$");
});

test("confirm waits for the question and returns its answer", async () => {
  for (const [key, expected] of [
    ["Return", true],
    ["Escape", false],
  ]) {
    const asked = app.evaluate(() => confirm("确定删除 a.md 吗？"));
    await answer(await dialogWindow("^Tolve$"), key);
    assert.equal(await asked, expected, key);
    await dialogGone("^Tolve$");
  }
});

test("the open and save dialogs answer the paths the person chose, or null", async () => {
  const dir = tempDir();
  const file = join(dir, "notes.md");
  writeFileSync(file, "# notes");

  const opened = app.evaluate(() =>
    window.tolve.dialogs.open({ title: "打开文件", filters: [{ name: "Markdown", extensions: ["md", "markdown", "txt"] }] }),
  );
  const openDialog = await dialogWindow("^打开文件$");
  await typeInto(openDialog, file);
  await answer(openDialog, "Return");
  assert.deepEqual(await opened, [file]);

  const saved = app.evaluate(
    (defaultPath) => window.tolve.dialogs.save({ title: "另存为", defaultPath, filters: [{ name: "HTML", extensions: ["html"] }] }),
    join(dir, "notes.html"),
  );
  const saveDialog = await dialogWindow("^另存为$");
  await answer(saveDialog, "Return"); // accepts the proposed name in the proposed folder
  assert.equal(await saved, join(dir, "notes.html"));

  const cancelled = app.evaluate(() => window.tolve.dialogs.open({ title: "打开文件夹", directory: true }));
  await answer(await dialogWindow("^打开文件夹$"), "Escape");
  assert.equal(await cancelled, null);

  const asked = app.evaluate(() => window.tolve.dialogs.ask("覆盖已有文件？", { title: "确认" }));
  await answer(await dialogWindow("^确认$"), "Return");
  assert.equal(await asked, true);
});

test("window.print opens the system print dialog", async () => {
  await app.evaluate(() => window.print());
  const printDialog = await dialogWindow("^打印$"); // Qt's own dialogs speak the program's Chinese
  await answer(printDialog, "Escape");
  await dialogGone("^打印$");
  assert.equal(await app.evaluate(() => document.title), "Tolve");
});
