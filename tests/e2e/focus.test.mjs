// Where the keyboard goes, typed through the X server as a person types: after a new or opened
// document, a tab switch, a menu entry, a dialog and source mode, the next keys land in the
// document; an inserted formula is not replaced by them; the zoom keeps the window's frame inside it.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, focusWindow, pressKeys, startApp, startDisplay, tempDir, waitFor, windowsOf, xdotool } from "./harness.mjs";
import { spyDialogs, waitForTabs } from "./shell_helpers.mjs";

let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

/** Starts the program and gives its window the keyboard, as a click on it would. */
const start = async (args = []) => focusWindow(await startApp({ display, args }));
const keys = (...names) => pressKeys(display, ...names);
const type = (text) => xdotool(display, "type", "--delay", 40, text);

/** The shown document's text, block by block. */
const blocks = (app) =>
  app.evaluate(() => {
    const { doc } = document.querySelector(".tiptap").editor.state;
    return doc.content.content.map((block) => (block.type.name === "mathBlock" ? `$$${block.attrs.latex}$$` : block.textContent));
  });

const waitForBlocks = (app, expected) =>
  waitFor(async () => JSON.stringify(await blocks(app)) === JSON.stringify(expected), { what: `the blocks ${JSON.stringify(expected)}` }).catch(
    async (error) => {
      error.message += `; they are ${JSON.stringify(await blocks(app))}`;
      throw error;
    },
  );

/** Clicks the centre of the first element matching the selector whose text starts with `text`, through the X server. */
async function click(app, selector, text = "") {
  const box = await waitFor(
    () =>
      app.evaluate(
        (sel, label) => {
          const found = [...document.querySelectorAll(sel)].find((element) => element.textContent.startsWith(label));
          const rect = found?.getBoundingClientRect();
          return rect && rect.width > 0 ? { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 } : null;
        },
        selector,
        text,
      ),
    { what: `${selector} ${text}` },
  );
  await xdotool(display, "mousemove", "--window", app.windowId, Math.round(box.x), Math.round(box.y));
  await xdotool(display, "click", 1);
}

const openMenus = (app) => app.evaluate(() => [...document.querySelectorAll(".menu-list")].map((list) => list.dataset.menu));

test("Ctrl+N, an opened file and the settings dialog leave the keyboard in the document", async () => {
  const file = join(tempDir(), "opened.md");
  writeFileSync(file, "first line\n\nsecond line");
  const app = await start();
  await keys("ctrl+n");
  await waitForTabs(app, [{ name: "未命名.md", modified: false, shown: true }]);
  await type("hello");
  await waitForBlocks(app, ["hello"]);

  await spyDialogs(app, { open: file });
  await keys("ctrl+o");
  await waitForTabs(app, [
    { name: "未命名.md", modified: true, shown: false },
    { name: "opened.md", modified: false, shown: true },
  ]);
  await type("Top ");
  await waitForBlocks(app, ["Top first line", "second line"]);

  await click(app, ".menu-label", "帮助");
  await click(app, ".menu-entry", "设置");
  await click(app, '[role="dialog"] button[title="关闭"]');
  await waitFor(async () => !(await app.evaluate(() => document.querySelector('[role="dialog"]'))), { what: "the dialog to close" });
  await type("again ");
  await waitForBlocks(app, ["Top again first line", "second line"]);
  await app.stop();
});

test("a switched-to tab, by a click or by Ctrl+Tab, takes the keyboard with its caret where it was", async () => {
  const dir = tempDir();
  const [a, b] = ["a.md", "b.md"].map((name) => join(dir, name));
  writeFileSync(a, "alpha");
  writeFileSync(b, "beta");
  const app = await start([a]);
  await waitForTabs(app, [{ name: "a.md", modified: false, shown: true }]);
  await spyDialogs(app, { open: b });
  await keys("ctrl+o");
  await waitForTabs(app, [
    { name: "a.md", modified: false, shown: false },
    { name: "b.md", modified: false, shown: true },
  ]);
  await type("B");
  await waitForBlocks(app, ["Bbeta"]);

  await click(app, '[role="tab"]', "a.md");
  await waitForTabs(app, [
    { name: "a.md", modified: false, shown: true },
    { name: "b.md", modified: true, shown: false },
  ]);
  await keys("End");
  await type("A");
  await waitForBlocks(app, ["alphaA"]);

  await keys("ctrl+Tab");
  await waitFor(async () => (await blocks(app))[0].startsWith("B"), { what: "Ctrl+Tab to show b.md" });
  await type("y");
  await waitForBlocks(app, ["Bybeta"]);
  await keys("ctrl+shift+Tab");
  await waitFor(async () => (await blocks(app))[0].startsWith("alpha"), { what: "Ctrl+Shift+Tab to show a.md" });
  await type("z");
  await waitForBlocks(app, ["alphaAz"]);
  await app.stop();
});

test("the shown tab stays inside the tab strip, however many tabs there are", async () => {
  const app = await start();
  for (let i = 0; i < 30; i++) await keys("ctrl+n");
  await waitFor(() => app.evaluate(() => document.querySelectorAll('[role="tab"]').length === 30), { what: "thirty tabs" });
  const shownInStrip = () =>
    app.evaluate(() => {
      const strip = document.querySelector('[role="tablist"]').getBoundingClientRect();
      const tab = document.querySelector('[role="tab"][aria-selected="true"]').getBoundingClientRect();
      return tab.left >= strip.left - 0.5 && tab.right <= strip.right + 0.5;
    });
  assert.equal(await app.evaluate(() => document.querySelector('[role="tablist"]').scrollWidth > innerWidth), true, "the tabs overflow");
  assert.equal(await shownInStrip(), true, "the last one, just made");
  await keys("ctrl+Tab"); // round to the first
  await waitFor(() => app.evaluate(() => document.querySelector('[role="tab"]').getAttribute("aria-selected") === "true"), { what: "the first tab" });
  assert.equal(await shownInStrip(), true, "the first one");
  await keys("ctrl+shift+Tab");
  await waitFor(shownInStrip, { what: "the last tab in view again" });
  await app.stop();
});

test("menu entries and source mode leave the keyboard in the document; a menu label does not keep it", async () => {
  const app = await start();
  await keys("ctrl+n");
  await type("title");
  await waitForBlocks(app, ["title"]);

  await click(app, ".menu-label", "插入");
  await click(app, ".menu-entry", "标题 1");
  await type(" one");
  await waitForBlocks(app, ["title one", ""]); // the editor keeps a paragraph after a last heading
  assert.equal(await app.evaluate(() => document.querySelector(".tiptap h1")?.textContent), "title one");

  // A label opened and closed again by the mouse: Space then types a blank, it does not reopen the menu.
  await click(app, ".menu-label", "视图");
  await click(app, ".menu-label", "视图");
  assert.deepEqual(await openMenus(app), []);
  await keys("space");
  await type("x");
  await waitForBlocks(app, ["title one x", ""]);
  assert.deepEqual(await openMenus(app), []);

  await keys("ctrl+slash");
  await app.page.waitForSelector(".source-area .cm-content");
  await waitFor(() => app.evaluate(() => document.activeElement?.classList.contains("cm-content")), { what: "the source text to have the keyboard" });
  await keys("ctrl+Home", "End");
  await type(" src");
  await keys("ctrl+slash");
  await waitFor(async () => !(await app.evaluate(() => document.querySelector(".source-area"))), { what: "source mode to end" });
  await type("Lead ");
  await waitFor(async () => (await blocks(app))[0] === "Lead title one x src", { what: "the typing at the start of the document" });
  await app.stop();
});

test("an inserted block formula keeps the caret after it, and the prompt is titled Tolve", async () => {
  const app = await start();
  await keys("ctrl+n");
  await click(app, ".menu-label", "插入");
  await click(app, ".menu-entry", "数学公式（块级）");
  const prompt = await waitFor(async () => (await windowsOf(display, app.pid, "^Tolve$")).find((id) => id !== app.windowId), {
    what: "the prompt window titled Tolve",
  });
  await xdotool(display, "windowfocus", "--sync", prompt);
  await type("x^2");
  await keys("Return");
  await waitForBlocks(app, ["$$x^2$$", ""]);
  await waitFor(() => app.evaluate(() => document.hasFocus()), { what: "the window's focus back" });
  await type("after");
  await waitForBlocks(app, ["$$x^2$$", "after"]);

  // A cancelled prompt gives the keyboard back to where it was.
  await keys("ctrl+k");
  const linkPrompt = await waitFor(async () => (await windowsOf(display, app.pid, "^Tolve$")).find((id) => id !== app.windowId), {
    what: "the link prompt",
  });
  await xdotool(display, "windowfocus", "--sync", linkPrompt);
  await keys("Escape");
  await waitFor(() => app.evaluate(() => document.hasFocus()), { what: "the window's focus back" });
  await type(" too");
  await waitForBlocks(app, ["$$x^2$$", "after too"]);
  await app.stop();
});

test("the first key typed into an empty document given the focus by the element alone lands first", async () => {
  const app = await start();
  await keys("ctrl+n");
  await waitForTabs(app, [{ name: "未命名.md", modified: false, shown: true }]);
  await app.evaluate(() => {
    document.activeElement?.blur();
    document.querySelector(".tiptap").focus();
  });
  await type("hello");
  await waitForBlocks(app, ["hello"]);
  await app.stop();
});

test("zoomed in to 2 and out to 0.5, the title bar and the status bar stay inside the window and fill it", async () => {
  const app = await start();
  await keys("ctrl+n");
  /** The window's corners hold the title bar (top) and the status bar (bottom); the close button is in the top row. */
  const frameAtCorners = () =>
    app.evaluate(() => {
      const at = (x, y) => document.elementFromPoint(x, y);
      const inside = (selector, element) => !!element && !!element.closest(selector);
      const { innerWidth: w, innerHeight: h } = window;
      const topRow = Array.from({ length: 100 }, (_, i) => at(w - 1 - 2 * i, 8));
      return {
        menus: inside(".titlebar", at(4, 4)),
        titleRight: inside(".titlebar", at(w - 4, 4)),
        closeButton: topRow.some((element) => inside('[aria-label="关闭"]', element)),
        statusLeft: inside("footer", at(4, h - 3)),
        statusRight: inside("footer", at(w - 4, h - 3)),
        // Half the window below the document's end: measured against the 32 px status bar, so
        // that it does not matter in which pixels the engine reports boxes of the zoomed body.
        spacerHalfWindow:
          Math.abs(
            document.getElementById("editor-spacer").getBoundingClientRect().height / document.querySelector("footer").getBoundingClientRect().height -
              h / 2 / parseFloat(document.body.style.zoom) / 32,
          ) < 0.05,
      };
    });
  const framed = { menus: true, titleRight: true, closeButton: true, statusLeft: true, statusRight: true, spacerHalfWindow: true };
  for (let i = 0; i < 10; i++) await keys("ctrl+equal");
  await waitFor(() => app.evaluate(() => document.body.style.zoom === "2"), { what: "the zoom 2" });
  assert.deepEqual(await frameAtCorners(), framed);
  for (let i = 0; i < 15; i++) await keys("ctrl+minus");
  await waitFor(() => app.evaluate(() => Math.abs(parseFloat(document.body.style.zoom) - 0.5) < 1e-9), { what: "the zoom 0.5" });
  assert.deepEqual(await frameAtCorners(), framed);
  await app.stop();
});
