// The road of one document in the real program: open, edit, autosave, crash and recovery,
// closing, recent files, theme and settings.
import assert from "node:assert/strict";
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, freshUser, startApp, startDisplay, stopProcess, tempDir, waitFor, windowsOf, xdotool } from "./harness.mjs";

let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

/** Names, modified marks and the shown tab, as the tab bar shows them. */
const tabBar = (app) =>
  app.evaluate(() =>
    [...document.querySelectorAll('[role="tab"]')].map((tab) => ({
      name: tab.querySelector("span").textContent,
      modified: tab.querySelector(".modified-mark")?.style.visibility === "visible",
      shown: tab.getAttribute("aria-selected") === "true",
    })),
  );

const editorText = (app) => app.evaluate(() => document.querySelector(".tiptap")?.textContent ?? null);

const waitForText = (app, text) =>
  waitFor(async () => (await editorText(app))?.includes(text), { what: `the editor to show "${text}"` });

/** Types at the end of the document; resolves with the page's clock time of the last key. */
async function typeAtEnd(app, text) {
  await app.evaluate(() => {
    window.addEventListener("keydown", () => (window.lastKeyAt = Date.now()), true);
  });
  await app.page.click(".tiptap");
  await app.page.keyboard.down("Control");
  await app.page.keyboard.press("End");
  await app.page.keyboard.up("Control");
  await app.page.keyboard.type(text);
  return app.evaluate(() => window.lastKeyAt);
}

/** Waits until the file holds `text`; resolves with the time it was written. */
async function writtenAt(file, text) {
  await waitFor(() => readFileSync(file, "utf8") === text, { what: `${file} to hold ${JSON.stringify(text)}` });
  return statSync(file).mtimeMs;
}

async function clickButton(app, label) {
  const found = await app.evaluate((text) => {
    const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim().startsWith(text) || b.title === text);
    button?.click();
    return Boolean(button);
  }, label);
  assert.ok(found, `button ${label}`);
}

/** Opens the settings dialog, lets `change` act on it, and saves. */
async function changeSettings(app, change) {
  await clickButton(app, "帮助");
  await clickButton(app, "设置");
  await app.page.waitForSelector('[role="dialog"]');
  await change();
  await clickButton(app, "保存");
  await waitFor(async () => !(await app.evaluate(() => document.querySelector('[role="dialog"]'))), { what: "the dialog to close" });
}

const backupFile = (user) => join(user.env.XDG_DATA_HOME, "com.tolve.app", "backup.json");
const readBackup = (user) => {
  try {
    return JSON.parse(readFileSync(backupFile(user), "utf8"));
  } catch {
    return null;
  }
};

/**
 * Runs `action`, which opens a native dialog (the window of the program that was not there
 * before), and types `keys` into the dialog until it closes. There is no window manager to give
 * it the keyboard, and keys that arrive before its widgets are ready are lost, so the keys are
 * sent again while the dialog stays open. The action is tried up to three times.
 */
async function answerDialog(app, action, ...keys) {
  const before = await windowsOf(display, app.pid);
  const newWindow = async () => (await windowsOf(display, app.pid)).find((id) => !before.includes(id));
  // A press can be lost while the page is still busy starting up: without a dialog, press again.
  let dialog;
  for (let attempt = 1; !dialog; attempt++) {
    await action();
    dialog = await waitFor(newWindow, { what: "a native dialog", timeout: 20000 }).catch((error) => {
      if (attempt === 3) throw error;
      return undefined;
    });
  }
  await waitFor(
    async () => {
      if (!(await windowsOf(display, app.pid)).includes(dialog)) return true;
      await xdotool(display, "windowfocus", "--sync", dialog);
      for (const [kind, value] of keys) await xdotool(display, kind, value);
      return false;
    },
    { interval: 1000, what: "the dialog to take the keys and close" },
  );
}

/** Closes the window as its close button does, and waits for the program to end. */
async function closeWindow(app) {
  await app.evaluate(() => void window.tolve.appWindow.close()).catch(() => {});
  await app.exited;
}

test("a launched file is shown, marked modified while typed into, and autosaved 2 s after the last key", async () => {
  const file = join(tempDir(), "note.md");
  writeFileSync(file, "# Title\n\nfirst line");
  const app = await startApp({ display, args: [file] });
  await waitForText(app, "first line");
  assert.deepEqual(await tabBar(app), [{ name: "note.md", modified: false, shown: true }]);

  const lastKey = await typeAtEnd(app, " and more");
  await waitFor(async () => (await tabBar(app))[0].modified, { what: "the modified mark" });
  const saved = await writtenAt(file, "# Title\n\nfirst line and more");
  assert.ok(saved - lastKey >= 1990, `the autosave came ${saved - lastKey} ms after the last key`);
  await waitFor(async () => !(await tabBar(app))[0].modified, { what: "the mark to clear" });
  assert.match(await app.evaluate(() => document.querySelector('[data-testid="status-saved"]')?.textContent ?? ""), /\d/);
  assert.equal(await app.evaluate(() => document.querySelector('[data-testid="status-file"]').textContent), "Mnote.md");
  await app.stop();
});

test("after a kill, the next start brings back every tab with its text and flags, the first one shown", async () => {
  const user = freshUser();
  const edited = join(tempDir(), "edited.md");
  writeFileSync(edited, "edited text");

  // An untitled document, typed into, with autosave switched off in the settings.
  let app = await startApp({ display, user });
  await clickButton(app, "新建文件");
  await changeSettings(app, () => app.page.click('[aria-label="自动保存"]'));
  await typeAtEnd(app, "draft words");
  await waitFor(() => JSON.stringify(readBackup(user) ?? "").includes("draft words"), { what: "the first backup" });
  await closeWindow(app);

  // The next start restores it and opens the launch file beside it; that one is edited too,
  // and the program is killed while both are modified.
  app = await startApp({ display, user, args: [edited] });
  await waitForText(app, "edited text");
  await typeAtEnd(app, " changed");
  await waitFor(() => JSON.stringify(readBackup(user) ?? "").includes("edited text changed"), { what: "the second backup" });
  await stopProcess(app.child, "SIGKILL");

  app = await startApp({ display, user });
  await waitForText(app, "draft words");
  assert.deepEqual(await tabBar(app), [
    { name: "未命名.md", modified: true, shown: true },
    { name: "edited.md", modified: true, shown: false },
  ]);
  await app.page.click('[role="tab"]:nth-child(2)');
  await waitForText(app, "edited text changed");
  assert.equal(readFileSync(edited, "utf8"), "edited text");
  await app.stop();
});

test("opens a file through the native dialog, asks before closing it modified, and keeps recent files and theme", async () => {
  const user = freshUser();
  const file = join(tempDir(), "picked.md");
  writeFileSync(file, "picked text");

  let app = await startApp({ display, user });
  await app.evaluate(() => localStorage.setItem("tolve_settings", JSON.stringify({ autoSave: false })));
  await closeWindow(app);
  app = await startApp({ display, user });
  await answerDialog(app, () => clickButton(app, "打开文件"), ["key", "ctrl+a"], ["type", file], ["key", "Return"]);
  await waitForText(app, "picked text");

  await typeAtEnd(app, "!");
  await waitFor(async () => (await tabBar(app))[0]?.modified, { what: "the modified mark" });
  await waitFor(() => JSON.stringify(readBackup(user) ?? "").includes("picked text!"), { what: "the backup" });
  const closeTab = () => app.page.click('[role="tab"] button');
  await answerDialog(app, closeTab, ["key", "Escape"]);
  assert.equal((await tabBar(app)).length, 1);
  await answerDialog(app, closeTab, ["key", "Return"]);
  await waitFor(async () => (await tabBar(app)).length === 0, { what: "the tab to close" });

  const welcomeRecent = () => app.evaluate(() => [...document.querySelectorAll('[data-testid="welcome"] li')].map((li) => li.textContent));
  assert.deepEqual(await welcomeRecent(), [`Mpicked.md${join(file, "..")}`]);
  assert.equal(await app.evaluate(() => document.documentElement.dataset.theme), "dark");
  await app.evaluate(() => localStorage.setItem("theme", "light"));
  await closeWindow(app);

  app = await startApp({ display, user });
  await waitFor(async () => (await app.evaluate(() => document.documentElement.dataset.theme)) === "light", { what: "the light theme" });
  // The backup still holds the closed tab, modified; close it again to see the welcome screen.
  await waitFor(
    async () => {
      const tabs = await tabBar(app);
      return tabs.length === 1 && tabs[0].modified && tabs[0].shown;
    },
    { what: "the restored tab, modified and shown" },
  );
  await answerDialog(app, () => app.page.click('[role="tab"] button'), ["key", "Return"]);
  await waitFor(async () => (await welcomeRecent()).length === 1, { what: "the recent list" });
  await app.stop();
});

test("the settings dialog changes the autosave delay at once", async () => {
  const file = join(tempDir(), "slow.md");
  writeFileSync(file, "slow");
  const app = await startApp({ display, args: [file] });
  await waitForText(app, "slow");
  await changeSettings(app, () => app.page.select('select[aria-label="保存延迟"]', "5"));
  assert.deepEqual(await app.evaluate(() => JSON.parse(localStorage.getItem("tolve_settings"))), {
    autoSave: true,
    autoSaveDelay: 5,
    autoBackup: true,
    normalizeMarkdown: false,
    checkUpdates: true,
  });
  const lastKey = await typeAtEnd(app, "er");
  const saved = await writtenAt(file, "slower");
  assert.ok(saved - lastKey >= 4990, `the autosave came ${saved - lastKey} ms after the last key`);
  await app.stop();
});
