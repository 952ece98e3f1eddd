// Images on the real program: a pasted screenshot, dropped files and files chosen in the native
// dialog land in the document's assets folder under free names and are saved as relative paths;
// the picture's failure box, the viewer and the image menu, driven through the X server.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { deflateSync } from "node:zlib";
import {
  cleanUp,
  dragSourceBinary,
  focusWindow,
  geometryOf,
  pressKeys,
  startApp,
  startDisplay,
  startHelper,
  tempDir,
  waitFor,
  windowsOf,
  xdotool,
} from "./harness.mjs";
import { waitForTabs } from "./shell_helpers.mjs";

let display;

before(async () => {
  display = await startDisplay();
});
after(cleanUp);

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A PNG of the given size: one colour, or noise that does not compress (for a large file). */
function png(width, height, { rgb = [40, 120, 200], noise = false } = {}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = width * 3 + 1;
  const pixels = Buffer.alloc(row * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) pixels.set(rgb, y * row + 1 + x * 3);
  }
  if (noise) for (let i = 0; i < pixels.length; i += 7) pixels[i] = (i * 2654435761) >>> 24;
  for (let y = 0; y < height; y++) pixels[y * row] = 0;
  const data = deflateSync(pixels, { level: noise ? 0 : 6 });
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header), chunk("IDAT", data), chunk("IEND", Buffer.alloc(0))]);
}

const GIF = Buffer.from("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7", "base64");

/** Starts the program and gives its window the keyboard, as a click on it would. */
const start = async (args = []) => focusWindow(await startApp({ display, args }));
const keys = (...names) => pressKeys(display, ...names);
const type = (text) => xdotool(display, "type", "--delay", 40, text);

/** The images of the shown document: source and alt, in order. */
const images = (app) =>
  app.evaluate(() => {
    const images = [];
    document.querySelector(".tiptap").editor.state.doc.descendants((node) => {
      if (node.type.name === "image") images.push({ src: node.attrs.src, alt: node.attrs.alt });
    });
    return images;
  });

const waitForImageNames = (app, names, { timeout = 15000 } = {}) =>
  waitFor(async () => JSON.stringify((await images(app)).map((image) => decodeURIComponent(image.src).split("/").pop())) === JSON.stringify(names), {
    what: `the images ${names.join(", ")}`,
    timeout,
  }).catch(async (error) => {
    error.message += `; they are ${JSON.stringify(await images(app))}`;
    throw error;
  });

/** The centre of the n-th element matching the selector, in the window's coordinates. */
const centreOf = (app, selector, index = 0) =>
  waitFor(
    () =>
      app.evaluate(
        (sel, n) => {
          const rect = document.querySelectorAll(sel)[n]?.getBoundingClientRect();
          return rect && rect.width > 0 ? { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) } : null;
        },
        selector,
        index,
      ),
    { what: `${selector} #${index} on screen` },
  );

async function clickAt(app, point, button = 1, repeat = 1) {
  await xdotool(display, "mousemove", "--window", app.windowId, point.x, point.y);
  await xdotool(display, "click", "--repeat", repeat, "--delay", 60, button);
}

async function clickText(app, selector, text) {
  const point = await waitFor(
    () =>
      app.evaluate(
        (sel, label) => {
          const found = [...document.querySelectorAll(sel)].find((element) => element.textContent.startsWith(label));
          const rect = found?.getBoundingClientRect();
          return rect && rect.width > 0 ? { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) } : null;
        },
        selector,
        text,
      ),
    { what: `${selector} ${text}` },
  );
  await clickAt(app, point);
}

/** A dialog window of the program other than its main window. */
const dialogOf = (app) =>
  waitFor(async () => (await windowsOf(display, app.pid)).find((id) => id !== app.windowId), { what: "a dialog of the program" });

const dialogsGone = (app) =>
  waitFor(async () => (await windowsOf(display, app.pid)).every((id) => id === app.windowId), { what: "the dialogs to close" });

/** Types a path into the file name field of an open or save dialog and accepts it. */
async function answerFileDialog(app, path) {
  const dialog = await dialogOf(app);
  await xdotool(display, "windowfocus", "--sync", dialog);
  await xdotool(display, "type", "--delay", 5, path);
  await xdotool(display, "key", "--clearmodifiers", "Return");
  await dialogsGone(app);
}

const viewer = (app) =>
  app.evaluate(() => {
    const picture = document.querySelector(".image-viewer-picture");
    return picture ? { src: picture.getAttribute("src"), transform: picture.style.transform, hint: document.querySelector(".image-viewer-hint").textContent } : null;
  });

test("pasted screenshots land in assets as image.png, image-1.png, and the document saves them as relative paths", async () => {
  const dir = tempDir();
  const doc = join(dir, "notes.md");
  writeFileSync(doc, "# 笔记\n\n第一段");
  const shot = join(tempDir(), "shot.png");
  writeFileSync(shot, png(40, 30));
  const app = await start([doc]);
  await waitForTabs(app, [{ name: "notes.md", modified: false, shown: true }]);

  // A real clipboard image, owned by xclip until the X server ends.
  const xclip = spawn("xclip", ["-selection", "clipboard", "-t", "image/png", "-i", shot], { env: { ...process.env, DISPLAY: display }, stdio: "ignore" });
  await new Promise((done) => xclip.once("exit", done));

  await clickText(app, ".tiptap p", "第一段");
  await keys("End", "ctrl+v");
  await waitFor(() => existsSync(join(dir, "assets", "image.png")), { what: "assets/image.png" });
  await waitForImageNames(app, ["image.png"]);
  await keys("ctrl+v");
  await waitForImageNames(app, ["image.png", "image-1.png"]);
  assert.deepEqual(readdirSync(join(dir, "assets")).sort(), ["image-1.png", "image.png"]);
  assert.deepEqual([...readFileSync(join(dir, "assets", "image-1.png")).subarray(0, 4)], [137, 80, 78, 71]);
  // Shown from the stored file.
  await waitFor(() => app.evaluate(() => [...document.querySelectorAll(".tiptap img")].every((img) => img.complete && img.naturalWidth === 40)), {
    what: "the pictures loaded",
  });

  await keys("ctrl+s");
  await waitForTabs(app, [{ name: "notes.md", modified: false, shown: true }]);
  const saved = readFileSync(doc, "utf8");
  assert.match(saved, /!\[\]\(assets\/image\.png\)[\s\S]*!\[\]\(assets\/image-1\.png\)/);
  assert.ok(saved.startsWith("# 笔记\n\n第一段"), saved);
  await app.stop();
});

test("three dropped image files are stored under their names, photo.JPEG as photo.jpg", async () => {
  const dir = tempDir();
  const doc = join(dir, "trip.md");
  writeFileSync(doc, "旅行");
  const pictures = tempDir();
  const files = { "a.png": png(12, 12), "b.gif": GIF, "photo.JPEG": png(20, 10, { rgb: [200, 20, 20] }) };
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(pictures, name), bytes);
  // A file of the same name is there already: the drop takes the next name.
  mkdirSync(join(dir, "assets"));
  writeFileSync(join(dir, "assets", "a.png"), "older");
  const app = await start([doc]);
  await waitForTabs(app, [{ name: "trip.md", modified: false, shown: true }]);
  await clickText(app, ".tiptap p", "旅行");
  await keys("End");

  await app.evaluate(() => {
    window.dragsSeen = [];
    window.tolve.events.onDragDrop((event) => window.dragsSeen.push(event.type));
  });
  const source = startHelper(dragSourceBinary, Object.keys(files).map((name) => join(pictures, name)), display);
  await waitFor(() => source.stdout().includes("ready"), { what: "the drag source" });
  const sourceWindow = await waitFor(async () => (await windowsOf(display, source.child.pid, "^drag source$"))[0], { what: "the drag source's window" });
  const from = await geometryOf(display, sourceWindow);
  const target = await geometryOf(display, app.windowId);
  await xdotool(display, "mousemove", from.x + 80, from.y + 60);
  await xdotool(display, "mousedown", 1);
  for (let step = 1; step <= 10; step++) await xdotool(display, "mousemove", from.x + 80 + step * 8, from.y + 60 + step * 8);
  const inside = { x: target.x + target.width / 2, y: target.y + target.height / 2 };
  for (let step = 1; step <= 10; step++) await xdotool(display, "mousemove", Math.round(inside.x - 100 + step * 10), Math.round(inside.y));
  await app.page.waitForFunction(() => window.dragsSeen.includes("over"));
  await xdotool(display, "mouseup", 1);

  await waitForImageNames(app, ["a-1.png", "b.gif", "photo.jpg"]);
  assert.equal(readFileSync(join(dir, "assets", "a.png"), "utf8"), "older");
  assert.deepEqual(readFileSync(join(dir, "assets", "a-1.png")), files["a.png"]);
  assert.deepEqual(readFileSync(join(dir, "assets", "b.gif")), files["b.gif"]);
  assert.deepEqual(readFileSync(join(dir, "assets", "photo.jpg")), files["photo.JPEG"]);
  await keys("ctrl+s");
  await waitForTabs(app, [{ name: "trip.md", modified: false, shown: true }]);
  assert.match(readFileSync(doc, "utf8"), /assets\/a-1\.png[\s\S]*assets\/b\.gif[\s\S]*assets\/photo\.jpg/);
  await app.stop();
});

test("本地图片… in an untitled document asks where to save it first, then stores a large photo whole", async () => {
  const pictures = tempDir();
  const big = png(2600, 2600, { noise: true }); // about 20 MB
  writeFileSync(join(pictures, "big.png"), big);
  const dir = tempDir();
  const app = await start();
  await keys("ctrl+n");
  await waitForTabs(app, [{ name: "未命名.md", modified: false, shown: true }]);
  await type("before");

  await clickText(app, ".menu-label", "插入");
  await clickText(app, ".menu-entry", "本地图片");
  await answerFileDialog(app, join(pictures, "big.png"));
  // The document has no folder yet: the save dialog comes first.
  await answerFileDialog(app, join(dir, "album.md"));
  await waitFor(() => existsSync(join(dir, "album.md")), { what: "the document saved" });
  await waitForImageNames(app, ["big.png"], { timeout: 60000 });
  assert.ok(readFileSync(join(dir, "assets", "big.png")).equals(big), "the stored photo differs from the chosen one");
  await waitForTabs(app, [{ name: "album.md", modified: true, shown: true }]);
  await keys("ctrl+s");
  await waitForTabs(app, [{ name: "album.md", modified: false, shown: true }]);
  assert.match(readFileSync(join(dir, "album.md"), "utf8"), /^before\n\n!\[\]\(assets\/big\.png\)/);

  // Cancelling the save dialog stores nothing.
  await keys("ctrl+n");
  await waitForTabs(app, [
    { name: "album.md", modified: false, shown: false },
    { name: "未命名.md", modified: false, shown: true },
  ]);
  await app.evaluate(() => {
    window.seen = [];
    window.tolve.dialogs.message = (text) => window.seen.push(text);
  });
  await clickText(app, ".menu-label", "插入");
  await clickText(app, ".menu-entry", "本地图片");
  await answerFileDialog(app, join(pictures, "big.png"));
  const saveDialog = await dialogOf(app);
  await xdotool(display, "windowfocus", "--sync", saveDialog);
  await keys("Escape");
  await waitFor(async () => (await app.evaluate(() => window.seen)).length === 1, { what: "the message" });
  assert.deepEqual(await app.evaluate(() => window.seen), ["图片需保存到文档所在目录，请先保存当前文件（Ctrl+S）后再插入图片"]);
  assert.deepEqual(readdirSync(join(dir, "assets")), ["big.png"]);
  await app.stop();
});

test("a missing image shows the failure box and opens no viewer; a shown one opens the viewer, which zooms, pans and closes", async () => {
  const dir = tempDir();
  mkdirSync(join(dir, "assets"));
  writeFileSync(join(dir, "assets", "here.png"), png(300, 200));
  const doc = join(dir, "view.md");
  writeFileSync(doc, "![](assets/gone.png)\n\n![](assets/here.png)\n\n![web](https://example.invalid/x.png)");
  const app = await start([doc]);
  await waitForTabs(app, [{ name: "view.md", modified: false, shown: true }]);
  await waitFor(
    () => app.evaluate(() => [...document.querySelectorAll(".image-view-failure")].filter((box) => !box.hidden).map((box) => box.textContent)),
    { what: "the failure boxes" },
  ).then(async () =>
    waitFor(async () => (await app.evaluate(() => [...document.querySelectorAll(".image-view-failure")].map((box) => box.hidden))).join() === "false,true,false", {
      what: "the failure boxes of the missing file and the unreachable address",
    }),
  );
  assert.equal(await app.evaluate(() => document.querySelector(".image-view-failure").textContent), "⚠ 图片加载失败");

  await app.evaluate(() => {
    window.lightboxes = [];
    window.addEventListener("tolve:lightbox", (event) => window.lightboxes.push(event.detail));
  });
  await clickAt(app, await centreOf(app, ".image-view-failure", 0));
  await clickAt(app, await centreOf(app, ".image-view-picture", 1));
  // The viewer opens for the shown picture only: the failed one's click raised nothing before it.
  await waitFor(() => viewer(app), { what: "the viewer" });
  const lightboxes = await app.evaluate(() => window.lightboxes);
  assert.equal(lightboxes.length, 1);
  assert.match(decodeURIComponent(lightboxes[0]), /assets\/here\.png$/);
  const opened = await viewer(app);
  assert.equal(opened.transform, "translate(0px, 0px) scale(1)");
  assert.equal(opened.hint, "滚轮缩放 · 拖动平移 · 双击还原 · Esc 关闭");

  const picture = await centreOf(app, ".image-viewer-picture");
  await xdotool(display, "mousemove", "--window", app.windowId, picture.x, picture.y);
  const scale = async () => Number(/scale\(([\d.]+)\)/.exec((await viewer(app)).transform)[1]);
  await xdotool(display, "click", "--repeat", 3, "--delay", 20, 4); // wheel up: larger
  await waitFor(async () => (await scale()) > 1, { what: "a larger scale" });
  await xdotool(display, "click", "--repeat", 150, "--delay", 5, 4);
  await waitFor(async () => (await scale()) === 8, { what: "the largest scale" }).catch(async (error) => {
    error.message += `; it is ${await scale()}`;
    throw error;
  });
  await xdotool(display, "click", "--repeat", 150, "--delay", 5, 5); // wheel down: smaller
  await waitFor(async () => (await scale()) === 0.1, { what: "the smallest scale" }).catch(async (error) => {
    error.message += `; it is ${await scale()}`;
    throw error;
  });
  await xdotool(display, "click", "--repeat", 2, "--delay", 60, 1);
  await waitFor(async () => (await viewer(app)).transform === "translate(0px, 0px) scale(1)", { what: "the reset" });

  // Drag to pan.
  await xdotool(display, "mousedown", 1);
  for (let step = 1; step <= 5; step++) await xdotool(display, "mousemove", "--window", app.windowId, picture.x + step * 10, picture.y + step * 6);
  await xdotool(display, "mouseup", 1);
  await waitFor(async () => (await viewer(app)).transform === "translate(50px, 30px) scale(1)", { what: "the picture moved by the drag" });

  await keys("Escape");
  await waitFor(async () => (await viewer(app)) === null, { what: "Escape to close the viewer" });

  // A click beside the picture closes it, one on the picture does not.
  await clickAt(app, await centreOf(app, ".image-view-picture", 1));
  await waitFor(() => viewer(app), { what: "the viewer again" });
  await clickAt(app, await centreOf(app, ".image-viewer-picture"));
  await clickAt(app, { x: 20, y: 200 });
  await waitFor(async () => (await viewer(app)) === null, { what: "the backdrop click to close the viewer" });
  assert.equal(await app.evaluate(() => window.lightboxes.length), 2);
  await app.stop();
});

test("the image menu edits the alt text as one change and offers the file manager for local files only", async () => {
  const dir = tempDir();
  mkdirSync(join(dir, "assets"));
  writeFileSync(join(dir, "assets", "here.png"), png(200, 100));
  const doc = join(dir, "menu.md");
  writeFileSync(doc, "![old](assets/here.png)\n\n![](https://example.invalid/x.png)");
  const app = await start([doc]);
  await waitForTabs(app, [{ name: "menu.md", modified: false, shown: true }]);
  const entries = () => app.evaluate(() => [...document.querySelectorAll(".image-menu-entry")].map((entry) => entry.textContent));

  await clickAt(app, await centreOf(app, ".image-view", 1), 3);
  await waitFor(async () => (await entries()).length > 0, { what: "the menu of the web image" });
  assert.deepEqual(await entries(), ["编辑图片描述 (alt)"]);
  await clickAt(app, { x: 20, y: 300 });
  await waitFor(async () => (await entries()).length === 0, { what: "a press outside to close the menu" });

  const editAlt = async (text) => {
    await clickAt(app, await centreOf(app, ".image-view", 0), 3);
    await waitFor(async () => (await entries()).length === 2, { what: "the menu of the local image" });
    assert.deepEqual(await entries(), ["编辑图片描述 (alt)", "在文件资源管理器中显示"]);
    await clickText(app, ".image-menu-entry", "编辑图片描述");
    const prompt = await dialogOf(app);
    await xdotool(display, "windowfocus", "--sync", prompt);
    await keys("ctrl+a");
    await type(text);
    await keys("Return");
    await dialogsGone(app);
  };
  // Only spaces around the same text: nothing changes, the document stays unmodified.
  await editAlt("  old  ");
  await waitFor(() => app.evaluate(() => document.hasFocus()), { what: "the window's focus back" });
  assert.deepEqual((await images(app)).map((image) => image.alt), ["old", ""]);
  await waitForTabs(app, [{ name: "menu.md", modified: false, shown: true }]);

  await editAlt(" a cat ");
  await waitFor(async () => (await images(app))[0].alt === "a cat", { what: "the new alt text" });
  await waitForTabs(app, [{ name: "menu.md", modified: true, shown: true }]);
  // One step of undo takes it back.
  await waitFor(() => app.evaluate(() => document.hasFocus()), { what: "the window's focus back" });
  await waitFor(() => app.evaluate(() => document.querySelector(".tiptap").editor.commands.focus() && document.activeElement?.classList.contains("tiptap")), {
    what: "the document's focus",
  });
  await keys("ctrl+z");
  await waitFor(async () => (await images(app))[0].alt === "old", { what: "the undo of the alt text" });
  await app.stop();
});

test("a document of 200 images loads only the pictures near the screen, and the far ones when scrolled to", async () => {
  const dir = tempDir();
  mkdirSync(join(dir, "assets"));
  const lines = [];
  for (let n = 0; n < 200; n++) {
    writeFileSync(join(dir, "assets", `p${n}.png`), png(400, 300, { rgb: [n, 100, 200 - n] }));
    lines.push(`![p${n}](assets/p${n}.png)`, "");
  }
  const doc = join(dir, "album.md");
  writeFileSync(doc, lines.join("\n"));
  const app = await start([doc]);
  await waitForTabs(app, [{ name: "album.md", modified: false, shown: true }]);
  const loaded = () =>
    app.evaluate(() => [...document.querySelectorAll(".tiptap img")].filter((img) => img.complete && img.naturalWidth > 0).map((img) => img.alt));
  await waitFor(async () => (await loaded()).includes("p0"), { what: "the first picture" });
  assert.ok((await loaded()).length < 40, `loaded at once: ${(await loaded()).length}`);

  await keys("ctrl+End");
  await waitFor(async () => (await loaded()).includes("p199"), { what: "the last picture after scrolling to the end" });
  assert.ok(!(await loaded()).includes("p100"), "a picture between the two ends was loaded");
  await app.stop();
});
