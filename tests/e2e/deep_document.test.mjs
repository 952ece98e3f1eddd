// A long document of tables, nested lists and code, typed into with keys of the X server: jumps
// show their target although far blocks were only estimated, and text typed deep inside a block
// lands where the caret is.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";

const SECTIONS = 700;
let display, app, file;

/** One page of reference: its heights are far from what a block's text suggests. */
const section = (i) =>
  [
    `## Function ${i}`,
    `What function ${i} does, in a sentence long enough to wrap on a narrow window, or not.`,
    `| name | type | meaning |\n| --- | --- | --- |\n| a${i} | number | the first |\n| b${i} | string | cell ${i} |`,
    `- item ${i}\n  - child ${i}\n    - grandchild ${i}\n- last ${i}`,
    "```js\n" + Array.from({ length: 6 }, (_, k) => `const line${k} = ${i} * ${k};`).join("\n") + "\n```",
  ].join("\n\n");

before(async () => {
  display = await startDisplay();
  file = join(tempDir(), "reference.md");
  writeFileSync(file, `${Array.from({ length: SECTIONS }, (_, i) => section(i)).join("\n\n")}\n\nThe last paragraph.\n`);
  app = await startApp({ display, args: [file] });
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap")?.editor?.state.doc.lastChild.textContent === "The last paragraph."), {
    what: "the whole document",
    timeout: 60000,
  });
  await xdotool(display, "windowfocus", "--sync", await app.window());
  await waitFor(() => app.evaluate(() => document.hasFocus()), { what: "the window's focus" });
});
after(cleanUp);

const keys = async (...names) => {
  for (const name of names) await xdotool(display, "key", name);
};
const type = (text) => keys(...[...text].map((char) => (char === " " ? "space" : char)));

/** Whether the caret is drawn inside the editor's visible area, in a laid-out block. */
const caretOnScreen = () =>
  app.evaluate(() => {
    const view = document.querySelector(".tiptap").editor.view;
    const { node } = view.domAtPos(view.state.selection.head);
    const element = node.nodeType === Node.TEXT_NODE ? node.parentElement : node;
    const box = element.getBoundingClientRect();
    const screen = document.getElementById("editor-scroll").getBoundingClientRect();
    return box.height > 0 && box.bottom > screen.top && box.top < screen.bottom;
  });

/** The text of the top-level block holding the caret. */
const caretBlockText = () => app.evaluate(() => document.querySelector(".tiptap").editor.state.selection.$head.node(1).textContent);

/** Puts the caret right after `text` (found in the document) and waits for it to be shown. */
async function caretAfter(text) {
  await app.evaluate((text) => {
    const editor = document.querySelector(".tiptap").editor;
    let found = -1;
    editor.state.doc.descendants((node, pos) => {
      if (found < 0 && node.isText && node.text.includes(text)) found = pos + node.text.indexOf(text) + text.length;
      return found < 0;
    });
    editor.view.focus();
    editor.chain().setTextSelection(found).scrollIntoView().run();
  }, text);
  await waitFor(caretOnScreen, { what: `the caret after ${text} on screen` });
}

const save = async (probe) => {
  await keys("ctrl+s");
  await waitFor(() => readFileSync(file, "utf8").includes(probe), { what: "the save", timeout: 30000 });
  return readFileSync(file, "utf8");
};

test("Ctrl+End shows the end of the document, and what is typed there lands at the end", async () => {
  await caretAfter("What function 350 does");
  await keys("ctrl+End");
  await waitFor(async () => (await caretOnScreen()) && (await caretBlockText()) === "The last paragraph.", { what: "the end on screen" });
  await type(" Typed at the end");
  await waitFor(async () => (await caretBlockText()) === "The last paragraph. Typed at the end", { what: "the typed text" });
  assert.ok(await caretOnScreen(), "the caret stays on screen while typing");
  const saved = await save("Typed at the end");
  assert.ok(saved.trimEnd().endsWith("The last paragraph. Typed at the end"));
});

test("Ctrl+Home shows the start again", async () => {
  await keys("ctrl+Home");
  await waitFor(async () => (await caretOnScreen()) && (await caretBlockText()) === "Function 0", { what: "the start on screen" });
});

test("text typed in a table cell and a list item three deep, mid-document, lands in them", async () => {
  await caretAfter("cell 401");
  await type(" typed in cell");
  await caretAfter("grandchild 402");
  await type(" typed deep");
  const saved = await save("typed deep");
  assert.ok(saved.includes("| b401 | string | cell 401 typed in cell |"), "the cell's row");
  assert.ok(saved.includes("- item 402\n  - child 402\n    - grandchild 402 typed deep\n- last 402"), "the list item, at its depth");
  // nothing else changed
  const expected = `${Array.from({ length: SECTIONS }, (_, i) => section(i)).join("\n\n")}\n\nThe last paragraph. Typed at the end\n`
    .replace("cell 401 |", "cell 401 typed in cell |")
    .replace("grandchild 402\n", "grandchild 402 typed deep\n");
  assert.equal(saved, expected);
});
