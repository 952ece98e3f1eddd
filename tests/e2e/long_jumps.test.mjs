// Jumps in long documents of mixed blocks, through the X server's keys: each one shows its target,
// the caret where the document says it is, with the document's own blocks on screen (no spacer
// standing in), and keys typed afterwards land there.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";

const SECTIONS = 700;

/** A page of reference text: a heading, prose, a table, nested lists, a code block and a quote. */
const section = (n) =>
  [
    `## function${n}(value)`,
    `Section ${n} says what the function does with the value it is given, and what it gives back.`,
    `| name | type | description |\n| --- | --- | --- |\n| \`value\` | number | the value of section ${n} |\n| \`options\` | object | how section ${n} goes on |`,
    `- first point of section ${n}\n- second point\n  - nested point\n    - deeper point of section ${n}`,
    "```js\n" + Array.from({ length: 5 }, (_, line) => `const line${line} = compute(${n}, ${line});`).join("\n") + "\n```",
    `> A note on section ${n}.`,
  ].join("\n\n");

let display, app;

before(async () => {
  display = await startDisplay();
  const file = join(tempDir(), "reference.md");
  writeFileSync(file, `${Array.from({ length: SECTIONS }, (_, n) => section(n)).join("\n\n")}\n\nThe last paragraph.\n`);
  app = await startApp({ display, args: [file] });
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap")?.editor?.state.doc.lastChild?.textContent === "The last paragraph."), {
    what: "the whole document",
    timeout: 60000,
  });
  await xdotool(display, "windowfocus", "--sync", await app.window());
});
after(cleanUp);

/**
 * The caret's place in the document, and whether the screen shows it: the caret drawn where the
 * editor's selection is, inside the editor's area, and no spacer on that area.
 */
const caret = () =>
  app.evaluate(() => {
    const view = document.querySelector(".tiptap").editor.view;
    const { head } = view.state.selection;
    const screen = document.getElementById("editor-scroll").getBoundingClientRect();
    const spacerOnScreen = [...document.getElementsByClassName("offscreen-spacer")].some((spacer) => {
      const box = spacer.getBoundingClientRect();
      return box.height > 0 && box.bottom > screen.top + 1 && box.top < screen.bottom - 1;
    });
    let box;
    try {
      box = view.coordsAtPos(head);
    } catch {
      return { head, shown: false };
    }
    const inDom = view.dom.ownerDocument.getSelection().focusNode;
    const drawn = inDom && view.dom.contains(inDom) && view.posAtDOM(inDom, view.dom.ownerDocument.getSelection().focusOffset) === head;
    return { head, shown: !spacerOnScreen && drawn && box.bottom > screen.top && box.top < screen.bottom };
  });

async function caretIntoMiddle() {
  await app.evaluate(() => {
    const editor = document.querySelector(".tiptap").editor;
    let pos = -1;
    editor.state.doc.descendants((node, at) => {
      if (pos < 0 && node.isText && node.text.startsWith("Section 350 says")) pos = at + 10;
      return pos < 0;
    });
    editor.view.focus();
    editor.chain().setTextSelection(pos).scrollIntoView().run();
  });
  await waitFor(async () => (await caret()).shown, { what: "the caret in the middle shown" });
}

test("PageDown and PageUp move the caret a screen at a time and show it, however the blocks around it are laid out", async () => {
  await caretIntoMiddle();
  for (const [key, down] of [["Next", true], ["Next", true], ["Next", true], ["Next", true], ["Prior", false], ["Prior", false]]) {
    const before = (await caret()).head;
    await xdotool(display, "key", key);
    // the screen may move the caret's blocks while it lays them out; it settles with the caret shown
    const after = await waitFor(
      async () => {
        const now = await caret();
        return now.head !== before && now.shown && now;
      },
      { what: `the caret moved by ${key} and shown`, timeout: 5000 },
    ).catch(async (error) => assert.fail(`${error.message}; the caret stands at ${JSON.stringify(await caret())}, at ${before} before`));
    assert.equal(after.head > before, down, `${key} moves the caret ${down ? "down" : "up"}`);
  }
  const before = await app.evaluate(() => document.querySelector(".tiptap").editor.state.selection.$head.parent.textContent);
  await xdotool(display, "type", "xyz");
  await waitFor(
    () => app.evaluate((before) => document.querySelector(".tiptap").editor.state.selection.$head.parent.textContent.replace("xyz", "") === before, before),
    { what: "the keys typed where the caret is" },
  );
});

test("a scroll far away, as a drag of the scroll bar makes, is covered by the document's blocks once the window has moved there", async () => {
  for (const fraction of [0.2, 0.35, 0.5, 0.65, 0.8, 0.3]) {
    // frame by frame from the scroll: the laid-out window's moves, until no spacer is on screen
    const moves = await app.evaluate(
      (fraction) =>
        new Promise((done) => {
          const editor = document.querySelector(".tiptap").editor;
          const offscreen = editor.state.plugins.find((plugin) => plugin.key.startsWith("offscreenBlocks"));
          const scroller = document.getElementById("editor-scroll");
          const spacers = document.getElementsByClassName("offscreen-spacer");
          const covered = () => {
            const screen = scroller.getBoundingClientRect();
            return ![...spacers].some((spacer) => {
              const box = spacer.getBoundingClientRect();
              return box.height > 0 && box.bottom > screen.top + 1 && box.top < screen.bottom - 1;
            });
          };
          const windowNow = () => JSON.stringify(offscreen.getState(editor.state).window);
          let window = windowNow();
          let moved = 0;
          const started = performance.now();
          scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * fraction;
          const check = () => {
            if (windowNow() !== window) {
              window = windowNow();
              moved++;
            }
            if (moved > 0 && covered()) return done(moved);
            if (performance.now() - started > 10000) return done(`not covered after ${moved} moves`);
            requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        }),
      fraction,
    );
    // the first move lays out the blocks the screen shows: estimates of the blocks above it no longer move them away
    assert.equal(moves, 1, `window moves until the screen at ${fraction * 100} % was covered`);
    await new Promise((done) => setTimeout(done, 300));
  }
});

test("a scroll that comes right after a jump, before the next frame, is left where the user put it", async () => {
  // The scroll after the jump's own work, before any frame: the keepers first look after both.
  // Frames are watched for as long as a jump's caret may be brought back, and the screen must
  // never go back to it.
  const { wanted, lowest } = await app.evaluate(
    () =>
      new Promise((done) => {
        const editor = document.querySelector(".tiptap").editor;
        const scroller = document.getElementById("editor-scroll");
        editor.view.focus();
        editor.chain().setTextSelection(1).scrollIntoView().run();
        const wanted = Math.round((scroller.scrollHeight - scroller.clientHeight) * 0.4);
        queueMicrotask(() => {
          scroller.scrollTop = wanted;
          let lowest = scroller.scrollTop;
          const started = performance.now();
          const watch = () => {
            lowest = Math.min(lowest, scroller.scrollTop);
            if (performance.now() - started > 1500) done({ wanted, lowest });
            else requestAnimationFrame(watch);
          };
          requestAnimationFrame(watch);
        });
      }),
  );
  // the blocks laid out where the screen went may shift it by their measured heights, not by a screen
  assert.ok(lowest > wanted - 800, `the screen went back from ${wanted} to ${lowest}`);
});
