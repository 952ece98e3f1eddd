// Helpers that start the real `tolve` under Xvfb and drive it: puppeteer-core through the web
// engine's remote debugging for the page, xdotool for what a person does with the window.
import { spawn, execFile } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import puppeteer from "puppeteer-core";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const buildDir = process.env.TOLVE_BUILD_DIR ?? join(repoRoot, "build");
export const tolveBinary = process.env.TOLVE_BINARY ?? join(buildDir, "host/shell/tolve");
export const dragSourceBinary = join(buildDir, "tests/e2e/drag_source/tolve_e2e_drag_source");

const run = promisify(execFile);
// A start takes a few seconds; a loaded machine may need many more.
const startTimeout = 45000;
const cleanups = [];

/** Runs every registered cleanup, last first. Call from after()/afterEach(). */
export async function cleanUp() {
  while (cleanups.length) {
    try {
      await cleanups.pop()();
    } catch (error) {
      console.error("cleanup failed:", error);
    }
  }
}

/** A fresh temporary folder, removed at cleanUp(). */
export function tempDir(prefix = "tolve-e2e-") {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  cleanups.push(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

/**
 * Polls condition() until it returns something truthy, which it returns; fails after timeout ms.
 * An error thrown by condition() is retried, unless it carries `final: true`.
 */
export async function waitFor(condition, { timeout = 15000, interval = 50, what = "condition" } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await condition();
      if (value) return value;
    } catch (error) {
      if (error?.final) throw error;
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message ?? lastError}` : ""}`);
    }
    await new Promise((done) => setTimeout(done, interval));
  }
}

/** A TCP port on 127.0.0.1 that was free a moment ago. */
export async function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/** An X server of its own on a free display, 1920 x 1080; stopped at cleanUp(). */
export async function startDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let stderr = "";
  xvfb.stderr.on("data", (chunk) => (stderr += chunk));
  const number = await new Promise((done, fail) => {
    let out = "";
    xvfb.stdio[3].on("data", (chunk) => {
      out += chunk;
      if (out.includes("\n")) done(out.trim());
    });
    xvfb.once("exit", (code) => fail(new Error(`Xvfb exited with ${code}: ${stderr}`)));
  });
  cleanups.push(() => stopProcess(xvfb));
  return `:${number}`;
}

/** Runs xdotool on the display; resolves with its standard output, trimmed. */
export async function xdotool(display, ...args) {
  const { stdout } = await run("xdotool", args.map(String), { env: { ...process.env, DISPLAY: display } });
  return stdout.trim();
}

/** The X windows of a process whose title matches the pattern (an xdotool regular expression). */
export async function windowsOf(display, pid, name = ".*") {
  try {
    const out = await xdotool(display, "search", "--all", "--onlyvisible", "--pid", pid, "--name", name);
    return out.split("\n").filter(Boolean);
  } catch {
    return []; // xdotool search fails when nothing matches
  }
}

/** Position and size of an X window: {x, y, width, height}. */
export async function geometryOf(display, windowId) {
  const out = await xdotool(display, "getwindowgeometry", "--shell", windowId);
  const value = (key) => Number(out.match(new RegExp(`^${key}=(-?\\d+)`, "m"))[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

/** Sends SIGTERM (then SIGKILL) and waits until the process is gone. */
export async function stopProcess(child, signal = "SIGTERM") {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((done) => child.once("exit", done));
  child.kill(signal);
  const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
  await exited;
  clearTimeout(timer);
}

/** Folders of a fresh user: HOME and the XDG folders inside one temporary folder. */
export function freshUser() {
  const home = tempDir("tolve-home-");
  const env = {
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_STATE_HOME: join(home, ".local/state"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_RUNTIME_DIR: join(home, "runtime"),
  };
  for (const dir of Object.values(env)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  return { home, env };
}

/**
 * Starts `tolve` on the display with the given arguments and extra environment, connects
 * puppeteer-core to its web engine and waits until the page's bridge is there.
 * Returns { child, page, browser, pid, display, stderr(), exited, evaluate, window, stop }.
 */
export async function startApp({ display, args = [], env = {}, user = freshUser() }) {
  const port = await freePort();
  const child = spawn(tolveBinary, args, {
    env: {
      PATH: process.env.PATH,
      LANG: "C.UTF-8",
      DISPLAY: display,
      QT_QPA_PLATFORM: "xcb",
      ...user.env,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      ...env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  child.stdout.resume();
  const exited = new Promise((done) => child.once("exit", (code, signal) => done({ code, signal })));
  cleanups.push(() => stopProcess(child));

  const browserURL = `http://127.0.0.1:${port}`;
  const browser = await waitFor(
    async () => {
      if (child.exitCode !== null) {
        throw Object.assign(new Error(`tolve exited with ${child.exitCode}: ${stderr}`), { final: true });
      }
      return puppeteer.connect({ browserURL, defaultViewport: null });
    },
    { what: "the web engine's remote debugging", interval: 100, timeout: startTimeout },
  );
  cleanups.push(() => browser.disconnect());
  const page = await waitFor(
    async () => (await browser.pages()).find((candidate) => candidate.url().startsWith("tolve://localhost/")),
    { what: "the page", timeout: startTimeout },
  );
  await page.waitForFunction(() => "tolve" in window && document.readyState === "complete", { timeout: startTimeout });

  const app = {
    child,
    pid: child.pid,
    page,
    browser,
    display,
    exited,
    stderr: () => stderr,
    /** Runs fn(...args) in the page and returns its result. */
    evaluate: (fn, ...fnArgs) => page.evaluate(fn, ...fnArgs),
    /** Calls the host through the page's own bridge: {ok, value} or {ok: false, error}. */
    invoke: (command, commandArgs) =>
      page.evaluate(
        (name, a) =>
          window.tolve.invoke(name, a).then(
            (value) => ({ ok: true, value }),
            (error) => ({ ok: false, error }),
          ),
        command,
        commandArgs,
      ),
    /** The X window "Tolve" of this process. */
    window: () => waitFor(async () => (await windowsOf(display, child.pid, "^Tolve$"))[0], { what: "the window" }),
    stop: () => stopProcess(child),
  };
  return app;
}

/** Gives the program's window the keyboard, as a click on it would; keeps the window as `app.windowId`. */
export async function focusWindow(app) {
  app.windowId = await app.window();
  await xdotool(app.display, "windowfocus", "--sync", app.windowId);
  await waitFor(() => app.evaluate(() => document.hasFocus()), { what: "the window's focus" });
  return app;
}

/**
 * Clicks a menu label, then one of its entries, as a person does. `beforeEntry` runs once the
 * entry is shown, before it is clicked.
 */
export async function clickMenu(app, menu, entry, { beforeEntry } = {}) {
  const centre = (selector, label) =>
    app.evaluate(
      (sel, text) => {
        const box = [...document.querySelectorAll(sel)].find((e) => e.textContent.startsWith(text))?.getBoundingClientRect();
        return box && { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      },
      selector,
      label,
    );
  const label = await centre(".menu-label", menu);
  await app.page.mouse.click(label.x, label.y);
  const found = await waitFor(() => centre(".menu-entry", entry), { what: `the entry ${entry}` });
  await beforeEntry?.();
  await app.page.mouse.click(found.x, found.y);
}

/** Presses keys through the X server one after another, by their X names ("ctrl+z", "Return"). */
export async function pressKeys(display, ...names) {
  for (const name of names) await xdotool(display, "key", "--clearmodifiers", name);
}

/** Starts a program under the display that is not tolve (for example the drag source). */
export function startHelper(command, args, display) {
  const child = spawn(command, args, { env: { ...process.env, DISPLAY: display }, stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "";
  child.stdout.on("data", (chunk) => (stdout += chunk));
  cleanups.push(() => stopProcess(child));
  return { child, stdout: () => stdout };
}
