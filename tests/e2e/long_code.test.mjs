// A long fenced code block in the real program: typed keys reach the block's text, the typed
// line is highlighted at once, undo, saving and the keys that leave the block work as in any
// code block.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor } from "./harness.mjs";

const LINES = 3000;
const code = Array.from({ length: LINES }, (_, i) => `const value${i} = compute(${i}, "text ${i}"); // line ${i}`).join("\n");
const original = `# Code\n\n\`\`\`javascript\n${code}\n\`\`\`\n\nAfter the code.`;
let display, app, file;

before(async () => {
  display = await startDisplay();
  file = join(tempDir(), "code.md");
  writeFileSync(file, `${original}\n`);
  app = await startApp({ display, args: [file] });
  await waitFor(() => app.evaluate(() => !!document.querySelector(".tiptap pre .cm-content")), { what: "the code view", timeout: 60000 });
});
after(cleanUp);

const press = async (key, modifier) => {
  if (modifier) await app.page.keyboard.down(modifier);
  await app.page.keyboard.press(key);
  if (modifier) await app.page.keyboard.up(modifier);
};

async function save() {
  const before = readFileSync(file, "utf8");
  await press("s", "Control");
  await waitFor(() => readFileSync(file, "utf8") !== before, { what: "the save" });
  return readFileSync(file, "utf8").trimEnd();
}

/** Scrolls the line reading `text` into the middle of the screen and clicks its end. */
async function clickLine(text) {
  const point = await waitFor(
    () =>
      app.evaluate((text, lines) => {
        const line = [...document.querySelectorAll(".tiptap pre .cm-line")].find((element) => element.textContent.startsWith(text));
        const box = line?.getBoundingClientRect();
        if (box && box.top > 100 && box.bottom < innerHeight - 100) return { x: box.left + 20, y: box.top + box.height / 2 };
        const scroller = document.getElementById("editor-scroll");
        // drawn but off screen: the code view's heights of lines not drawn are estimates
        if (box) {
          scroller.scrollTop += box.top - innerHeight / 2;
          return null;
        }
        // not drawn yet: scroll to where the line should be, and look again
        const block = document.querySelector(".tiptap pre");
        const index = Number(text.match(/value(\d+)/)[1]);
        const top = block.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
        scroller.scrollTop = top + (block.offsetHeight * index) / lines - scroller.clientHeight / 2;
        return null;
      }, text, LINES),
    { what: `the line ${text} on screen` },
  );
  await app.page.mouse.click(point.x, point.y);
  await press("End");
}

test("a line typed in the middle is in the text at once, highlighted in the next frame, and saved", async () => {
  await clickLine("const value1500 ");
  await press("Enter");
  await app.page.keyboard.type("let typed = 42;");
  // the frame after the last key shows the new line with its tokens
  const tokens = await app.evaluate(
    () =>
      new Promise((done) =>
        requestAnimationFrame(() => {
          const line = [...document.querySelectorAll(".tiptap pre .cm-line")].find((element) => element.textContent === "let typed = 42;");
          done(line ? [...line.querySelectorAll("[class^='hljs-']")].map((span) => `${span.className}:${span.textContent}`) : null);
        }),
      ),
  );
  assert.deepEqual(tokens, ["hljs-keyword:let", "hljs-number:42"]);
  const saved = await save();
  assert.equal(saved, original.replace('// line 1500\n', '// line 1500\nlet typed = 42;\n'));
});

test("undo takes the typing back", async () => {
  await press("z", "Control");
  await waitFor(() => app.evaluate(() => ![...document.querySelectorAll(".tiptap pre .cm-line")].some((line) => line.textContent.includes("typed"))), {
    what: "the typed line gone",
  });
  assert.equal(await save(), original);
});

test("the down arrow at the block's end, and Enter three times there, leave the block", async () => {
  await clickLine(`const value${LINES - 1} `);
  await press("ArrowDown");
  await app.page.keyboard.type("Below. ");
  assert.equal(await save(), original.replace("After the code.", "Below. After the code."));

  await clickLine(`const value${LINES - 1} `);
  await press("Enter");
  await press("Enter");
  await press("Enter");
  await app.page.keyboard.type("New paragraph");
  assert.equal(await save(), original.replace("After the code.", "New paragraph\n\nBelow. After the code."));
});

test("arrow keys carry the caret into the block and out of it, and Ctrl+End leaves it for the document's end", async () => {
  const heading = await app.evaluate(() => {
    document.getElementById("editor-scroll").scrollTop = 0;
    const box = document.querySelector(".tiptap > h1").getBoundingClientRect();
    return { x: box.left + 10, y: box.top + box.height / 2 };
  });
  await app.page.mouse.click(heading.x, heading.y);
  await press("End");
  await press("ArrowDown");
  await app.page.keyboard.type("X");
  await press("ArrowUp");
  await app.page.keyboard.type("!");
  await press("ArrowDown");
  await press("End", "Control");
  await app.page.keyboard.type(" Z");
  const saved = await save();
  assert.ok(saved.startsWith("# Code!\n\n```javascript\nXconst value0 = "), saved.slice(0, 80));
  assert.ok(saved.endsWith("After the code. Z"), saved.slice(-80));
});

test("the editor given the focus back and the caret put after the block from inside it, the screen stays there", async () => {
  await clickLine("const value1200 ");
  await app.page.keyboard.type(" ");
  // the editor takes the focus (its selection still in the block), then a command puts the caret
  // after the block and scrolls there
  await app.evaluate(() => {
    const editor = document.querySelector(".tiptap").editor;
    editor.view.focus();
    editor.chain().setTextSelection(editor.state.doc.content.size - 1).scrollIntoView().run();
  });
  // on screen for several frames in a row: the code view must not pull the screen back to its line
  await waitFor(
    () =>
      app.evaluate(
        () =>
          new Promise((done) => {
            let frames = 0;
            const check = () => {
              const last = document.querySelector(".tiptap").lastElementChild.getBoundingClientRect();
              if (!(last.height > 0 && last.top >= 0 && last.bottom <= innerHeight)) return done(false);
              if (++frames === 10) return done(true);
              requestAnimationFrame(check);
            };
            requestAnimationFrame(check);
          }),
      ),
    { what: "the paragraph after the block kept on screen", timeout: 5000 },
  );
  await press("z", "Control");
});

test("the caret put after a block of long wrapped lines stays on screen while the block measures the lines it shows", async () => {
  // a file of its own: lines that wrap, so that the code view's estimated heights are off
  const wrapped = Array.from({ length: 2000 }, (_, i) => (i % 4 === 0 ? `const long${i} = "${"wrapped text ".repeat(40)}";` : `let short${i} = ${i};`)).join("\n");
  const other = join(tempDir(), "wrapped.md");
  writeFileSync(other, `# Wrapped\n\n\`\`\`javascript\n${wrapped}\n\`\`\`\n\nAfter the wrapped code.\n`);
  const second = await startApp({ display, args: [other] });
  await waitFor(() => second.evaluate(() => !!document.querySelector(".tiptap pre .cm-content")), { what: "the code view", timeout: 60000 });
  await second.evaluate(() => {
    const editor = document.querySelector(".tiptap").editor;
    editor.view.focus();
    editor.chain().setTextSelection(editor.state.doc.content.size - 1).scrollIntoView().run();
  });
  await waitFor(
    () =>
      second.evaluate(
        () =>
          new Promise((done) => {
            let frames = 0;
            const check = () => {
              const last = document.querySelector(".tiptap").lastElementChild.getBoundingClientRect();
              const screen = document.getElementById("editor-scroll").getBoundingClientRect();
              if (!(last.height > 0 && last.top >= screen.top && last.bottom <= screen.bottom)) return done(false);
              if (++frames === 10) return done(true);
              requestAnimationFrame(check);
            };
            requestAnimationFrame(check);
          }),
      ),
    { what: "the paragraph after the block kept on screen", timeout: 5000 },
  );
  await second.stop();
});
