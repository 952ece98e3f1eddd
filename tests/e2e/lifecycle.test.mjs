// Starting and ending the program: independent processes, the launch argument, what survives a
// restart, and the exit status when the shell cannot be built.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, freshUser, startApp, startDisplay, tempDir, tolveBinary, windowsOf } from "./harness.mjs";

let display;

before(async () => {
  display = await startDisplay();
});
after(cleanUp);

test("two starts give two windows in two processes; closing one leaves the other", async () => {
  const document = join(tempDir(), "readme.md");
  writeFileSync(document, "# readme");
  const first = await startApp({ display });
  const second = await startApp({ display, args: [document] });

  assert.notEqual(first.pid, second.pid);
  assert.equal((await windowsOf(display, first.pid, "^Tolve$")).length, 1);
  assert.equal((await windowsOf(display, second.pid, "^Tolve$")).length, 1);
  assert.deepEqual(await first.invoke("get_launch_file"), { ok: true, value: null });
  assert.deepEqual(await second.invoke("get_launch_file"), { ok: true, value: document });

  // The window's own close, as the page's close button does it: nothing is asked.
  void first.evaluate(() => window.tolve.appWindow.close()).catch(() => {});
  assert.deepEqual(await first.exited, { code: 0, signal: null });
  assert.deepEqual(await second.invoke("read_file_content", { path: document }), { ok: true, value: "# readme" });
});

test("the page's local storage survives a restart", async () => {
  const user = freshUser();
  const first = await startApp({ display, user });
  await first.evaluate(() => localStorage.setItem("theme", "dark"));
  void first.evaluate(() => window.tolve.appWindow.close()).catch(() => {});
  assert.equal((await first.exited).code, 0);

  const second = await startApp({ display, user });
  assert.equal(await second.evaluate(() => localStorage.getItem("theme")), "dark");
});

test("without a display the program ends with status 101 and says why", async () => {
  const child = spawn(tolveBinary, [], {
    env: { PATH: process.env.PATH, ...freshUser().env, DISPLAY: ":65000", QT_QPA_PLATFORM: "xcb" },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const code = await new Promise((done) => child.once("exit", done));
  assert.equal(code, 101);
  assert.match(stderr, /an error occurred while running the application: .+/);
});
