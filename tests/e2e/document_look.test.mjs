// How a document is laid out in the real engine: the inset, the reading column, tight lists and
// one-line table rows at the pitch of a line, a scale for the small headings, upright quotes.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";

let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

const DOCUMENT = `# 标题 Title

- one
- two
- three

正文 body.

- [ ] open task
- [x] done task

| a | b |
| --- | --- |
| 1 | 2 |
| 3 | 4 |

> 引用 quoted

#### Level four

正文 body text.
`;

test("a document reads as a centred column with lists and rows at the pitch of a line", async () => {
  const folder = tempDir();
  const file = join(folder, "look.md");
  writeFileSync(file, DOCUMENT);
  const app = await startApp({ display, args: [file] });
  await xdotool(display, "windowsize", await app.window(), 1600, 900);
  await waitFor(() => app.evaluate(() => document.getElementById("editor-scroll")?.clientWidth > 1200), { what: "the wide window" });

  const look = await app.evaluate(() => {
    const box = (element) => element.getBoundingClientRect();
    const scroll = box(document.getElementById("editor-scroll"));
    const editor = document.querySelector(".tiptap");
    const line = parseFloat(getComputedStyle(editor.querySelector("p")).lineHeight);
    const pitches = [...editor.querySelectorAll("ul")].flatMap((list) => {
      const tops = [...list.children].map((item) => box(item).top);
      return tops.slice(1).map((top, index) => top - tops[index]);
    });
    const rows = [...editor.querySelectorAll("tr")].slice(1).map((row) => box(row).height);
    const ticks = [...editor.querySelectorAll("li[data-checked]")].map((item) => getComputedStyle(item, "::before").width);
    return {
      inset: box(editor.firstElementChild).top - scroll.top,
      textLeft: box(editor).left - scroll.left,
      width: box(editor).width,
      scrollWidth: scroll.width,
      line,
      pitches,
      rows,
      ticks,
      h4: parseFloat(getComputedStyle(editor.querySelector("h4")).fontSize),
      body: parseFloat(getComputedStyle(editor.querySelector("p")).fontSize),
      quote: getComputedStyle(editor.querySelector("blockquote")).fontStyle,
    };
  });
  assert.ok(Math.abs(look.inset - 48) <= 1, `the first line stands 48 px below the area's top, not ${look.inset}`);
  assert.ok(look.width <= 860, `the column is at most 860 px wide, not ${look.width}`);
  assert.ok(Math.abs(look.textLeft - (look.scrollWidth - look.width) / 2) <= 12, "the column is centred");
  for (const pitch of look.pitches) assert.ok(pitch < look.line * 1.4, `tight items stand a line apart: ${look.pitches} (line ${look.line})`);
  for (const row of look.rows) assert.ok(row < look.line * 1.8, `one-line rows are about a line tall: ${look.rows} (line ${look.line})`);
  assert.equal(new Set(look.ticks).size, 1, `checked and open task boxes are the same size: ${look.ticks}`);
  assert.ok(look.h4 > look.body, "a level-4 heading is larger than body text");
  assert.equal(look.quote, "normal", "quotes are upright: Chinese has no italic");
});
