import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeEditor, FakeHost, makeWorkspace, settle } from "./fakes";
import { MemoryStorage } from "./memory_storage";
import type { ShownCaret } from "./ports";
import { Workspace } from "./workspace";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const paths = (w: ReturnType<typeof makeWorkspace>["workspace"]) => w.state.tabs.map((tab) => tab.path);

describe("new documents", () => {
  it("are named 未命名.md, then 未命名1.md, 未命名2.md; a freed name is used again", async () => {
    const { workspace } = makeWorkspace();
    workspace.newFile();
    workspace.newFile();
    workspace.newFile();
    expect(paths(workspace)).toEqual(["未命名.md", "未命名1.md", "未命名2.md"]);
    await workspace.closeTab("未命名1.md");
    workspace.newFile();
    expect(paths(workspace)).toEqual(["未命名.md", "未命名2.md", "未命名1.md"]);
    expect(workspace.state).toMatchObject({ currentFile: "未命名1.md", isNewDocument: true, wordCount: 0, lineCount: 1 });
    expect(workspace.state.recentFiles).toEqual([]);
  });
});

describe("opening", () => {
  it("shows a file in a new tab and lists it as recent", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/d/a.md", "# A");
    await workspace.openPath("/d/a.md");
    expect(workspace.state).toMatchObject({ currentFile: "/d/a.md", currentModified: false, isNewDocument: false });
    expect(workspace.state.recentFiles).toEqual(["/d/a.md"]);
    expect(editor.doc).toBe("<p># A</p>");
    expect(editor.dir).toBe("/d");
  });

  it("does nothing for the shown file and switches to an open one without reading it", async () => {
    const { workspace, host } = makeWorkspace();
    host.files.set("/a.md", "a").set("/b.md", "b");
    await workspace.openPath("/a.md");
    await workspace.openPath("/b.md");
    workspace.removeRecent("/a.md");
    await workspace.openPath("/b.md");
    await workspace.openPath("/a.md");
    expect(host.reads).toBe(2);
    expect(workspace.state.currentFile).toBe("/a.md");
    expect(workspace.state.recentFiles).toEqual(["/b.md", "/a.md"]);
  });

  it("reports a read failure and changes nothing", async () => {
    const { workspace, host } = makeWorkspace();
    workspace.newFile();
    const before = workspace.state;
    await workspace.openPath("/gone.md");
    expect(host.messages).toEqual(["打开失败: 文件不存在"]);
    expect(workspace.state.tabs).toBe(before.tabs);
    expect(workspace.state.currentFile).toBe("未命名.md");
  });

  it("opens one tab when the same file is opened twice at once", async () => {
    const { workspace, host } = makeWorkspace();
    host.files.set("/a.md", "a");
    await Promise.all([workspace.openPath("/a.md"), workspace.openPath("/a.md")]);
    expect(paths(workspace)).toEqual(["/a.md"]);
  });

  it("opens a text nested deeper than the editor takes as source, says why, and saves it back whole", async () => {
    const { workspace, host } = makeWorkspace();
    const deep = `${"> ".repeat(500)}deep\n\n- a\n`;
    host.files.set("/deep.md", deep).set("/a.md", "a");
    await workspace.openPath("/a.md");
    expect(workspace.state.sourceMode).toBe(false);
    await workspace.openPath("/deep.md");
    expect(workspace.state.sourceMode).toBe(true);
    expect(host.messages).toEqual(["文档的嵌套层级过深，编辑器无法完整显示，已在源码模式中打开。"]);
    expect(workspace.state.currentModified).toBe(false);
    host.files.delete("/deep.md");
    await workspace.save();
    expect(host.files.get("/deep.md")).toBe(deep);
  });

  it("opens the dialog with the Markdown filter and opens the chosen file", async () => {
    const { workspace, host } = makeWorkspace();
    host.files.set("/a.md", "a");
    await workspace.openFileDialog();
    expect(workspace.state.tabs).toEqual([]);
    host.nextOpen = "/a.md";
    await workspace.openFileDialog();
    expect(workspace.state.currentFile).toBe("/a.md");
  });
});

describe("switching", () => {
  it("brings back a document as it was left, edits and flags included, without parsing", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/a.md", "a").set("/b.md", "b");
    await workspace.openPath("/a.md");
    editor.type("!");
    await workspace.openPath("/b.md");
    const loads = editor.loads;
    workspace.switchTab("/a.md");
    expect(editor.loads).toBe(loads);
    expect(editor.doc).toBe("<p>a</p>!");
    expect(workspace.state).toMatchObject({ currentFile: "/a.md", currentModified: true, lastSaved: null });
    expect(workspace.state.tabs.map((tab) => tab.isModified)).toEqual([true, false]);
  });

  it("loads a restored tab from its stored content", () => {
    const { workspace, editor } = makeWorkspace();
    workspace.restoreTabs([
      { path: "/a.md", content: "<p>A</p>", isModified: true, isNew: false },
      { path: "未命名.md", content: "<p>U</p>", isModified: true, isNew: true },
    ]);
    expect(workspace.state).toMatchObject({ currentFile: "/a.md", currentModified: true, isNewDocument: false });
    workspace.switchTab("未命名.md");
    expect(editor.doc).toBe("<p>U</p>");
    expect(editor.dir).toBe("");
    expect(workspace.state).toMatchObject({ currentModified: true, isNewDocument: true });
  });
});

describe("closing", () => {
  async function threeTabs() {
    const made = makeWorkspace();
    for (const name of ["/a.md", "/b.md", "/c.md"]) {
      made.host.files.set(name, name);
      await made.workspace.openPath(name);
    }
    return made;
  }

  it.each([
    ["the shown middle tab shows its right neighbour", "/b.md", "/b.md", "/c.md"],
    ["the shown last tab shows the new last tab", "/c.md", "/c.md", "/b.md"],
    ["a tab that is not shown leaves the shown one", "/c.md", "/a.md", "/c.md"],
  ])("%s", async (_, shown, closed, next) => {
    const { workspace } = await threeTabs();
    workspace.switchTab(shown);
    await workspace.closeTab(closed);
    expect(paths(workspace)).not.toContain(closed);
    expect(workspace.state.currentFile).toBe(next);
  });

  it("closing the last tab returns to the welcome state", async () => {
    const { workspace } = makeWorkspace();
    workspace.newFile();
    await workspace.closeCurrent();
    expect(workspace.state).toMatchObject({ tabs: [], currentFile: null, wordCount: 0, lineCount: 0, lastSaved: null });
  });

  it("asks before closing a modified tab; Cancel keeps it, OK closes it and keeps the shown one", async () => {
    const { workspace, host, editor } = await threeTabs();
    workspace.switchTab("/a.md");
    editor.type("x");
    workspace.switchTab("/b.md");
    host.answers = [false, true];
    await workspace.closeTab("/a.md");
    expect(paths(workspace)).toContain("/a.md");
    await workspace.closeTab("/a.md");
    expect(host.questions).toEqual(["「a.md」未保存，是否关闭？", "「a.md」未保存，是否关闭？"]);
    expect(paths(workspace)).toEqual(["/b.md", "/c.md"]);
    expect(workspace.state.currentFile).toBe("/b.md");
  });

  it("the sidebar's delete closes a modified tab without asking; rename keeps its state", async () => {
    const { workspace, host, editor } = await threeTabs();
    editor.type("x");
    workspace.renamePath("/c.md", "/z.md");
    expect(workspace.state.currentFile).toBe("/z.md");
    expect(workspace.state.recentFiles).toEqual(["/a.md", "/b.md", "/z.md"]);
    workspace.deletePath("/z.md");
    expect(host.questions).toEqual([]);
    expect(workspace.state.currentFile).toBe("/b.md");
    expect(workspace.state.recentFiles).toEqual(["/a.md", "/b.md"]);
  });
});

describe("saving", () => {
  it("writes the Markdown, clears the modified flags and sets the time", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/a.md", "a");
    await workspace.openPath("/a.md");
    editor.type("b");
    await workspace.save();
    expect(host.files.get("/a.md")).toBe("md:<p>a</p>b");
    expect(workspace.state).toMatchObject({ currentModified: false, lastSaved: new Date(1000) });
    expect(workspace.state.tabs[0].isModified).toBe(false);
  });

  it("keeps the document modified when it changes while the write is in flight", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/a.md", "a");
    await workspace.openPath("/a.md");
    editor.type("b");
    host.holdWrites = true;
    const saving = workspace.save();
    await settle();
    editor.type("c");
    host.release();
    await saving;
    expect(host.files.get("/a.md")).toBe("md:<p>a</p>b");
    expect(workspace.state.currentModified).toBe(true);
    expect(workspace.state.tabs[0].isModified).toBe(true);
    expect(workspace.state.lastSaved).toEqual(new Date(1000));
  });

  it("reports a failed write and keeps the document modified", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/a.md", "a");
    await workspace.openPath("/a.md");
    editor.type("b");
    host.failWrites = "磁盘已满";
    await workspace.save();
    expect(host.messages).toEqual(["保存失败: 磁盘已满"]);
    expect(workspace.state).toMatchObject({ currentModified: true, lastSaved: null });
  });

  it("does nothing when no document is shown", async () => {
    const { workspace, host } = makeWorkspace();
    host.nextSave = "/x.md";
    await workspace.save();
    await workspace.saveAs();
    expect(host.saveProposals).toEqual([]);
    expect(host.files.size).toBe(0);
  });

  it("saves an untitled document through Save As: same place, new name, recent, folder moved first", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/a.md", "a");
    workspace.newFile();
    editor.type("x");
    await workspace.openPath("/a.md");
    workspace.switchTab("未命名.md");
    host.nextSave = "/docs/new.md";
    await workspace.save();
    expect(host.saveProposals).toEqual(["未命名.md"]);
    expect(editor.dirAtMarkdown).toBe("/docs");
    expect(host.files.get("/docs/new.md")).toBe("md:x");
    expect(paths(workspace)).toEqual(["/docs/new.md", "/a.md"]);
    expect(workspace.state).toMatchObject({ currentFile: "/docs/new.md", isNewDocument: false, currentModified: false });
    expect(workspace.state.tabs[0]).toMatchObject({ isNew: false, isModified: false });
    expect(workspace.state.recentFiles).toEqual(["/a.md", "/docs/new.md"]);
  });

  it("Save As onto the file of another tab closes that tab", async () => {
    const { workspace, host } = makeWorkspace();
    host.files.set("/a.md", "a").set("/b.md", "b");
    await workspace.openPath("/a.md");
    await workspace.openPath("/b.md");
    host.nextSave = "/a.md";
    await workspace.saveAs();
    expect(paths(workspace)).toEqual(["/a.md"]);
    expect(host.files.get("/a.md")).toBe("md:<p>b</p>");
    workspace.switchTab("/a.md");
    expect(workspace.currentContent()).toBe("<p>b</p>");
  });

  it("a failed Save As keeps the old name and folder", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/d/a.md", "a");
    await workspace.openPath("/d/a.md");
    host.nextSave = "/e/b.md";
    host.failWrites = "拒绝访问";
    await workspace.saveAs();
    expect(host.messages).toEqual(["保存失败: 拒绝访问"]);
    expect(workspace.state.currentFile).toBe("/d/a.md");
    expect(editor.dir).toBe("/d");
  });
});

describe("the keystroke path", () => {
  it("marks the tab modified at once and counts only after typing pauses", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/a.md", "a");
    await workspace.openPath("/a.md");
    vi.runAllTimers();
    const before = { ...editor.costly };
    for (let i = 0; i < 50; i++) editor.type("x");
    expect(workspace.state.tabs[0].isModified).toBe(true);
    expect(editor.costly).toEqual(before);
    vi.advanceTimersByTime(1000);
    expect(editor.costly.countWords).toBe(before.countWords + 1);
    expect(editor.costly.displayForm + editor.costly.markdown).toBe(before.displayForm + before.markdown);
    expect(workspace.state.wordCount).toBe(editor.doc.length);
  });
});

describe("the keyboard", () => {
  function withKeyboard() {
    const host = new FakeHost();
    const editor = new FakeEditor();
    const carets: ShownCaret[] = [];
    const keyboard = { documentShown: (caret: ShownCaret) => void carets.push(caret) };
    const workspace = new Workspace({ host, editor, storage: new MemoryStorage(), pathStyle: "posix", keyboard });
    editor.onUpdate = workspace.onEditorUpdate;
    return { workspace, host, carets };
  }

  it("goes to a new or opened document at its start, and to a switched-to one where its caret was", async () => {
    const { workspace, host, carets } = withKeyboard();
    host.files.set("/a.md", "a");
    workspace.newFile();
    await workspace.openPath("/a.md");
    workspace.switchTab("未命名.md");
    await workspace.openPath("/a.md"); // already open: a switch
    expect(carets).toEqual(["start", "start", "kept", "kept"]);
    await workspace.closeCurrent(); // the tab beside takes its place
    expect(carets[carets.length - 1]).toBe("kept");
  });

  it("goes back to the document when source mode is left, and stays put for a save or a rename", async () => {
    const { workspace, host, carets } = withKeyboard();
    host.files.set("/a.md", "a");
    await workspace.openPath("/a.md");
    workspace.toggleSourceMode();
    expect(carets).toEqual(["start"]);
    workspace.toggleSourceMode();
    expect(carets).toEqual(["start", "start"]);
    host.nextSave = "/b.md";
    await workspace.saveAs();
    await workspace.save();
    expect(workspace.state.currentFile).toBe("/b.md");
    expect(carets).toEqual(["start", "start"]);
  });
});
