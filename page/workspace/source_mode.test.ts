import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeWorkspace } from "./fakes";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

async function withOpenFile() {
  const made = makeWorkspace();
  made.host.files.set("/d/a.md", "a").set("/d/b.md", "b");
  await made.workspace.openPath("/d/a.md");
  return made;
}

describe("source mode", () => {
  it("round trip without typing keeps the document unmodified and rebuilds it from its Markdown", async () => {
    const { workspace, editor } = await withOpenFile();
    workspace.toggleSourceMode();
    expect(workspace.state).toMatchObject({ sourceMode: true, sourceText: "md:<p>a</p>", sourceSnapshot: "md:<p>a</p>" });
    workspace.toggleSourceMode();
    expect(workspace.state).toMatchObject({ sourceMode: false, currentModified: false });
    expect(workspace.state.tabs[0].isModified).toBe(false);
    expect(editor.doc).toBe("<p>md:<p>a</p></p>");
  });

  it("typing marks the document modified, counts the text, and saving writes it as typed", async () => {
    const { workspace, host } = await withOpenFile();
    workspace.toggleSourceMode();
    workspace.setSourceText("# 标题 x");
    workspace.setSourceText("# 标题 x\n\nmore");
    expect(workspace.state.currentModified).toBe(true);
    expect(workspace.state.tabs[0].isModified).toBe(true);
    vi.runOnlyPendingTimers();
    expect(workspace.state).toMatchObject({ wordCount: 5, lineCount: 2 });
    await workspace.save();
    expect(host.files.get("/d/a.md")).toBe("# 标题 x\n\nmore");
    expect(workspace.state).toMatchObject({ currentModified: false, sourceMode: true, sourceText: "# 标题 x\n\nmore" });
    expect(workspace.state.tabs[0].content).toBe("<p># 标题 x\n\nmore</p>");
    workspace.toggleSourceMode();
    expect(workspace.state.currentModified).toBe(false); // the saved text is no change
  });

  it("an edit undone by hand still leaves the document modified", async () => {
    const { workspace } = await withOpenFile();
    workspace.toggleSourceMode();
    const text = workspace.state.sourceText;
    workspace.setSourceText(text + "x");
    workspace.setSourceText(text);
    workspace.toggleSourceMode();
    expect(workspace.state.currentModified).toBe(true);
  });

  it.each([
    ["switching tabs", async (w: Awaited<ReturnType<typeof withOpenFile>>["workspace"]) => w.switchTab("/d/b.md")],
    ["opening a file", async (w: Awaited<ReturnType<typeof withOpenFile>>["workspace"]) => w.openPath("/d/c.md")],
    ["a new document", async (w: Awaited<ReturnType<typeof withOpenFile>>["workspace"]) => w.newFile()],
  ])("%s applies the typed text to the document left behind", async (_, leave) => {
    const { workspace, host, editor } = await withOpenFile();
    host.files.set("/d/c.md", "c");
    await workspace.openPath("/d/b.md");
    workspace.switchTab("/d/a.md");
    workspace.toggleSourceMode();
    workspace.setSourceText("typed in source");
    await leave(workspace);
    expect(workspace.state.sourceMode).toBe(false);
    expect(workspace.state.currentFile).not.toBe("/d/a.md");
    expect(workspace.state.tabs.find((tab) => tab.path === "/d/a.md")).toMatchObject({ isModified: true });
    workspace.switchTab("/d/a.md");
    expect(editor.doc).toBe("<p>typed in source</p>");
    expect(workspace.state.currentModified).toBe(true);
    expect(JSON.stringify(workspace.tabsForBackup())).toContain("typed in source");
  });
});
