// What the page may load: its own assets, local files through asset:, and requests only to its
// own origin and the maker's service.
import assert from "node:assert/strict";
import { copyFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir } from "./harness.mjs";

const icon = join(dirname(fileURLToPath(import.meta.url)), "../../page/public/favicon.png");

/** An HTTP server on 127.0.0.1 that answers every path and remembers which were asked for. */
async function recordingServer() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { "content-type": "application/json", "access-control-allow-origin": "*" });
    response.end(JSON.stringify({ version: "9.9.9" }));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { origin: `http://127.0.0.1:${server.address().port}`, requests, close: () => server.close() };
}

let app, service, elsewhere;

/** What the page asked the servers for, besides the update check that runs after start. */
const asked = () => [...service.requests, ...elsewhere.requests].filter((url) => url !== "/api/latest-version");

before(async () => {
  service = await recordingServer();
  elsewhere = await recordingServer();
  app = await startApp({ display: await startDisplay(), env: { TOLVE_SERVICE_URL: `${service.origin}/api` } });
});
after(async () => {
  await cleanUp();
  service.close();
  elsewhere.close();
});

/** Loads an element in the page; resolves with "load" or "error" and any policy violations. */
const load = (tag, src) =>
  app.evaluate(
    (tagName, source) =>
      new Promise((resolve) => {
        const violations = [];
        document.addEventListener("securitypolicyviolation", (event) => violations.push(event.effectiveDirective));
        const element = document.createElement(tagName);
        element.onload = () => resolve({ outcome: "load", width: element.naturalWidth, violations });
        element.onerror = () => setTimeout(() => resolve({ outcome: "error", violations }), 0);
        element.src = source;
        document.body.append(element);
      }),
    tag,
    src,
  );

test("serves the entry page with its policy, icon and root element", async () => {
  const head = await app.evaluate(() => ({
    lang: document.documentElement.lang,
    title: document.title,
    icon: document.querySelector("link[rel=icon]").getAttribute("href"),
    root: Boolean(document.getElementById("root")),
    policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    service: window.tolve.serviceAddress(),
  }));
  assert.deepEqual(head, {
    lang: "zh-CN",
    title: "Tolve",
    icon: "/favicon.png",
    root: true,
    policy:
      "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' asset: data: https: http:; " +
      `script-src 'self'; connect-src 'self' ${service.origin}`,
    service: `${service.origin}/api`,
  });
});

test("shows images from any local path and data URLs; a missing file only fails to load", async () => {
  const dir = tempDir();
  const image = join(dir, "带 空格 & #.png");
  copyFileSync(icon, image);
  const src = await app.evaluate((path) => window.tolve.convertFileSrc(path), image);
  assert.deepEqual(await load("img", src), { outcome: "load", width: 64, violations: [] });

  const missing = await app.evaluate((path) => window.tolve.convertFileSrc(path), join(dir, "missing.png"));
  assert.deepEqual(await load("img", missing), { outcome: "error", violations: [] });

  const dot = "data:image/gif;base64,R0lGODlhAQABAAAAACwAAAAAAQABAAA=";
  assert.deepEqual(await load("img", dot), { outcome: "load", width: 1, violations: [] });
});

test("loads no script from another origin, not even the service's", async () => {
  for (const origin of [service.origin, elsewhere.origin]) {
    const result = await load("script", `${origin}/tracker.js`);
    assert.equal(result.outcome, "error");
    assert.ok(result.violations.includes("script-src-elem"), JSON.stringify(result));
  }
  assert.deepEqual(asked(), []);
});

test("sends requests to the service but to no other origin", async () => {
  const fetchFrom = (url) =>
    app.evaluate(
      (address) =>
        fetch(address).then(
          (response) => response.json(),
          (error) => `failed: ${error.name}`,
        ),
      url,
    );
  assert.deepEqual(await fetchFrom(`${service.origin}/api/probe`), { version: "9.9.9" });
  assert.equal(await fetchFrom(`${elsewhere.origin}/api/probe`), "failed: TypeError");
  assert.deepEqual(asked(), ["/api/probe"]);
});
