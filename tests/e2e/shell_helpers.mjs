// Helpers of the title bar, shortcut and source mode suites.
import { waitFor } from "./harness.mjs";

/**
 * Records the page's native message boxes and file dialogs instead of showing them: their text
 * cannot be read from an X window. `answers` gives the paths the open and save dialogs return.
 */
export function spyDialogs(app, answers = {}) {
  return app.evaluate((given) => {
    window.seen = [];
    const { dialogs } = window.tolve;
    dialogs.message = (text) => window.seen.push(`message ${text}`);
    dialogs.open = async (options) => {
      window.seen.push(options.directory ? "open folder dialog" : "open dialog");
      return given.open ? [given.open] : null;
    };
    dialogs.save = async () => {
      window.seen.push("save dialog");
      return given.save ?? null;
    };
  }, answers);
}

export const seen = (app) => app.evaluate(() => window.seen);

/** Presses a key with Ctrl and, when asked, Shift, as a person does. */
export async function pressCtrl(app, key, { shift = false } = {}) {
  const { keyboard } = app.page;
  await keyboard.down("Control");
  if (shift) await keyboard.down("Shift");
  await keyboard.press(key);
  if (shift) await keyboard.up("Shift");
  await keyboard.up("Control");
}

/** Names, modified marks and the shown tab, as the tab bar shows them. */
export const tabBar = (app) =>
  app.evaluate(() =>
    [...document.querySelectorAll('[role="tab"]')].map((tab) => ({
      name: tab.querySelector("span").textContent,
      modified: tab.querySelector(".modified-mark")?.style.visibility === "visible",
      shown: tab.getAttribute("aria-selected") === "true",
    })),
  );

export const waitForTabs = (app, expected) =>
  waitFor(async () => JSON.stringify(await tabBar(app)) === JSON.stringify(expected), {
    what: `the tabs ${JSON.stringify(expected)}`,
  }).catch(async (error) => {
    error.message += `; they are ${JSON.stringify(await tabBar(app))}`;
    throw error;
  });

