// The title bar on the real program: menus open and close as on any desktop program, their
// entries act, and the window buttons minimise, maximise and close.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { cleanUp, geometryOf, startApp, startDisplay, waitFor } from "./harness.mjs";
import { waitForTabs } from "./shell_helpers.mjs";

let display;
before(async () => {
  display = await startDisplay();
});
after(cleanUp);

const openMenus = (app) => app.evaluate(() => [...document.querySelectorAll(".menu-list")].map((list) => list.dataset.menu));

const clickText = (app, selector, text) =>
  app.evaluate(
    (sel, label) => {
      const found = [...document.querySelectorAll(sel)].find((element) => element.textContent.startsWith(label));
      return found?.getBoundingClientRect().toJSON();
    },
    selector,
    text,
  ).then((box) => {
    assert.ok(box, `${selector} ${text}`);
    return app.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  });

test("one menu at a time; an entry acts and closes its menu; an outside press closes it", async () => {
  const app = await startApp({ display });
  await clickText(app, ".menu-label", "文件");
  assert.deepEqual(await openMenus(app), ["文件"]);
  await clickText(app, ".menu-label", "视图");
  assert.deepEqual(await openMenus(app), ["视图"]);
  await app.page.mouse.click(600, 400);
  assert.deepEqual(await openMenus(app), []);

  await clickText(app, ".menu-label", "编辑");
  const undo = await app.evaluate(() => [...document.querySelectorAll(".menu-entry")].find((e) => e.textContent.startsWith("撤销")).disabled);
  assert.equal(undo, true, "nothing to undo yet");
  await clickText(app, ".menu-label", "文件");
  await clickText(app, ".menu-entry", "新建文件");
  await waitForTabs(app, [{ name: "未命名.md", modified: false, shown: true }]);
  assert.deepEqual(await openMenus(app), []);
  await app.stop();
});

test("the window buttons maximise and restore, minimise, and close the window", async () => {
  const app = await startApp({ display });
  const windowId = await app.window();
  const start = await geometryOf(display, windowId);
  const isMaximized = () => app.evaluate(() => window.tolve.appWindow.isMaximized());

  await app.page.click('[aria-label="最大化"]');
  await waitFor(isMaximized, { what: "the window to be maximised" });
  await app.page.click('[aria-label="最大化"]');
  await waitFor(async () => !(await isMaximized()), { what: "the window to be restored" });
  await waitFor(async () => JSON.stringify(await geometryOf(display, windowId)) === JSON.stringify(start), { what: "the old geometry" });

  await app.page.click('[aria-label="最小化"]');
  await waitFor(() => app.evaluate(() => document.visibilityState === "hidden"), { what: "the window to be minimised" });

  // Clicked after the evaluation returns: the page goes away with the window.
  await app.evaluate(() => void setTimeout(() => document.querySelector('[aria-label="关闭"]').click()));
  assert.deepEqual(await app.exited, { code: 0, signal: null });
});
