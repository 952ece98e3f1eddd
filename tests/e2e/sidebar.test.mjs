// The folder sidebar on the real program with a real folder: opening it by the dialog and by a
// drop, creating, renaming and deleting in it, and listing it again after an outside change.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  cleanUp,
  dragSourceBinary,
  freshUser,
  geometryOf,
  startApp,
  startDisplay,
  startHelper,
  tempDir,
  waitFor,
  windowsOf,
  xdotool,
} from "./harness.mjs";
import { pressCtrl, tabBar, waitForTabs } from "./shell_helpers.mjs";

let display, app, user, mainWindow;

before(async () => {
  display = await startDisplay();
  user = freshUser();
  app = await startApp({ display, user });
  mainWindow = await app.window();
});
after(cleanUp);

/** A folder of notes: a.md, b.md and sub/c.md. */
function notesFolder() {
  const dir = tempDir("tolve-notes-");
  writeFileSync(join(dir, "a.md"), "# A\n\nalpha");
  writeFileSync(join(dir, "b.md"), "bravo");
  mkdirSync(join(dir, "sub"));
  writeFileSync(join(dir, "sub", "c.md"), "charlie");
  return dir;
}

/** The tree's and the recent list's rows from top to bottom, inputs as "[value]". */
const rows = () =>
  app.evaluate(() =>
    [...document.querySelectorAll(".sidebar-slot")]
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
      .map((slot) => {
        const input = slot.querySelector("input");
        return input ? `${slot.textContent}[${input.value}]` : slot.textContent;
      }),
  );

const waitForRows = (expected) =>
  waitFor(async () => JSON.stringify(await rows()) === JSON.stringify(expected), { what: `the rows ${JSON.stringify(expected)}` }).catch(async (error) => {
    error.message += `; they are ${JSON.stringify(await rows())}`;
    throw error;
  });

/** The element of the first tree row (not a recent one) reading `text`. */
const treeRow = (text) =>
  app.page.evaluateHandle(
    (text) => [...document.querySelectorAll(".sidebar-row")].find((row) => row.textContent === text && row.style.paddingLeft !== "18px"),
    text,
  );

async function menu(rowText, item) {
  await (await treeRow(rowText)).click({ button: "right" });
  const entry = await app.page.waitForFunction(
    (item) => [...document.querySelectorAll('[role="menuitem"]')].find((entry) => entry.textContent === item),
    {},
    item,
  );
  await entry.click();
}

const focusedInput = () => app.evaluate(() => document.activeElement?.classList.contains("sidebar-name-input") ?? false);

async function typeName(name) {
  await waitFor(focusedInput, { what: "the name input to have the keyboard" });
  await app.page.keyboard.type(name);
  await app.page.keyboard.press("Enter");
}

/** Waits for a window of the program other than the main one. */
const dialogWindow = () =>
  waitFor(async () => (await windowsOf(display, app.pid, ".*")).find((id) => id !== mainWindow), { what: "a dialog" });

const messages = () => app.evaluate(() => window.seenMessages);

test("Ctrl+Shift+O opens a folder chosen in the dialog; the tree opens expanded", async () => {
  const dir = notesFolder();
  await app.evaluate(() => {
    window.seenMessages = [];
    window.tolve.dialogs.message = (text) => window.seenMessages.push(text);
  });
  await xdotool(display, "windowfocus", "--sync", mainWindow);
  await xdotool(display, "key", "--clearmodifiers", "ctrl+shift+o");
  const picker = await dialogWindow();
  await xdotool(display, "windowfocus", "--sync", picker);
  await xdotool(display, "type", "--delay", 5, dir);
  await xdotool(display, "key", "--clearmodifiers", "Return");
  await waitForRows([dir.split("/").pop(), "sub", "Mc.md", "Ma.md", "Mb.md"]);

  // The welcome screen's button opens the picker too.
  const other = notesFolder();
  await app.evaluate((other) => {
    window.tolve.dialogs.open = async (options) => (options.directory ? [other] : null);
  }, other);
  const welcomeButton = await app.page.evaluateHandle(() =>
    [...document.querySelectorAll('[data-testid="welcome"] button')].find((button) => button.textContent.includes("打开目录")),
  );
  await welcomeButton.click();
  await waitForRows([other.split("/").pop(), "sub", "Mc.md", "Ma.md", "Mb.md"]);
});

test("files and folders are created inline; an existing name is refused with a fresh input", async () => {
  const dir = notesFolder();
  await pressOpen(dir);
  const root = dir.split("/").pop();

  await (await app.page.$("button[title='新建文件']")).click();
  await typeName("新笔记.md");
  // Chinese collation: Chinese names before Latin ones.
  await waitForRows([root, "sub", "Mc.md", "M新笔记.md", "Ma.md", "Mb.md"]);
  assert.ok(existsSync(join(dir, "新笔记.md")));

  await menu("sub", "新建文件夹");
  await typeName("章节");
  await waitForRows([root, "sub", "章节", "Mc.md", "M新笔记.md", "Ma.md", "Mb.md"]);
  assert.ok(existsSync(join(dir, "sub", "章节")));

  await menu("sub", "新建文件");
  await typeName("c.md");
  await waitFor(async () => (await messages()).includes("「c.md」已存在"), { what: "the message that c.md exists" });
  await waitForRows([root, "sub", "章节", "Mc.md", "M[]", "M新笔记.md", "Ma.md", "Mb.md"]);
  await waitFor(focusedInput, { what: "the fresh input to have the keyboard" });
  await app.page.keyboard.press("Escape");
  await waitForRows([root, "sub", "章节", "Mc.md", "M新笔记.md", "Ma.md", "Mb.md"]);
});

/** Lists `dir` in the sidebar as the open-folder operation does after the dialog. */
async function pressOpen(dir) {
  await app.evaluate(() => {
    window.tolve.dialogs.open = async () => [window.nextFolder];
  });
  await app.evaluate((dir) => (window.nextFolder = dir), dir);
  await pressCtrl(app, "O", { shift: true });
  await waitFor(async () => (await rows())[0] === dir.split("/").pop(), { what: `the tree of ${dir}` });
}

test("an open file renamed in the tree keeps its tab, text and modified mark under the new name", async () => {
  const dir = notesFolder();
  await pressOpen(dir);
  await (await treeRow("Ma.md")).click();
  await waitForTabs(app, [{ name: "a.md", modified: false, shown: true }]);
  await app.page.keyboard.type("typed");
  await waitForTabs(app, [{ name: "a.md", modified: true, shown: true }]);

  await menu("*Ma.md", "重命名");
  await waitFor(focusedInput, { what: "the rename input" });
  await app.page.keyboard.down("Control");
  await app.page.keyboard.press("a");
  await app.page.keyboard.up("Control");
  await typeName("甲.md");
  await waitForTabs(app, [{ name: "甲.md", modified: true, shown: true }]);
  assert.ok(existsSync(join(dir, "甲.md")));
  assert.ok(!existsSync(join(dir, "a.md")));
  assert.match(await app.evaluate(() => document.querySelector(".tiptap").textContent), /typed/);
  // The tree shows the new name with its mark; the recent list follows too.
  const shown = await rows();
  const recent = shown.indexOf("最近打开");
  assert.deepEqual(shown.slice(0, recent).filter((row) => row.includes("甲") || row.includes("a.md")), ["*M甲.md"]);
  assert.deepEqual(shown.slice(recent + 1), ["*M甲.md"]);
});

test("deleting the shown modified file asks, closes its tab unasked and moves the file to the trash", async () => {
  const dir = notesFolder();
  await pressOpen(dir);
  await (await treeRow("Mb.md")).click();
  await waitFor(async () => (await tabBar(app)).some((tab) => tab.name === "b.md" && tab.shown), { what: "b.md shown" });
  await (await treeRow("Ma.md")).click();
  await waitFor(async () => (await tabBar(app)).at(-1).shown, { what: "a.md shown" });
  await app.page.keyboard.type("x");
  // Tabs of earlier tests stand before these two.
  await waitFor(async () => (await tabBar(app)).at(-1).modified, { what: "a.md modified" });
  const before = await tabBar(app);
  assert.deepEqual(before.slice(-2), [
    { name: "b.md", modified: false, shown: false },
    { name: "a.md", modified: true, shown: true },
  ]);
  await menu("*Ma.md", "删除");
  const question = await dialogWindow();
  await xdotool(display, "windowfocus", "--sync", question);
  await xdotool(display, "key", "--clearmodifiers", "Return");
  // The tab closes without a question of its own; the tab now at its place (the last one) shows.
  await waitForTabs(app, [...before.slice(0, -2), { name: "b.md", modified: false, shown: true }]);
  assert.ok(!existsSync(join(dir, "a.md")));
  const trash = join(user.env.XDG_DATA_HOME, "Trash", "files");
  assert.ok(readdirSync(trash).some((name) => name.startsWith("a")), `trash holds ${readdirSync(trash)}`);
  assert.ok(!(await rows()).includes("Ma.md"));
});

test("a file made outside shows after 刷新, and a dropped folder opens in the sidebar", async () => {
  const dir = notesFolder();
  await pressOpen(dir);
  writeFileSync(join(dir, "outside.md"), "made elsewhere");
  const root = dir.split("/").pop();
  assert.ok(!(await rows()).includes("Moutside.md"));
  await (await app.page.$("button[title='刷新']")).click();
  await waitFor(async () => (await rows()).includes("Moutside.md"), { what: "the outside file after 刷新" });
  assert.equal((await rows())[0], root);

  const other = notesFolder();
  const source = startHelper(dragSourceBinary, [other], display);
  await waitFor(() => source.stdout().includes("ready"), { what: "the drag source" });
  const sourceWindow = await waitFor(async () => (await windowsOf(display, source.child.pid, "^drag source$"))[0], { what: "the drag source's window" });
  const from = await geometryOf(display, sourceWindow);
  const target = await geometryOf(display, mainWindow);
  await xdotool(display, "mousemove", from.x + 80, from.y + 60);
  await xdotool(display, "mousedown", 1);
  for (let step = 1; step <= 10; step++) await xdotool(display, "mousemove", from.x + 80 + step * 8, from.y + 60 + step * 8);
  const inside = { x: Math.round(target.x + target.width / 2), y: Math.round(target.y + target.height / 2) };
  for (let step = 1; step <= 10; step++) await xdotool(display, "mousemove", inside.x - 100 + step * 10, inside.y);
  await xdotool(display, "mouseup", 1);
  await waitFor(async () => (await rows())[0] === other.split("/").pop(), { what: "the dropped folder's tree" });
});
