// The program's own web engine (Qt WebEngine) for the editor benchmark: a bare window from
// qt_shell.cpp on a private Xvfb display, driven through the engine's debugging port.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import puppeteer from "puppeteer-core";

async function freePort() {
  const server = createServer().listen(0, "127.0.0.1");
  await new Promise((resolve) => server.once("listening", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

/** Starts Xvfb on the first free display and resolves with its name, e.g. ":1". */
async function startXvfb() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const display = await new Promise((resolve, reject) => {
    let out = "";
    xvfb.stdio[3].on("data", (chunk) => {
      out += chunk;
      if (out.includes("\n")) resolve(`:${out.trim()}`);
    });
    xvfb.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return { xvfb, display };
}

/** Opens the shell on a blank page; resolves with { browser, page, close }. */
export async function startQtEngine(shellPath) {
  const { xvfb, display } = await startXvfb();
  const port = await freePort();
  const shell = spawn(shellPath, ["about:blank"], {
    env: { ...process.env, DISPLAY: display, QT_QPA_PLATFORM: "xcb", QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, QTWEBENGINE_DISABLE_SANDBOX: "1" },
    stdio: "ignore",
  });
  const close = async () => {
    shell.kill();
    xvfb.kill();
  };
  try {
    for (let attempt = 0; ; attempt++) {
      try {
        const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null, protocolTimeout: 1_800_000 });
        const [page] = await browser.pages();
        if (page) return { browser, page, close: async () => (browser.disconnect(), close()) };
        browser.disconnect();
      } catch (error) {
        if (attempt > 100) throw error;
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  } catch (error) {
    await close();
    throw error;
  }
}
