// Source mode on the real program: a round trip keeps a document as it was; typed text survives
// a switch to another tab; the source editor types plain text, counts it, carries a long
// document there and back, and highlights a long text wherever it is looked at.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { cleanUp, startApp, startDisplay, tempDir, waitFor } from "./harness.mjs";
import { pressCtrl, tabBar, waitForTabs } from "./shell_helpers.mjs";

let display, app, dir;
before(async () => {
  display = await startDisplay();
  dir = tempDir();
  writeFileSync(join(dir, "a.md"), "# Alpha\n\n- one\n- two");
  writeFileSync(join(dir, "b.md"), "beta");
  app = await startApp({ display, args: [join(dir, "a.md")] });
  await waitForTabs(app, [{ name: "a.md", modified: false, shown: true }]);
});
after(cleanUp);

/** The source editor's text as its lines show it (a short text is shown whole), or null without one. */
const sourceText = (of = app) =>
  of.evaluate(() => {
    const content = document.querySelector(".source-area .cm-content");
    return content ? [...content.querySelectorAll(".cm-line")].map((line) => line.textContent).join("\n") : null;
  });

const statusCounts = (of = app) =>
  of.evaluate(() => ["words", "lines"].map((name) => document.querySelector(`[data-testid="status-${name}"]`).textContent.trim()));

test("Ctrl+/ there and back leaves an unmodified document unmodified", async () => {
  await app.page.click(".tiptap");
  await pressCtrl(app, "Slash");
  await waitFor(async () => (await sourceText()) === "# Alpha\n\n- one\n- two", { what: "the Markdown in the text area" });
  await pressCtrl(app, "Slash");
  await app.page.waitForSelector(".tiptap li");
  await waitForTabs(app, [{ name: "a.md", modified: false, shown: true }]);
});

test("the source editor looks as the text area should, and types plain text with its own undo", async () => {
  await app.page.click(".tiptap");
  await pressCtrl(app, "Slash");
  await app.page.waitForSelector(".source-area .cm-content");
  const look = await app.evaluate(() => {
    const content = document.querySelector(".source-area .cm-content");
    const style = getComputedStyle(content);
    const editor = getComputedStyle(document.querySelector(".source-area .cm-editor"));
    const probe = document.createElement("div");
    probe.style.background = "var(--bg-editor)";
    probe.style.color = "var(--text-primary)";
    document.body.append(probe);
    const expected = getComputedStyle(probe);
    const result = {
      focused: document.activeElement === content,
      spellcheck: content.getAttribute("spellcheck"),
      fontSize: style.fontSize,
      lineHeight: style.lineHeight,
      fontFamily: style.fontFamily,
      padding: [style.paddingTop, style.paddingRight, style.paddingBottom],
      background: editor.backgroundColor === expected.backgroundColor,
      color: style.color === expected.color,
      outline: editor.outlineStyle,
      lineNumbers: [...document.querySelectorAll(".source-area .cm-lineNumbers .cm-gutterElement")]
        .filter((number) => getComputedStyle(number).visibility !== "hidden")
        .map((number) => number.textContent),
      headingStyled: getComputedStyle(document.querySelector(".source-area .cm-line span")).fontWeight,
    };
    probe.remove();
    return result;
  });
  assert.deepEqual(look, {
    focused: true,
    spellcheck: "false",
    fontSize: "14px",
    lineHeight: "23.8px",
    fontFamily: "\"JetBrains Mono\", \"Fira Code\", \"SF Mono\", Monaco, Menlo, monospace",
    padding: ["48px", "48px", "48px"],
    background: true,
    color: true,
    outline: "none",
    lineNumbers: ["1", "2", "3", "4"],
    headingStyled: "700",
  });

  // Enter breaks the line and nothing else: no list markup is continued.
  await app.page.keyboard.press("ArrowDown");
  await app.page.keyboard.press("ArrowDown");
  await app.page.keyboard.press("End");
  await app.page.keyboard.press("Enter");
  await app.page.keyboard.type("plain 词语");
  await waitFor(async () => (await sourceText()) === "# Alpha\n\n- one\nplain 词语\n- two", { what: "a plain line typed" });
  await waitForTabs(app, [{ name: "a.md", modified: true, shown: true }]);
  // The counters follow the Markdown text, syntax characters included, once typing pauses.
  await waitFor(async () => JSON.stringify(await statusCounts()) === JSON.stringify(["9 字", "4 行"]), { what: "the text's counts" });
  // The editor's own history undoes it (in one step or a few, as the typing was grouped).
  await waitFor(
    async () => {
      if ((await sourceText()) === "# Alpha\n\n- one\n- two") return true;
      await pressCtrl(app, "KeyZ");
      return false;
    },
    { what: "the typing undone", interval: 200 },
  );
  await pressCtrl(app, "Slash");
  await app.page.waitForSelector(".tiptap li");
  assert.equal(await app.evaluate(() => document.querySelector(".tiptap").textContent), "Alphaonetwo");
  await waitForTabs(app, [{ name: "a.md", modified: true, shown: true }]); // an edit undone by hand still counts
});

test("text typed in source mode is kept when another tab is shown", async () => {
  await app.evaluate((path) => {
    window.tolve.dialogs.open = async () => [path];
  }, join(dir, "b.md"));
  await pressCtrl(app, "KeyO");
  // a.md's mark is left out: an autosave may have cleared it by now.
  const bShown = (modified, shown) => async () => {
    const b = (await tabBar(app)).find((tab) => tab.name === "b.md");
    return b?.modified === modified && b.shown === shown;
  };
  await waitFor(bShown(false, true), { what: "b.md shown" });
  await app.page.click(".tiptap");
  await pressCtrl(app, "Slash");
  await app.page.waitForSelector(".source-area .cm-content");
  await app.page.keyboard.press("End");
  await app.page.keyboard.type(" and *gamma*");
  await app.page.click('[role="tab"]'); // the first tab: a.md
  await waitFor(bShown(true, false), { what: "b.md left modified" });
  assert.equal(await sourceText(), null, "the other tab is shown in rich mode");
  await app.page.click('[role="tab"]:nth-child(2)');
  await app.page.waitForSelector(".tiptap em");
  assert.equal(await app.evaluate(() => document.querySelector(".tiptap").textContent), "beta and gamma");
});

test("a long document goes to source mode and back whole, with text typed at its end", async () => {
  const file = join(tempDir(), "long.md");
  const sections = Array.from({ length: 4000 }, (_, i) => `## Section ${i}\n\nParagraph ${i} with *some* text.\n\n- item ${i}`);
  writeFileSync(file, `# Long\n\n${sections.join("\n\n")}\n`);
  const long = await startApp({ display, args: [file] });
  await waitForTabs(long, [{ name: "long.md", modified: false, shown: true }]);
  await long.page.click(".tiptap h1");
  await pressCtrl(long, "Slash");
  await long.page.waitForSelector(".source-area .cm-content");
  // The text ends with the file's last line break: the caret lands on the empty line after it.
  await pressCtrl(long, "End");
  await long.page.keyboard.press("Backspace");
  await long.page.keyboard.type(" tail");
  await waitFor(() => long.evaluate(() => document.querySelector(".source-area .cm-content").textContent.includes("item 3999 tail")), {
    what: "the text typed at the end shown",
  });
  await pressCtrl(long, "KeyS");
  await waitFor(() => readFileSync(file, "utf8").trimEnd().endsWith("- item 3999 tail"), { what: "the text saved as typed" });
  assert.equal(readFileSync(file, "utf8").match(/^## Section \d+$/gm).length, 4000, "the whole text is written");
  await pressCtrl(long, "Slash");
  await long.page.waitForSelector(".tiptap h1");
  // The rest of the text follows the first blocks; a key that is not typing finishes it at once.
  await long.page.keyboard.press("PageDown");
  const read = await long.evaluate(() => {
    const { doc } = document.querySelector(".tiptap").editor.state;
    let headings = 0;
    doc.forEach((block) => (headings += block.type.name === "heading" ? 1 : 0));
    return [headings, doc.firstChild.textContent, doc.textContent.endsWith("item 3999 tail")];
  });
  assert.deepEqual(read, [4001, "Long", true]);
  await waitForTabs(long, [{ name: "long.md", modified: false, shown: true }]);
  await long.stop();
});

test("a long text is highlighted where the user looks: code inside a long fence, headings after it", async () => {
  const file = join(tempDir(), "fence.md");
  const code = Array.from({ length: 6000 }, (_, i) => (i % 10 === 0 ? `# not a heading ${i}` : i % 10 === 5 ? "" : `let value${i} = *${i}*;`));
  writeFileSync(file, `# Top\n\n\`\`\`sh\n${code.join("\n")}\n\`\`\`\n\n## After the fence\n\nSome *emphasis* here.\n`);
  const long = await startApp({ display, args: [file] });
  await waitForTabs(long, [{ name: "fence.md", modified: false, shown: true }]);
  await long.page.click(".tiptap h1");
  await pressCtrl(long, "Slash");
  await long.page.waitForSelector(".source-area .cm-content");
  /** Each shown line that starts with `prefix`, with its spans' weight and style. */
  const looks = (prefix) =>
    long.evaluate((prefix) => {
      const lines = [...document.querySelectorAll(".source-area .cm-line")].filter((line) => line.textContent.startsWith(prefix));
      return lines.map((line) => [...line.querySelectorAll("span")].map((span) => `${getComputedStyle(span).fontWeight}/${getComputedStyle(span).fontStyle}`).join(" "));
    }, prefix);
  await long.evaluate(() => {
    const scroller = document.querySelector(".source-area .cm-scroller");
    scroller.scrollTop = scroller.scrollHeight / 2;
  });
  await waitFor(async () => (await looks("# not a heading")).length > 0, { what: "lines of the fence in the middle shown" });
  for (const look of [...(await looks("# not a heading")), ...(await looks("let value"))]) assert.equal(look, "400/normal", "code in the middle is no heading and no emphasis");
  await pressCtrl(long, "End");
  await waitFor(async () => (await looks("## After")).length > 0, { what: "the end shown" });
  assert.deepEqual(await looks("## After"), ["700/normal 700/normal"], "the heading after the fence, its mark included");
  assert.ok((await looks("Some")).every((look) => look.includes("400/italic")), "emphasis after the fence");
  await long.stop();
});
