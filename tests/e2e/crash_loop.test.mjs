// The program killed again and again at random moments while a saved file is typed into, saved
// by hand and by the autosave, or left alone: the file always holds one whole text the document
// had, no start ever puts older text over newer saved text, and the backup always parses. A file
// that moved on past its backup is shown as it is, the backed-up text kept beside it.
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, freshUser, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";
import { tabBar, waitForTabs } from "./shell_helpers.mjs";

const KILLS = Number(process.env.TOLVE_CRASH_KILLS ?? 30);
const SEED = Number(process.env.TOLVE_CRASH_SEED ?? Date.now() % 1_000_000);

let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

// The document is one paragraph: this start, then the typed stream, which is letters and digits
// only (no Markdown syntax), so every state of the document is told by how much of it is there.
const START = "Crash";
const STREAM = "abcdefghijklmnopqrstuvwxyz0123456789";
const streamed = (from, count) => Array.from({ length: count }, (_, i) => STREAM[(from + i) % STREAM.length]).join("");
const textWith = (typed) => START + streamed(0, typed);

/** How many typed characters a text holds, or null when it is not a whole state of the document. */
function typedIn(text) {
  if (!text.startsWith(START)) return null;
  const typed = text.length - START.length;
  return text === textWith(typed) ? typed : null;
}

/** A small seeded generator, so that a failing run can be repeated with TOLVE_CRASH_SEED. */
function generator(seed) {
  let state = seed >>> 0 || 1;
  return () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
}

const editorText = (app) => app.evaluate(() => document.querySelector(".tiptap")?.textContent ?? null);

/** The caret at the end of the document, in the window that has the keyboard. */
async function caretAtEnd(app) {
  const window = await app.window();
  await waitFor(
    async () => {
      await xdotool(display, "windowfocus", "--sync", window);
      const point = await app.evaluate(() => {
        const box = document.querySelector(".tiptap > p")?.getBoundingClientRect();
        return box && { x: Math.round(box.left + 3), y: Math.round(box.top + 8) };
      });
      if (!point) return false;
      await xdotool(display, "mousemove", "--window", window, point.x, point.y);
      await xdotool(display, "click", 1);
      await xdotool(display, "key", "ctrl+End");
      return app.evaluate(() => {
        const selection = getSelection();
        const editor = document.querySelector(".tiptap");
        if (!selection?.focusNode || !editor?.contains(selection.focusNode) || document.activeElement !== editor) return false;
        const rest = document.createRange();
        rest.selectNodeContents(editor);
        rest.setStart(selection.focusNode, selection.focusOffset);
        return rest.toString() === "";
      });
    },
    { what: "the caret at the end of the document", interval: 300 },
  );
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

test(`${KILLS} kills at random moments never lose saved text (seed ${SEED})`, { timeout: 15 * 60_000 }, async () => {
  const random = generator(SEED);
  const between = (low, high) => Math.round(low + random() * (high - low));
  const file = join(tempDir(), "crash.md");
  writeFileSync(file, START);
  const user = freshUser();
  const backupFile = join(user.env.XDG_DATA_HOME, "com.tolve.app", "backup.json");
  /** The most typed characters the file was seen to hold: it never holds fewer again. */
  let savedAtLeast = 0;
  let recoveries = 0;

  const diskTyped = (when) => {
    const text = readFileSync(file, "utf8");
    const typed = typedIn(text);
    assert.notEqual(typed, null, `${when}: the file holds no whole text of the document: ${JSON.stringify(text)}`);
    assert.ok(typed >= savedAtLeast, `${when}: the file went back from ${savedAtLeast} typed characters to ${typed}`);
    savedAtLeast = typed;
    return typed;
  };

  /** Starts the program and waits until the restore has shown the file's tab; returns the typed count shown. */
  async function start(when) {
    const app = await startApp({ display, args: [file], user });
    const shown = await waitFor(
      async () => {
        const tabs = await tabBar(app);
        const text = await editorText(app);
        return tabs.some((tab) => tab.name === "crash.md" && tab.shown) && text !== null && typedIn(text) !== null && { tabs, text };
      },
      { what: `${when}: the restored document`, timeout: 45_000 },
    );
    const typed = typedIn(shown.text);
    recoveries = shown.tabs.filter((tab) => /^「crash\.md」的恢复版本\d*$/.test(tab.name)).length;
    return { app, typed };
  }

  /** Until the shown tab is saved: the file then holds what it shows. */
  async function settled(app, when) {
    await waitFor(
      async () => {
        const tabs = await tabBar(app);
        const text = await editorText(app);
        return tabs.some((tab) => tab.name === "crash.md" && tab.shown && !tab.modified) && readFileSync(file, "utf8") === text;
      },
      { what: `${when}: the shown document saved`, timeout: 30_000 },
    );
    return diskTyped(`${when}, saved`);
  }

  // Every kind of moment comes about as often as the others, in a random order.
  const modes = ["typing", "autosave", "ctrl+s", "idle"];
  const order = Array.from({ length: KILLS }, (_, i) => modes[i % modes.length]);
  for (let i = order.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [order[i], order[j]] = [order[j], order[i]];
  }
  // The autosave and the backup both come 2 s after the last key (the defaults).
  const autosaveDelay = 2000;
  let { app, typed } = await start("first start");

  /** Types the next keys of the stream and waits until they are typed. */
  const typeKeys = async (count) => {
    await xdotool(display, "type", "--delay", 30, streamed(typed, count));
    typed += count;
  };

  for (let kill = 1; kill <= KILLS; kill++) {
    const mode = order[kill - 1];
    const when = `kill ${kill} (${mode})`;
    await caretAtEnd(app);
    // Half the time an earlier burst of typing with a pause around the autosave and backup
    // moments, so that a record of an earlier state is about when the kill comes.
    if (random() < 0.5) {
      await typeKeys(between(3, 8));
      await sleep(between(autosaveDelay - 500, autosaveDelay + 600));
    }
    if (mode === "typing") {
      const count = between(4, 12);
      const typing = xdotool(display, "type", "--delay", between(20, 60), streamed(typed, count)).catch(() => {});
      await sleep(between(0, count * 40));
      app.child.kill("SIGKILL");
      await typing;
    } else {
      const count = between(4, 12);
      await typeKeys(count);
      if (mode === "autosave") await sleep(between(autosaveDelay - 500, autosaveDelay + 600));
      if (mode === "ctrl+s") {
        await xdotool(display, "key", "ctrl+s");
        await sleep(between(0, 150));
      }
      if (mode === "idle") {
        await waitFor(() => typedIn(readFileSync(file, "utf8")) === typed, { what: `${when}: the autosave`, timeout: 30_000 });
        await sleep(between(0, 2500));
      }
      app.child.kill("SIGKILL");
    }
    await app.exited;

    const onDisk = diskTyped(`after ${when}`);
    if (existsSync(backupFile)) {
      const record = JSON.parse(readFileSync(backupFile, "utf8"));
      assert.ok(Array.isArray(record), `after ${when}: the backup is not a tab list`);
    }

    ({ app, typed } = await start(`restart after ${when}`));
    assert.ok(typed >= onDisk, `restart after ${when}: shows ${typed} typed characters over ${onDisk} saved`);
    diskTyped(`restart after ${when}`);
    typed = await settled(app, `restart after ${when}`);
  }
  await app.stop();
  console.log(`seed ${SEED}: ${KILLS} kills, ${savedAtLeast} characters saved, ${recoveries} recovered texts kept beside the file`);
});

test("a file that moved on after the backup is shown as it is, the backed-up text kept in a tab of its own", async () => {
  const file = join(tempDir(), "notes.md");
  writeFileSync(file, "Notes");
  const user = freshUser();
  const backupFile = join(user.env.XDG_DATA_HOME, "com.tolve.app", "backup.json");
  const first = await startApp({ display, args: [file], user });
  await waitFor(async () => (await editorText(first)) === "Notes", { what: "the file shown" });
  await caretAtEnd(first);
  await xdotool(display, "type", "--delay", 30, "typed");
  // The first change of the modified flag is in the backup at once, with the text as it was then
  // (the rest of the word follows with the backup after typing, as late as autosave: not waited for).
  await waitFor(() => existsSync(backupFile) && JSON.parse(readFileSync(backupFile, "utf8"))[0]?.isModified === true, {
    what: "the backup of the modified tab",
  });
  first.child.kill("SIGKILL");
  await first.exited;
  // the tab's content as backed up (its display form): the text of its one paragraph
  const backedUp = JSON.parse(readFileSync(backupFile, "utf8"))[0].content.replace(/<[^>]*>/g, "").trim();
  assert.ok(backedUp.startsWith("Notest"), backedUp);
  writeFileSync(file, "Saved elsewhere");

  const second = await startApp({ display, args: [file], user });
  await waitForTabs(second, [
    { name: "notes.md", modified: false, shown: true },
    { name: "「notes.md」的恢复版本", modified: true, shown: false },
  ]);
  assert.equal(await editorText(second), "Saved elsewhere");
  // The record of this start holds both, so that a further start brings no second copy.
  await waitFor(() => JSON.parse(readFileSync(backupFile, "utf8")).length === 2, { what: "the backup of the restored tabs" });
  await second.evaluate(() => [...document.querySelectorAll('[role="tab"]')][1].click());
  await waitFor(async () => (await editorText(second))?.trim() === backedUp, { what: "the backed-up text in its tab" });
  assert.equal(readFileSync(file, "utf8"), "Saved elsewhere");
});
