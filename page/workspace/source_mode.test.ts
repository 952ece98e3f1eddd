import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeWorkspace } from "./fakes";
import { plainSourceText } from "./source_text";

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
    expect(workspace.state).toMatchObject({ sourceMode: true, sourceSnapshot: "md:<p>a</p>" });
    expect(workspace.sourceText()).toBe("md:<p>a</p>");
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
    expect(workspace.state).toMatchObject({ currentModified: false, sourceMode: true });
    expect(workspace.sourceText()).toBe("# 标题 x\n\nmore");
    expect(workspace.state.tabs[0].content).toBe("<p># 标题 x\n\nmore</p>");
    workspace.toggleSourceMode();
    expect(workspace.state.currentModified).toBe(false); // the saved text is no change
  });

  it("the source editor holds the text: its edits count, a save and leaving take the text from it", async () => {
    const { workspace, host, editor } = await withOpenFile();
    const loadMarkdown = vi.spyOn(editor, "loadMarkdown");
    workspace.toggleSourceMode();
    const held = plainSourceText(workspace.sourceText());
    const detach = workspace.attachSourceEditor(held);
    held.replace("# 标题\n\ntyped"); // the editor changes its own text, then reports it
    const { revision } = workspace.state;
    workspace.sourceEdited();
    expect(workspace.state).toMatchObject({ currentModified: true, revision: revision + 1 });
    expect(workspace.state.tabs[0].isModified).toBe(true);
    expect(workspace.sourceText()).toBe("# 标题\n\ntyped");
    vi.runOnlyPendingTimers();
    expect(workspace.state).toMatchObject({ wordCount: 4, lineCount: 2 });
    detach(); // an editor going away while source mode is on leaves its text behind
    await workspace.save();
    expect(host.files.get("/d/a.md")).toBe("# 标题\n\ntyped");
    held.replace("no longer shown");
    workspace.toggleSourceMode();
    expect(loadMarkdown).toHaveBeenLastCalledWith("# 标题\n\ntyped", "/d");
    expect(workspace.state).toMatchObject({ sourceMode: false, wordCount: 4, lineCount: 2 });
    vi.runOnlyPendingTimers();
    expect(workspace.state.wordCount).toBe(editor.doc.length); // the editor's own count after the load
    expect(workspace.currentContent()).toBe("<p># 标题\n\ntyped</p>");
  });

  it("a long text saved in source mode gets its display form when source mode is left, not at the save", async () => {
    const { workspace, editor, host } = await withOpenFile();
    const convert = vi.spyOn(editor, "markdownToDisplay");
    workspace.toggleSourceMode();
    const long = "x ".repeat(200 * 1024);
    workspace.setSourceText(long);
    await workspace.save();
    expect(host.files.get("/d/a.md")).toBe(long);
    expect(convert).not.toHaveBeenCalled();
    expect(workspace.state).toMatchObject({ currentModified: false, sourceMode: true });
    workspace.toggleSourceMode();
    expect(workspace.currentContent()).toBe(`<p>${long}</p>`);
    expect(workspace.state.currentModified).toBe(false);
  });

  it("an edit undone by hand still leaves the document modified", async () => {
    const { workspace } = await withOpenFile();
    workspace.toggleSourceMode();
    const text = workspace.sourceText();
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
