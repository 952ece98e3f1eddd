// Files changed by other programs while they are open, and text files typed into: on the real
// program, with files written by this process as another program would and real key presses.
import assert from "node:assert/strict";
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, windowsOf, xdotool } from "./harness.mjs";
import { pressCtrl, waitForTabs } from "./shell_helpers.mjs";

let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

const QUESTION = "文件已在外部被修改。重新载入（放弃本地修改）还是保留本地版本？";

const editorText = (app) => app.evaluate(() => document.querySelector(".tiptap")?.innerText ?? null);

const waitForText = (app, text) =>
  waitFor(async () => (await editorText(app))?.includes(text), { what: `the editor to show "${text}"` });

/** Records the questions the page asks; the native question still opens and is answered by keys. */
const recordQuestions = (app) =>
  app.evaluate(() => {
    window.questions = [];
    const { dialogs } = window.tolve;
    const ask = dialogs.ask;
    dialogs.ask = (text, options) => {
      window.questions.push(text);
      return ask(text, options);
    };
  });

/** Another program saves the way careful editors do: a new file renamed over the old one. */
function replaceFile(file, text) {
  writeFileSync(`${file}.other-tmp`, text);
  renameSync(`${file}.other-tmp`, file);
}

/** Puts the caret at the end of the document's first line, with the window's keyboard. */
async function caretAtEndOfFirstLine(app) {
  const window = await app.window();
  const point = await app.evaluate(() => {
    const box = document.querySelector(".tiptap > p").getBoundingClientRect();
    return { x: Math.round(box.left + 3), y: Math.round(box.top + box.height / 2) };
  });
  await xdotool(display, "mousemove", "--window", window, point.x, point.y);
  await xdotool(display, "click", 1);
  await xdotool(display, "key", "End");
}

test("an open file changed by another program reloads when unmodified, and asks when modified", async () => {
  const file = join(tempDir(), "shared.md");
  writeFileSync(file, "first line\n\nsecond line");
  const app = await startApp({ display, args: [file] });
  await waitForText(app, "second line");
  await recordQuestions(app);
  const mainWindow = await app.window();

  // Replaced (a new inode), then written in place: both reach the unmodified tab.
  replaceFile(file, "first line\n\nreplaced by another program");
  await waitForText(app, "replaced by another program");
  writeFileSync(file, "first line\n\nwritten in place afterwards");
  await waitForText(app, "written in place afterwards");
  await waitForTabs(app, [{ name: "shared.md", modified: false, shown: true }]);

  // Typed into, then changed outside before the autosave: the question comes, and the autosave waits.
  await caretAtEndOfFirstLine(app);
  await xdotool(display, "type", "--delay", 30, " mine");
  await waitForTabs(app, [{ name: "shared.md", modified: true, shown: true }]);
  writeFileSync(file, "theirs");
  const question = await waitFor(async () => (await windowsOf(display, app.pid)).find((id) => id !== mainWindow), {
    what: "the question",
  });
  assert.deepEqual(await app.evaluate(() => window.questions), [QUESTION]);
  assert.equal(readFileSync(file, "utf8"), "theirs");

  // Escape keeps the local version; the autosave then writes it, and its own change asks nothing.
  await waitFor(
    async () => {
      if (!(await windowsOf(display, app.pid)).includes(question)) return true;
      await xdotool(display, "windowfocus", "--sync", question);
      await xdotool(display, "key", "Escape");
      return false;
    },
    { interval: 1000, what: "the question to take Escape and close" },
  );
  await waitFor(() => readFileSync(file, "utf8") === "first line mine\n\nwritten in place afterwards", {
    what: "the autosave of the local version",
  });
  await waitForTabs(app, [{ name: "shared.md", modified: false, shown: true }]);
  writeFileSync(file, "last word from outside");
  await waitForText(app, "last word from outside");
  assert.deepEqual(await app.evaluate(() => window.questions), [QUESTION]);
});

test("a text file typed into keeps every other line and character, in both modes", async () => {
  const file = join(tempDir(), "notes.txt");
  const original = "line one\nline two *stars* _under_ # hash [x](y) <b>\n\n  indented  with  spaces\n\ttab\n";
  writeFileSync(file, original);
  const app = await startApp({ display, args: [file] });
  await waitForText(app, "indented");

  await caretAtEndOfFirstLine(app);
  await xdotool(display, "type", "--delay", 30, " # typed **here**");
  const afterTyping = original.replace("line one\n", "line one # typed **here**\n");
  await waitFor(() => readFileSync(file, "utf8") === afterTyping, { what: "the autosave of the typed line", timeout: 30000 });

  // Source mode shows the same text, and a save from there writes it as typed.
  await pressCtrl(app, "Slash");
  await waitFor(
    () =>
      app.evaluate(
        (expected) =>
          [...document.querySelectorAll(".source-area .cm-line")].map((line) => line.textContent).join("\n") === expected,
        afterTyping,
      ),
    { what: "the text in source mode" },
  );
  await xdotool(display, "key", "ctrl+End");
  await xdotool(display, "type", "--delay", 30, "last *line* -");
  await xdotool(display, "key", "ctrl+s");
  await waitFor(() => readFileSync(file, "utf8") === `${afterTyping}last *line* -`, { what: "the save from source mode" });
  await pressCtrl(app, "Slash");
  await waitForText(app, "last *line* -");
});
