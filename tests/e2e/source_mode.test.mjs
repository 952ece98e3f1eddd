// Source mode on the real program: a round trip keeps a document as it was; typed text survives
// a switch to another tab.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor } from "./harness.mjs";
import { pressCtrl, waitForTabs } from "./shell_helpers.mjs";

let display, app, dir;
before(async () => {
  display = await startDisplay();
  dir = tempDir();
  writeFileSync(join(dir, "a.md"), "# Alpha\n\n- one\n- two");
  writeFileSync(join(dir, "b.md"), "beta");
  app = await startApp({ display, args: [join(dir, "a.md")] });
  await waitForTabs(app, [{ name: "a.md", modified: false, shown: true }]);
});
after(cleanUp);

const sourceArea = () => app.evaluate(() => document.querySelector("textarea.source-area")?.value ?? null);

test("Ctrl+/ there and back leaves an unmodified document unmodified", async () => {
  await app.page.click(".tiptap");
  await pressCtrl(app, "Slash");
  await waitFor(async () => (await sourceArea()) === "# Alpha\n\n- one\n- two", { what: "the Markdown in the text area" });
  await pressCtrl(app, "Slash");
  await app.page.waitForSelector(".tiptap li");
  await waitForTabs(app, [{ name: "a.md", modified: false, shown: true }]);
});

test("text typed in source mode is kept when another tab is shown", async () => {
  await app.evaluate((path) => {
    window.tolve.dialogs.open = async () => [path];
  }, join(dir, "b.md"));
  await pressCtrl(app, "KeyO");
  await waitForTabs(app, [
    { name: "a.md", modified: false, shown: false },
    { name: "b.md", modified: false, shown: true },
  ]);
  await app.page.click(".tiptap");
  await pressCtrl(app, "Slash");
  const area = await app.page.waitForSelector("textarea.source-area");
  await area.click();
  await app.page.keyboard.press("End");
  await app.page.keyboard.type(" and *gamma*");
  await app.page.click('[role="tab"]'); // the first tab: a.md
  await waitForTabs(app, [
    { name: "a.md", modified: false, shown: true },
    { name: "b.md", modified: true, shown: false },
  ]);
  assert.equal(await sourceArea(), null, "the other tab is shown in rich mode");
  await app.page.click('[role="tab"]:nth-child(2)');
  await app.page.waitForSelector(".tiptap em");
  assert.equal(await app.evaluate(() => document.querySelector(".tiptap").textContent), "beta and gamma");
});
