// A file the user did not write, edited in one place with real key presses: the save changes that
// one line and nothing else, its byte order mark and line ends included.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { cleanUp, startApp, startDisplay, tempDir, waitFor, xdotool } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const readme = readFileSync(join(here, "../../page/node_modules/highlight.js/README.md"), "utf8").replace(/\r\n?/g, "\n");

// What a save through the writer alone would spell differently.
const corners = [
  "Corner cases",
  "============",
  "",
  "- [x] done",
  "- [ ] to do",
  "",
  "| left | centre | right |",
  "|:-----|:------:|------:|",
  "| 1    |   2    |     3 |",
  "",
  "[`code`](https://example.org/x) and \\_\\_proto\\_\\_",
  "",
  "* star bullet",
  "+ plus bullet",
  "",
  "```",
  "trailing blank lines",
  "",
  "",
  "```",
  "",
  "Marker paragraph wrapped",
  "over two lines.",
].join("\n");

let display, app, file, original;

before(async () => {
  display = await startDisplay();
  file = join(tempDir(), "README.md");
  original = `\uFEFF${`${corners}\n\n${readme}\n\n${readme}`.replace(/\n/g, "\r\n")}\r\n`;
  writeFileSync(file, original);
  app = await startApp({ display, args: [file] });
});
after(cleanUp);

test("typing two words into one paragraph changes only that line of the file", async () => {
  const point = await waitFor(
    () =>
      app.evaluate(() => {
        const paragraph = [...document.querySelectorAll(".tiptap > p")].find((p) => p.textContent.startsWith("Marker paragraph"));
        if (!paragraph) return null;
        paragraph.scrollIntoView({ block: "center" });
        const box = paragraph.getBoundingClientRect();
        // the place must hold still: blocks around it may still be laid out after the scroll
        const place = box.height > 0 ? `${Math.round(box.left + 3)},${Math.round(box.top + 8)}` : null;
        const steady = place !== null && place === window.lastPlace;
        window.lastPlace = place;
        return steady ? { x: Math.round(box.left + 3), y: Math.round(box.top + 8) } : null;
      }),
    { what: "the marked paragraph", timeout: 60000 },
  );
  const window = await app.window();
  await xdotool(display, "mousemove", "--window", window, point.x, point.y);
  await xdotool(display, "click", 1);
  await xdotool(display, "key", "Home");
  await xdotool(display, "type", "--delay", 30, "Two words ");
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap").textContent.includes("Two words Marker")), {
    what: "the typed words",
  });
  await xdotool(display, "key", "ctrl+s");
  await waitFor(() => readFileSync(file, "utf8").includes("Two words "), { what: "the save", timeout: 30000 });
  const saved = readFileSync(file, "utf8");
  assert.equal(saved, original.replace("Marker paragraph wrapped\r\n", "Two words Marker paragraph wrapped\r\n"));
});
