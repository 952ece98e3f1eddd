// Files dropped onto the window reach the page with their absolute paths; the page stays.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  cleanUp,
  dragSourceBinary,
  geometryOf,
  startApp,
  startDisplay,
  startHelper,
  tempDir,
  waitFor,
  windowsOf,
  xdotool,
} from "./harness.mjs";

let display, app;

before(async () => {
  display = await startDisplay();
  app = await startApp({ display });
});
after(cleanUp);

test("a real drop of files hands the page their paths in order", async () => {
  const dir = tempDir();
  const files = [join(dir, "第二章.md"), join(dir, "a b.markdown"), join(dir, "notes.txt")];
  for (const file of files) writeFileSync(file, "text");

  await app.evaluate(() => {
    window.seenDrops = [];
    window.tolve.events.onDragDrop((event) => window.seenDrops.push(event));
  });
  const source = startHelper(dragSourceBinary, files, display);
  await waitFor(() => source.stdout().includes("ready"), { what: "the drag source" });
  const sourceWindow = await waitFor(async () => (await windowsOf(display, source.child.pid, "^drag source$"))[0], {
    what: "the drag source's window",
  });
  const from = await geometryOf(display, sourceWindow);
  const target = await geometryOf(display, await app.window());

  // Press on the source, pull the files over the editor's window and let go there.
  await xdotool(display, "mousemove", from.x + 80, from.y + 60);
  await xdotool(display, "mousedown", 1);
  for (let step = 1; step <= 10; step++) {
    await xdotool(display, "mousemove", from.x + 80 + step * 8, from.y + 60 + step * 8);
  }
  const inside = { x: target.x + target.width / 2, y: target.y + target.height / 2 };
  for (let step = 1; step <= 10; step++) {
    await xdotool(display, "mousemove", Math.round(inside.x - 100 + step * 10), Math.round(inside.y));
  }
  await app.page.waitForFunction(() => window.seenDrops.some((event) => event.type === "over"));
  await xdotool(display, "mouseup", 1);

  await app.page.waitForFunction(() => window.seenDrops.some((event) => event.type === "drop"));
  await waitFor(() => source.stdout().includes("dropped"), { what: "the source to see the drop accepted" });
  const seen = await app.evaluate(() => window.seenDrops);
  assert.deepEqual(seen[0], { type: "enter", paths: files });
  assert.deepEqual(seen.at(-1), { type: "drop", paths: files });
  assert.ok(seen.slice(1, -1).every((event) => event.type === "over"), JSON.stringify(seen));
  assert.equal(app.page.url(), "tolve://localhost/index.html");
});
