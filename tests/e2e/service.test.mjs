// The page and the maker's web service, against a real HTTP server on 127.0.0.1: the update check
// after start, the error report, the feedback form, and the About boxes. Web addresses the
// program opens go to a stand-in for xdg-open that writes its argument to a file.
import assert from "node:assert/strict";
import { chmodSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, freshUser, startApp, startDisplay, tempDir, waitFor } from "./harness.mjs";

/**
 * The service: each case is a path prefix ending in /api with the version answer it gives
 * (an object, a raw text, or "hang up"); posts answer `status.post`. Every request is kept.
 */
async function fakeService() {
  const requests = [];
  const cases = new Map();
  const status = { post: 200 };
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const cors = { "access-control-allow-origin": "*", "access-control-allow-headers": "content-type", "access-control-allow-methods": "GET, POST" };
      if (request.method === "OPTIONS") return response.writeHead(204, cors).end();
      const entry = { method: request.method, url: request.url, type: request.headers["content-type"], body, answered: false };
      requests.push(entry);
      const done = () => (entry.answered = true);
      const match = request.url.match(/^(.*\/api)\/latest-version$/);
      if (request.method === "GET" && match) {
        const answer = cases.get(match[1]);
        if (answer === "hang up") return request.socket.destroy(), done();
        const text = typeof answer === "string" ? answer : JSON.stringify(answer ?? {});
        return response.writeHead(200, { ...cors, "content-type": "application/json" }).end(text, done);
      }
      response.writeHead(request.method === "POST" ? status.post : 200, cors).end("{}", done);
    });
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, requests, cases, status, close: () => server.close() };
}

/** A stand-in for xdg-open, first on PATH, that writes the address it was given to a file. */
function fakeOpener() {
  const bin = tempDir("tolve-opener-");
  const record = join(bin, "opened.txt");
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s' "$1" > '${record}'\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);
  return { path: `${bin}:${process.env.PATH}`, opened: () => (existsSync(record) ? readFileSync(record, "utf8") : null) };
}

let display, service, opener;
before(async () => {
  display = await startDisplay();
  service = await fakeService();
  opener = fakeOpener();
});
after(async () => {
  await cleanUp();
  service.close();
});

/** Starts the program against one case of the service. */
function startCase(name, answer, user = freshUser()) {
  const api = `/${name}/api`;
  service.cases.set(api, answer);
  return startApp({ display, user, env: { TOLVE_SERVICE_URL: `${service.origin}${api}`, PATH: opener.path } });
}

const dialogTitles = (app) => app.evaluate(() => [...document.querySelectorAll('[role="dialog"] h2')].map((h) => h.textContent));

/** Presses the centre of the first element under `selector` whose text starts with `text`. */
async function clickText(app, selector, text) {
  const box = await app.evaluate(
    (sel, label) => [...document.querySelectorAll(sel)].find((element) => element.textContent.startsWith(label))?.getBoundingClientRect().toJSON(),
    selector,
    text,
  );
  assert.ok(box, `${selector} "${text}"`);
  await app.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

const menuEntry = async (app, menu, entry) => {
  await clickText(app, ".menu-label", menu);
  await clickText(app, ".menu-entry", entry);
};

/** Two frames in the page: whatever an answer it had already received set off has been drawn. */
const drawn = (app) => app.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

const answeredVersion = (prefix) => () => service.requests.some((r) => r.url === `${prefix}/api/latest-version` && r.answered);

test("an update answer opens its dialog five seconds after start; 前往下载 opens the answer's address", async () => {
  const app = await startCase("newer", { version: "9.9.9", notes: "修复丢字\n  <b>加粗</b>", url: "https://example.com/download?v=9.9.9" });
  const started = Date.now();
  await waitFor(async () => (await dialogTitles(app)).includes("发现新版本 v9.9.9"), { what: "the update dialog", timeout: 30000 });
  assert.ok(Date.now() - started >= 3000, "the check waits after start");
  assert.equal(await app.evaluate(() => document.querySelector(".update-notes").innerText), "修复丢字\n  <b>加粗</b>");
  await app.page.keyboard.press("Escape");
  await drawn(app);
  assert.deepEqual(await dialogTitles(app), ["发现新版本 v9.9.9"], "Escape leaves the update dialog");
  await clickText(app, "button", "前往下载");
  await waitFor(() => opener.opened() === "https://example.com/download?v=9.9.9", { what: "the opener" });
  await waitFor(async () => (await dialogTitles(app)).length === 0, { what: "the dialog to close" });
  await app.stop();
});

test("an answer whose address is no web address leads to the maker's web site", async () => {
  const app = await startCase("odd-url", { version: "2.0.0", url: "javascript:alert(1)" });
  await waitFor(async () => (await dialogTitles(app)).includes("发现新版本 v2.0.0"), { what: "the update dialog", timeout: 30000 });
  const website = await app.evaluate(() => document.querySelector('meta[name="tolve-website"]').content);
  assert.match(website, /^https?:\/\//);
  await clickText(app, "button", "前往下载");
  await waitFor(() => opener.opened() === website, { what: `the opener with ${website}` });
  await app.stop();
});

test("no answer, a broken answer and the program's own version show nothing", async () => {
  for (const [name, answer] of [
    ["hang-up", "hang up"],
    ["broken", "{version: 9"],
    ["same", { version: "1.0.3", notes: "x" }],
  ]) {
    const app = await startCase(name, answer);
    await waitFor(answeredVersion(`/${name}`), { what: `the ${name} check`, timeout: 30000 });
    // A later round trip to the same service, then two frames: the check's answer has been handled.
    await app.evaluate((url) => fetch(url).then((r) => r.text()), `${service.origin}/${name}/api/ping`);
    await drawn(app);
    assert.deepEqual(await dialogTitles(app), [], name);
    await app.stop();
  }
});

test("with the check switched off in the settings, nothing is asked of the service", async () => {
  const user = freshUser();
  const first = await startCase("first-run", { version: "1.0.3" }, user);
  await first.evaluate(() => localStorage.setItem("tolve_settings", JSON.stringify({ checkUpdates: false })));
  // Closed the way a person closes it, so that the web view keeps its storage.
  await first.evaluate(() => void window.tolve.appWindow.close()).catch(() => {});
  await first.exited;
  const app = await startCase("switched-off", { version: "9.9.9" }, user);
  await waitFor(() => app.evaluate(() => performance.now() > 6000), { what: "six seconds after start", timeout: 30000 });
  await app.evaluate((url) => fetch(url).then((r) => r.text()), `${service.origin}/switched-off/api/ping`);
  assert.deepEqual(
    service.requests.filter((r) => r.url.startsWith("/switched-off/")).map((r) => r.url),
    ["/switched-off/api/ping"],
  );
  assert.deepEqual(await dialogTitles(app), []);
  await app.stop();
});

test("errors, feedback and About boxes in one run", async (t) => {
  const user = freshUser();
  const app = await startCase("main", { version: "1.0.3" }, user);
  const posts = (path) => service.requests.filter((r) => r.method === "POST" && r.url === `/main/api/${path}`);
  const userAgent = await app.evaluate(() => navigator.userAgent);
  let reportedTail;

  const logFile = join(user.env.XDG_STATE_HOME, "com.tolve.app/logs/tolve.log");
  const logText = () => (existsSync(logFile) ? readFileSync(logFile, "utf8") : "");

  await t.test("a thrown error opens the report once; the send fails on 500 and succeeds after", async () => {
    // The page's own code throws: "用户手册" calls a message box that is not there.
    await app.evaluate(() => void (window.tolve.dialogs.message = null));
    await menuEntry(app, "帮助", "用户手册");
    await waitFor(async () => (await dialogTitles(app)).includes("程序遇到一个错误"), { what: "the error report" });
    const message = () => app.evaluate(() => document.querySelector(".error-report-message").textContent);
    assert.match(await message(), /^Uncaught TypeError: \S+ is not a function$/);
    // A rejection nobody handles, from the page's bridge: a later error replaces the message.
    await app.evaluate(() => void window.tolve.invoke("no_such_command", {}));
    await waitFor(async () => (await message()) === "unknown command no_such_command", { what: "the second error's message" });
    assert.deepEqual(await dialogTitles(app), ["程序遇到一个错误"], "one dialog");
    await app.page.mouse.click(5, 400);
    await app.page.keyboard.press("Escape");
    await drawn(app);
    assert.deepEqual(await dialogTitles(app), ["程序遇到一个错误"], "neither the backdrop nor Escape closes it");

    service.status.post = 500;
    await clickText(app, '[role="dialog"] button', "发送");
    await waitFor(() => app.evaluate(() => document.body.innerText.includes("发送失败，请检查网络后重试")), { what: "the failure line" });
    service.status.post = 200;
    await clickText(app, '[role="dialog"] button', "发送");
    await waitFor(async () => (await dialogTitles(app)).includes("已发送"), { what: "the sent state" });

    const [failed, sent] = posts("error-report");
    assert.equal(failed.body, sent.body);
    assert.equal(sent.type, "application/json");
    const report = JSON.parse(sent.body);
    assert.deepEqual(Object.keys(report), ["app_version", "os", "message", "stack", "log_tail"]);
    assert.deepEqual(
      { ...report, log_tail: undefined },
      { app_version: "1.0.3", os: userAgent, message: "unknown command no_such_command", stack: "", log_tail: undefined },
    );
    const time = String.raw`\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[error\] `;
    assert.match(report.log_tail, new RegExp(`^${time}未捕获错误: Uncaught TypeError: (\\S+) is not a function \nTypeError: \\1 is not a function\n\\s+at `));
    assert.match(report.log_tail, new RegExp(`\n${time}未处理的异步错误 unknown command no_such_command$`));
    reportedTail = report.log_tail;

    assert.match(logText(), /^\[\d+\] \[error\] 未捕获错误: Uncaught TypeError: (\S+) is not a function \nTypeError: \1 is not a function\n\s+at /);
    assert.match(logText(), /\n\[\d+\] \[error\] 未处理的异步错误 unknown command no_such_command\n$/);

    await clickText(app, '[role="dialog"] button', "取消");
    await app.evaluate(() => void window.tolve.invoke("another_unknown", {}));
    await waitFor(() => logText().includes("未处理的异步错误 unknown command another_unknown"), { what: "the third error in the log file" });
    await drawn(app);
    assert.deepEqual(await dialogTitles(app), [], "the report comes once per run");
  });

  const feedback = async ({ chip, content, contact, keepLogs }) => {
    await menuEntry(app, "帮助", "意见反馈");
    await waitFor(async () => (await dialogTitles(app)).includes("意见反馈"), { what: "the feedback dialog" });
    await app.page.keyboard.press("Escape");
    await drawn(app);
    assert.ok((await dialogTitles(app)).includes("意见反馈"), "Escape leaves the feedback dialog");
    if (chip) await clickText(app, '[role="radio"]', chip);
    await app.page.click("textarea");
    await app.page.keyboard.type(content);
    await app.page.click('input[type="text"]');
    await app.page.keyboard.type(contact);
    if (!keepLogs) await app.page.click('input[type="checkbox"]');
    const before = posts("feedback").length;
    await clickText(app, '[role="dialog"] button', "提交反馈");
    await waitFor(() => app.evaluate(() => document.body.innerText.includes("感谢反馈，我们会尽快处理。")), { what: "the thanks" });
    await app.page.click('[role="dialog"] [aria-label="关闭"]');
    await waitFor(async () => (await dialogTitles(app)).length === 0, { what: "the feedback dialog to close" });
    assert.equal(posts("feedback").length, before + 1);
    return posts("feedback").at(-1);
  };

  await t.test("feedback with and without the log arrives with the exact body", async () => {
    const withLogs = await feedback({ content: "  saving loses text  ", contact: " me@example.com ", keepLogs: true });
    assert.equal(withLogs.type, "application/json");
    const tail = JSON.parse(withLogs.body).log_tail;
    assert.ok(tail.startsWith(reportedTail), "the tail holds the reported lines");
    assert.equal(
      withLogs.body,
      JSON.stringify({ app_version: "1.0.3", os: userAgent, category: "功能建议", content: "saving loses text", contact: "me@example.com", include_logs: true, log_tail: tail }),
    );
    const without = await feedback({ chip: "使用问题", content: "hello", contact: "", keepLogs: false });
    assert.equal(
      without.body,
      JSON.stringify({ app_version: "1.0.3", os: userAgent, category: "使用问题", content: "hello", contact: "", include_logs: false, log_tail: "" }),
    );
  });

  await t.test("Escape closes an About box", async () => {
    for (const [entry, title] of [["关于 Tolve", "Tolve"], ["关于 Quorvel", "Quorvel"]]) {
      await menuEntry(app, "帮助", entry);
      await waitFor(async () => (await dialogTitles(app)).includes(title), { what: title });
      await app.page.keyboard.press("Escape");
      await waitFor(async () => (await dialogTitles(app)).length === 0, { what: `${title} to close` });
    }
  });
  await app.stop();
});
