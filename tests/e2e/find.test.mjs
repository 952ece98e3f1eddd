// The find and replace bar on the real program, driven with real keys: Ctrl+F, typing, Enter,
// replace, replace all and Escape; the bar across a tab switch, the last close and source mode.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";
import { spyDialogs, waitForTabs } from "./shell_helpers.mjs";

let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

const fileText = (path) => readFileSync(path, "utf8");

/** What the bar shows: null when it is absent. */
const bar = (app) =>
  app.evaluate(() => {
    const element = document.querySelector(".find-bar");
    if (!element) return null;
    const [find, replace] = element.querySelectorAll(".find-field");
    return {
      find: find.value,
      replace: replace.value,
      counter: element.querySelector(".find-counter").textContent,
      focused: document.activeElement === find ? "find" : document.activeElement === replace ? "replace" : null,
      current: document.querySelector(".find-match-current")?.textContent ?? null,
    };
  });

async function waitForBar(app, expected) {
  let last;
  await waitFor(
    async () => {
      last = await bar(app);
      return last && Object.entries(expected).every(([key, value]) => last[key] === value);
    },
    { what: `the bar ${JSON.stringify(expected)}` },
  ).catch((error) => {
    error.message += `; it shows ${JSON.stringify(last)}`;
    throw error;
  });
}

/** Clicks the middle of the first element matching `selector` (and holding `text`, when given) with the X pointer. */
async function click(app, selector, text = null) {
  const point = await waitFor(
    () =>
      app.evaluate(
        (css, wanted) => {
          const element = [...document.querySelectorAll(css)].find((candidate) => wanted === null || candidate.textContent.trim() === wanted);
          const box = element?.getBoundingClientRect();
          return box && box.width > 0 ? { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) } : null;
        },
        selector,
        text,
      ),
    { what: `${selector} ${text ?? ""} on screen` },
  );
  await xdotool(display, "mousemove", "--window", await app.window(), point.x, point.y);
  await xdotool(display, "click", 1);
}

const key = (name) => xdotool(display, "key", "--clearmodifiers", name);
const type = (text) => xdotool(display, "type", "--delay", 40, text);

async function startWith(text) {
  const file = join(tempDir(), "find.md");
  writeFileSync(file, text);
  const app = await startApp({ display, args: [file] });
  await waitForTabs(app, [{ name: "find.md", modified: false, shown: true }]);
  await click(app, ".tiptap p");
  return { app, file };
}

test("Ctrl+F, a query, Enter, replace, replace all, Escape, and one undo step for replace all", async () => {
  const { app, file } = await startWith("say hello\n\nHello **wor**ld\n\nhello again, hello");
  await key("ctrl+f");
  await waitForBar(app, { focused: "find", find: "", counter: "" });
  await type("hello");
  await waitForBar(app, { counter: "1/4", current: "hello", focused: "find" });
  await key("Return");
  await waitForBar(app, { counter: "2/4", current: "Hello" });
  for (let i = 0; i < 4; i++) await key("Return");
  await waitForBar(app, { counter: "4/4", focused: "find" });
  // a word across a change of formatting is not found; its bold part is
  await key("ctrl+a");
  await type("wor");
  await waitForBar(app, { find: "wor", counter: "1/1", current: "wor" });
  await type("ld");
  await waitForBar(app, { find: "world", counter: "0" });
  await key("ctrl+a");
  await type("nothing");
  await waitForBar(app, { counter: "0" });
  await key("ctrl+a");
  await type("hello");
  await waitForBar(app, { counter: "1/4" });
  await key("Return");

  await click(app, '[placeholder="替换为"]');
  await type("bye");
  await waitForBar(app, { replace: "bye" });
  await click(app, ".find-text-button", "替换");
  await waitForBar(app, { counter: "1/3" });
  await key("ctrl+s");
  await waitFor(() => fileText(file) === "say hello\n\nbye **wor**ld\n\nhello again, hello", { what: "the single replace saved" });

  await click(app, ".find-text-button", "全部替换");
  await waitForBar(app, { counter: "0" });
  await key("ctrl+s");
  await waitFor(() => fileText(file) === "say bye\n\nbye **wor**ld\n\nbye again, bye", { what: "replace all saved" });

  await key("Escape");
  await waitFor(async () => (await bar(app)) === null, { what: "the bar to close" });
  await key("ctrl+z");
  await key("ctrl+s");
  await waitFor(() => fileText(file) === "say hello\n\nbye **wor**ld\n\nhello again, hello", { what: "replace all undone in one step" });

  await key("ctrl+h");
  await waitForBar(app, { focused: "find", find: "", replace: "", counter: "" });
  await app.stop();
});

test("Escape pressed in the text closes the bar, and the keys go on into the text", async () => {
  const { app } = await startWith("say hello\n\nhello again");
  await key("ctrl+f");
  await waitForBar(app, { focused: "find" });
  await type("hello");
  await waitForBar(app, { counter: "1/2", current: "hello" });
  await click(app, ".tiptap p");
  await key("End");
  await key("Escape");
  await waitFor(async () => (await bar(app)) === null, { what: "the bar to close" });
  await type("!");
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap p").textContent === "say hello!"), { what: "the key typed into the text" });
  await app.stop();
});

test("the bar keeps its query across a tab switch and searches the shown document; after the last close it comes back empty", async () => {
  const dir = tempDir();
  const first = join(dir, "first.md");
  const second = join(dir, "second.md");
  writeFileSync(first, "cat and cat and cat");
  writeFileSync(second, "one cat");
  const app = await startApp({ display, args: [first] });
  await waitForTabs(app, [{ name: "first.md", modified: false, shown: true }]);
  await spyDialogs(app, { open: second });
  await click(app, ".tiptap p");
  await key("ctrl+f");
  await waitForBar(app, { focused: "find" });
  await type("cat");
  await waitForBar(app, { counter: "1/3" });
  await click(app, ".find-option input"); // match case on: kept across everything below but the last close
  await key("ctrl+o");
  await waitForTabs(app, [
    { name: "first.md", modified: false, shown: false },
    { name: "second.md", modified: false, shown: true },
  ]);
  await waitForBar(app, { find: "cat", counter: "1/1" });
  await click(app, '[role="tab"]');
  await waitForBar(app, { find: "cat", counter: "1/3" });
  assert.equal(await app.evaluate(() => document.querySelector(".find-option input").checked), true);

  await key("ctrl+w");
  await key("ctrl+w");
  await waitForTabs(app, []);
  assert.equal(await bar(app), null);
  await key("ctrl+o");
  await waitForTabs(app, [{ name: "second.md", modified: false, shown: true }]);
  await waitForBar(app, { find: "", counter: "", focused: "find" });
  assert.equal(await app.evaluate(() => document.querySelector(".find-option input").checked), false);
  await app.stop();
});

test("in source mode the bar finds and replaces in the Markdown text", async () => {
  const { app, file } = await startWith("**bold** and **more**");
  await key("ctrl+slash");
  await app.page.waitForSelector(".source-area .cm-content");
  await key("ctrl+f");
  await waitForBar(app, { focused: "find" });
  await type("**");
  await waitForBar(app, { counter: "1/4", current: "**" });
  await click(app, '[placeholder="替换为"]');
  await type("__");
  await click(app, ".find-text-button", "全部替换");
  await waitForBar(app, { counter: "0" });
  await key("ctrl+s");
  await waitFor(() => fileText(file) === "__bold__ and __more__", { what: "the replaced source text saved" });
  await app.stop();
});
