// The block source reveal, focus mode and typewriter mode on the real program, driven through the
// X server as a person would: a heading's level changed in its source box, the dimmed blocks of
// focus mode and its return after a restart, the caret's line held in the middle while typing.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, focusWindow, freshUser, pressKeys, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";

let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

/** Starts the program on a file and gives its window the keyboard; waits for `firstText` shown. */
async function start(file, firstText, user = freshUser()) {
  const app = await focusWindow(await startApp({ display, args: file ? [file] : [], user }));
  if (firstText) {
    await waitFor(() => app.evaluate((text) => document.querySelector(".tiptap")?.editor?.state.doc.firstChild?.textContent === text, firstText), {
      what: "the document",
    });
  }
  return app;
}

const keys = (...names) => pressKeys(display, ...names);
const type = (text) => xdotool(display, "type", "--delay", 60, text);

/** Clicks a page point (CSS pixels of the page) through the X server. */
async function clickAt(app, { x, y }) {
  await xdotool(display, "mousemove", "--window", app.windowId, Math.round(x), Math.round(y));
  await xdotool(display, "click", 1);
}

/** The middle of the first element matching the selector whose text starts with `text`, once it has a size. */
const centreOf = (app, selector, text = "") =>
  waitFor(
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

async function menuEntry(app, menu, entry) {
  await clickAt(app, await centreOf(app, ".menu-label", menu));
  await clickAt(app, await centreOf(app, ".menu-entry", entry));
}

const menuText = async (app, menu, entry) => {
  await clickAt(app, await centreOf(app, ".menu-label", menu));
  const text = await app.evaluate((label) => [...document.querySelectorAll(".menu-entry")].find((element) => element.textContent.startsWith(label))?.textContent, entry);
  await keys("Escape");
  await waitFor(() => app.evaluate(() => document.querySelectorAll(".menu-list").length === 0), { what: "the menu closed" }).catch(async () => {
    await clickAt(app, await centreOf(app, ".menu-label", menu));
  });
  return text;
};

/** Top-level blocks: their text and their drawn opacity, once no transition is under way. */
const blockLook = (app) =>
  app.evaluate(() =>
    [...document.querySelector(".tiptap").children].map((element) => [element.textContent.trim(), Number(getComputedStyle(element).opacity)]),
  );

/** The caret's line: its top against the middle of the editor area, and the area's scroll offset. */
const caretPlace = (app) =>
  app.evaluate(() => {
    const { view } = document.querySelector(".tiptap").editor;
    const area = document.getElementById("editor-scroll");
    const box = area.getBoundingClientRect();
    return { fromMiddle: view.coordsAtPos(view.state.selection.head).top - (box.top + area.clientHeight / 2), scrollTop: area.scrollTop };
  });

test("a level-2 heading revealed, made level 3 in its box and applied", async () => {
  const file = join(tempDir(), "reveal.md");
  writeFileSync(file, "Intro words\n\n## Title words\n\nAfter words\n");
  const app = await start(file, "Intro words");

  await clickAt(app, await centreOf(app, ".tiptap h2", "Title"));
  const label = await waitFor(
    () =>
      app.evaluate(() => {
        const element = document.querySelector(".tiptap h2 .block-type-label");
        if (!element) return null;
        const box = element.getBoundingClientRect();
        const text = document.querySelector(".tiptap h2").getBoundingClientRect();
        return { label: element.dataset.label, title: element.title, x: box.x + box.width / 2, y: box.y + box.height / 2, right: box.right, textLeft: text.left, width: box.width };
      }),
    { what: "the heading's label" },
  );
  assert.deepEqual([label.label, label.title, label.width], ["h2", "点击切换源码显示", 28]);
  assert.ok(label.right <= label.textLeft - 7, `the label stands in the margin: ${JSON.stringify(label)}`);

  await clickAt(app, label);
  const source = await waitFor(
    () => app.evaluate(() => {
      const box = document.querySelector("pre.block-source");
      return box && document.activeElement === box ? box.innerText : null;
    }),
    { what: "the source box with the keyboard" },
  ).catch(async (error) => {
    error.message += `; ${await app.evaluate(() => [document.querySelector(".tiptap").outerHTML.slice(0, 600), document.activeElement?.outerHTML.slice(0, 100)].join(" | "))}`;
    throw error;
  });
  assert.equal(source, "## Title words");
  assert.equal(await app.evaluate(() => getComputedStyle(document.querySelector(".tiptap h2")).display), "none");

  await keys("Home");
  await type("#");
  await waitFor(() => app.evaluate(() => document.querySelector("pre.block-source").innerText === "### Title words"), { what: "the typed number sign" });
  await clickAt(app, await centreOf(app, ".block-source-wrap > .block-type-label"));
  await waitFor(
    () => app.evaluate(() => {
      const { doc } = document.querySelector(".tiptap").editor.state;
      return doc.child(1).type.name === "heading" && doc.child(1).attrs.level === 3 && doc.child(1).textContent === "Title words";
    }),
    { what: "a level-3 heading" },
  );
  assert.equal(await app.evaluate(() => document.querySelector("pre.block-source")), null);
  // The caret stands at the start of the heading, and the keys go there.
  await type("New ");
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap h3")?.textContent === "New Title words"), { what: "typing at the heading's start" });
  await app.stop();
});

test("focus mode dims all but the caret's block, follows the caret and comes back after a restart; typewriter mode does not", async () => {
  const file = join(tempDir(), "focus.md");
  writeFileSync(file, "First paragraph\n\nSecond paragraph\n\nThird paragraph\n\n- an item\n- another item\n\nLast paragraph\n");
  const user = freshUser();
  const app = await start(file, "First paragraph", user);
  await menuEntry(app, "视图", "焦点模式");
  await clickAt(app, await centreOf(app, ".tiptap > p", "Third"));
  const dimmedBut = (lit) => (look) => look.every(([text, opacity]) => opacity === (text.startsWith(lit) ? 1 : 0.25));
  await waitFor(async () => dimmedBut("Third")(await blockLook(app)), { what: "all but the third paragraph dimmed" }).catch(async (error) => {
    error.message += `; ${JSON.stringify(await blockLook(app))}`;
    throw error;
  });
  await keys("Down");
  await waitFor(async () => dimmedBut("an item")(await blockLook(app)), { what: "the list lit, as a whole" });
  await keys("Up", "Up");
  await waitFor(async () => dimmedBut("Second")(await blockLook(app)), { what: "the second paragraph lit" });
  assert.equal(await menuText(app, "视图", "焦点模式"), "焦点模式 ✓");
  await menuEntry(app, "视图", "打字机模式");
  await waitFor(() => app.evaluate(() => getComputedStyle(document.getElementById("editor-scroll")).paddingTop !== "48px"), { what: "typewriter mode on" });

  void app.evaluate(() => window.tolve.appWindow.close()).catch(() => {});
  assert.equal((await app.exited).code, 0);

  const again = await start(file, "First paragraph", user);
  assert.equal(await again.evaluate(() => document.querySelector(".tiptap").classList.contains("focus-mode")), true);
  assert.equal(await again.evaluate(() => getComputedStyle(document.getElementById("editor-scroll")).paddingTop), "48px");
  assert.equal(await menuText(again, "视图", "焦点模式"), "焦点模式 ✓");
  assert.equal((await menuText(again, "视图", "打字机模式")).trim(), "打字机模式");
  await clickAt(again, await centreOf(again, ".tiptap > p", "Last"));
  await waitFor(async () => dimmedBut("Last")(await blockLook(again)), { what: "the last paragraph lit after the restart" });

  await menuEntry(again, "视图", "焦点模式");
  await waitFor(async () => (await blockLook(again)).every(([, opacity]) => opacity === 1), { what: "nothing dimmed once off" });
  await again.stop();
});

test("typewriter mode keeps the caret's line at the middle while typing, and gives back the 48 px inset when off", async () => {
  const file = join(tempDir(), "typewriter.md");
  const lines = Array.from({ length: 120 }, (_, index) => `Paragraph number ${index + 1} of the typewriter test.`);
  writeFileSync(file, lines.join("\n\n"));
  const app = await start(file, lines[0]);
  await clickAt(app, await centreOf(app, ".tiptap > p", "Paragraph number 3 "));
  await menuEntry(app, "视图", "打字机模式");
  const inset = await app.evaluate(() => [parseFloat(getComputedStyle(document.getElementById("editor-scroll")).paddingTop), innerHeight / 2 - 15]);
  assert.ok(Math.abs(inset[0] - inset[1]) < 1, `half the window less 15 px: ${inset}`);
  // Turned on, the caret's line goes to the middle, even on the first lines of the document.
  await waitFor(async () => Math.abs((await caretPlace(app)).fromMiddle) < 2, { what: "the caret's line at the middle" });

  for (const text of ["typed ", "more "]) {
    await type(text);
    await keys("Return");
    await waitFor(async () => Math.abs((await caretPlace(app)).fromMiddle) < 2, { what: `the new line at the middle after "${text}"` }).catch(async (error) => {
      error.message += `; ${JSON.stringify(await caretPlace(app))}`;
      throw error;
    });
  }
  // Arrow keys move the caret, not the document; the next character brings the line back.
  const still = await caretPlace(app);
  await keys("Down", "Down", "Down");
  await waitFor(async () => (await caretPlace(app)).fromMiddle > 20, { what: "the caret below the middle" });
  assert.equal((await caretPlace(app)).scrollTop, still.scrollTop);
  await type("x");
  await waitFor(async () => Math.abs((await caretPlace(app)).fromMiddle) < 2, { what: "the line back at the middle" });

  await menuEntry(app, "视图", "打字机模式");
  await waitFor(() => app.evaluate(() => getComputedStyle(document.getElementById("editor-scroll")).paddingTop === "48px"), { what: "the 48 px inset back" });
  // Ordinary scrolling again: a jump to the end shows the caret there.
  await keys("ctrl+End");
  await waitFor(
    () =>
      app.evaluate(() => {
        const { view } = document.querySelector(".tiptap").editor;
        const area = document.getElementById("editor-scroll").getBoundingClientRect();
        const caret = view.coordsAtPos(view.state.selection.head);
        return caret.top >= area.top && caret.bottom <= area.bottom;
      }),
    { what: "the caret scrolled into view at the end" },
  );
  await app.stop();
});
