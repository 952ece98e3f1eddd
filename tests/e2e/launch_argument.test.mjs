// The document named on the command line: a relative one is found in the folder the program
// was started in, and one that is no file (a pipe) leaves the window working.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor } from "./harness.mjs";

let display;
const startedIn = process.cwd();

before(async () => {
  display = await startDisplay();
});
after(async () => {
  process.chdir(startedIn);
  await cleanUp();
});

/** Starts the program in `folder` (it inherits this process's working folder). */
async function startIn(folder, args) {
  process.chdir(folder);
  try {
    return await startApp({ display, args });
  } finally {
    process.chdir(startedIn);
  }
}

test("a relative document opens from the folder the program was started in", async () => {
  const folder = tempDir();
  writeFileSync(join(folder, "notes.md"), "# 笔记");
  const app = await startIn(folder, ["notes.md"]);
  assert.deepEqual(await app.invoke("get_launch_file"), { ok: true, value: join(folder, "notes.md") });
  await waitFor(() => app.evaluate(() => document.body.innerText.includes("笔记")), { what: "the document" });
});

test("a pipe as the document is refused and the window keeps answering", async () => {
  const folder = tempDir();
  execFileSync("mkfifo", [join(folder, "pipe.md")]);
  const app = await startIn(folder, ["pipe.md"]);
  assert.deepEqual(await app.invoke("read_file_content", { path: join(folder, "pipe.md") }), {
    ok: false,
    error: "不是普通文件",
  });
  assert.deepEqual(await app.invoke("get_app_version"), { ok: true, value: "1.0.3" });
});
