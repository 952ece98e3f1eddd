// The frameless window: its size and place at start, and resizing from its edges.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import {
  cleanUp,
  dragSourceBinary,
  geometryOf,
  startApp,
  startDisplay,
  startHelper,
  waitFor,
  windowsOf,
  xdotool,
} from "./harness.mjs";

let display, app, windowId;

before(async () => {
  display = await startDisplay();
  app = await startApp({ display });
  windowId = await app.window();
});
after(cleanUp);

async function drag(from, to) {
  await xdotool(display, "mousemove", from.x, from.y);
  await xdotool(display, "mousedown", 1);
  for (let step = 1; step <= 5; step++) {
    const x = Math.round(from.x + ((to.x - from.x) * step) / 5);
    const y = Math.round(from.y + ((to.y - from.y) * step) / 5);
    await xdotool(display, "mousemove", x, y);
  }
  await xdotool(display, "mouseup", 1);
}

const settledGeometry = (expected) =>
  waitFor(
    async () => {
      const now = await geometryOf(display, windowId);
      return JSON.stringify(now) === JSON.stringify(expected) && now;
    },
    { what: `window geometry ${JSON.stringify(expected)}` },
  ).catch(async (error) => {
    error.message += `; it is ${JSON.stringify(await geometryOf(display, windowId))}`;
    throw error;
  });

test("opens centred at 1200 x 800 with the title Tolve", async () => {
  assert.deepEqual(await geometryOf(display, windowId), { x: 360, y: 140, width: 1200, height: 800 });
  assert.equal(await xdotool(display, "getwindowname", windowId), "Tolve");
  assert.deepEqual(await app.evaluate(() => [window.innerWidth, window.innerHeight]), [1200, 800]);
});

test("resizes from its edges but never below 800 x 600", async () => {
  // Bottom-right corner outwards: bigger.
  await drag({ x: 360 + 1198, y: 140 + 798 }, { x: 360 + 1298, y: 140 + 848 });
  await settledGeometry({ x: 360, y: 140, width: 1300, height: 850 });

  // The same corner far inwards: stops at the minimum.
  await drag({ x: 360 + 1298, y: 140 + 848 }, { x: 500, y: 300 });
  await settledGeometry({ x: 360, y: 140, width: 800, height: 600 });

  // The left edge far to the right: the right edge stays where it is.
  await drag({ x: 361, y: 400 }, { x: 1500, y: 400 });
  await settledGeometry({ x: 360, y: 140, width: 800, height: 600 });
  await drag({ x: 361, y: 400 }, { x: 161, y: 400 });
  await settledGeometry({ x: 160, y: 140, width: 1000, height: 600 });
  await waitFor(async () => (await app.evaluate(() => window.innerWidth)) === 1000, { what: "the page to follow" });
});

test("the page hears when the window loses and regains the focus", async () => {
  await xdotool(display, "windowfocus", "--sync", windowId);
  await app.evaluate(() => {
    window.seenFocus = [];
    window.tolve.events.onFocusChanged((focused) => window.seenFocus.push(focused));
  });
  const other = startHelper(dragSourceBinary, [], display);
  const otherWindow = await waitFor(async () => (await windowsOf(display, other.child.pid, "^drag source$"))[0], {
    what: "another window",
  });
  await xdotool(display, "windowfocus", "--sync", otherWindow);
  await app.page.waitForFunction(() => window.seenFocus.at(-1) === false);
  await xdotool(display, "windowfocus", "--sync", windowId);
  await app.page.waitForFunction(() => window.seenFocus.at(-1) === true);
});

test("Ctrl and the mouse wheel do not zoom the page", async () => {
  await xdotool(display, "windowfocus", "--sync", windowId);
  await app.evaluate(() => {
    window.seenKeys = [];
    addEventListener("keydown", (event) => window.seenKeys.push(event.key));
  });
  await xdotool(display, "mousemove", 960, 540);
  await xdotool(display, "keydown", "ctrl");
  await xdotool(display, "click", "--repeat", 3, 4);
  await xdotool(display, "keyup", "ctrl");
  await xdotool(display, "key", "x"); // arrives after the wheel turns
  await app.page.waitForFunction(() => window.seenKeys.includes("x"));
  assert.equal(await app.evaluate(() => window.devicePixelRatio), 1);
});

test("the page moves the window by dragging it", async () => {
  await app.evaluate(() => {
    window.dragging = false;
    addEventListener(
      "mousedown",
      () => window.tolve.appWindow.startDragging().then(() => (window.dragging = true)),
      { once: true },
    );
  });
  const start = await geometryOf(display, windowId);
  await xdotool(display, "mousemove", start.x + 400, start.y + 15);
  await xdotool(display, "mousedown", 1);
  await app.page.waitForFunction(() => window.dragging);
  for (let step = 1; step <= 5; step++) {
    await xdotool(display, "mousemove", start.x + 400 - step * 20, start.y + 15 + step * 10);
  }
  await xdotool(display, "mouseup", 1);
  await settledGeometry({ ...start, x: start.x - 100, y: start.y + 50 });
});
