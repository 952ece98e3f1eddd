// The page reaches the host's commands and the shell's facilities through its bridge.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir } from "./harness.mjs";

let app;

before(async () => {
  app = await startApp({ display: await startDisplay() });
});
after(cleanUp);

test("writes, reads back and lists files through invoke", async () => {
  const dir = tempDir();
  mkdirSync(join(dir, "图片"));
  const file = join(dir, "笔记 100% 1.md");
  const content = '# 标题\r\n\n正文 with `code`, "quotes", \\ \t %41 and 😀';

  assert.deepEqual(await app.invoke("write_file_content", { path: file, content }), { ok: true, value: null });
  assert.deepEqual(await app.invoke("read_file_content", { path: file }), { ok: true, value: content });
  const listing = await app.invoke("list_dir_files", { path: dir });
  assert.equal(listing.ok, true);
  assert.deepEqual(
    [...listing.value].sort((a, b) => a.path.localeCompare(b.path)),
    [
      { path: join(dir, "图片"), is_dir: true },
      { path: file, is_dir: false },
    ],
  );
});

test("a lone surrogate in a document is saved as U+FFFD, never refused", async () => {
  const file = join(tempDir(), "a.md");
  // Made in the page: a lone surrogate would not survive the way into it.
  const saved = await app.evaluate(
    (path) => window.tolve.invoke("write_file_content", { path, content: `a${String.fromCharCode(0xd800)}b` }),
    file,
  );
  assert.equal(saved, null);
  assert.equal(readFileSync(file, "utf8"), "a\ufffdb");
  assert.deepEqual(await app.invoke("read_file_content", { path: file }), { ok: true, value: "a\ufffdb" });
});

test("a long document travels in pieces both ways and arrives whole", async () => {
  const file = join(tempDir(), "long.md");
  // Pairs, escapes and Chinese across every piece boundary, and one lone surrogate (made in the
  // page: it would not survive the way into it).
  const line = '# 标题 "q" \\ 100% 😀\t\r\n';
  const expected = `${line.repeat(4000)}\ufffd${"😀".repeat(9000)}`;
  const { length, readBack } = await app.evaluate(
    async (path, line) => {
      const content = `${line.repeat(4000)}${String.fromCharCode(0xd800)}${"😀".repeat(9000)}`;
      await window.tolve.invoke("write_file_content", { path, content });
      return { length: content.length, readBack: await window.tolve.invoke("read_file_content", { path }) };
    },
    file,
    line,
  );
  assert.ok(length > 3 * 16_384, "the document spans several pieces");
  assert.equal(readFileSync(file, "utf8"), expected);
  assert.equal(readBack, expected);
});

test("failures reach the page as the error text", async () => {
  const cases = [
    [["read_file_content", { path: "notes/a.md" }], "只支持绝对路径"],
    [["no_such_command", {}], "unknown command no_such_command"],
    [
      ["write_file_content", { path: 5, content: "x" }],
      "invalid args `path` for command `write_file_content`: expected a string, found number",
    ],
    // The shell's own facilities are a closed list: nothing else of the window is reachable.
    [["shell.window.set_title", { title: "x" }], "unknown command shell.window.set_title"],
    [
      ["shell.dialog.message", { text: 1 }],
      "invalid args `text` for command `shell.dialog.message`: expected a string, found number",
    ],
  ];
  for (const [[command, args], error] of cases) {
    assert.deepEqual(await app.invoke(command, args), { ok: false, error }, command);
  }
});

test("sync answers keep their order while an async command runs", async () => {
  const dir = tempDir();
  const answers = await app.evaluate(async (folder) => {
    const order = [];
    const calls = [window.tolve.invoke("list_dir_files", { path: folder }).then(() => order.push("list"))];
    for (let i = 0; i < 20; i++) {
      calls.push(window.tolve.invoke("get_app_version").then((version) => order.push(`${version}#${i}`)));
    }
    await Promise.all(calls);
    return order.filter((entry) => entry !== "list");
  }, dir);
  assert.deepEqual(answers, Array.from({ length: 20 }, (_, i) => `1.0.3#${i}`));
  assert.deepEqual(await app.invoke("shell.window.is_maximized"), { ok: true, value: false });
});

test("a U+FEFF that begins a text or one of its pieces arrives as sent", async () => {
  const dir = tempDir();
  // A text without escapes (no line breaks or quotes), so that each piece is one Qt keeps as UTF-8.
  const texts = {
    "short.md": "\ufeff# 标题",
    "alone.md": "\ufeff",
    "pieces.md": `\ufeff${"文".repeat(16_383)}\ufeff${"字".repeat(16_383)}\ufeff尾`,
  };
  for (const [name, content] of Object.entries(texts)) {
    const path = join(dir, name);
    assert.deepEqual(await app.invoke("write_file_content", { path, content }), { ok: true, value: null }, name);
    assert.equal(readFileSync(path, "utf8").length, content.length, name);
    assert.equal(readFileSync(path, "utf8"), content, name);
    assert.deepEqual(await app.invoke("read_file_content", { path }), { ok: true, value: content }, name);
  }
});
