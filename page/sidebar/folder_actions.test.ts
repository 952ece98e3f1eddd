import { describe, expect, it } from "vitest";
import { makeWorkspace } from "../workspace/fakes";
import { FakeFolders } from "./fake_folders";
import { FolderActions } from "./folder_actions";

function setUp() {
  const { workspace, host, editor } = makeWorkspace();
  const folders = new FakeFolders();
  for (const entry of folders.entries) if (!entry.is_dir) host.files.set(entry.path, entry.path);
  return { workspace, host, editor, folders, actions: new FolderActions(workspace, folders) };
}

describe("the sidebar's folder operations", () => {
  it("opens a chosen folder; a cancelled choice or a failed listing keeps what was there", async () => {
    const { workspace, folders, actions } = setUp();
    await actions.openFolder();
    expect(workspace.state.openedDir).toBeNull();
    folders.chosen = "/n";
    await actions.openFolder();
    expect(workspace.state.openedDir).toBe("/n");
    expect(workspace.state.dirFiles).toHaveLength(4);
    folders.failing.add("list /other");
    await actions.listFolder("/other");
    expect(folders.messages).toEqual(["无法读取目录: list /other refused"]);
    expect(workspace.state.openedDir).toBe("/n");
  });

  it("creates after checking the name is free, lists again and reports each failure by kind", async () => {
    const { workspace, folders, actions } = setUp();
    await actions.listFolder("/n");
    expect(await actions.create("file", "/n/sub", "b.md")).toBe(false);
    expect(folders.messages).toEqual(["「b.md」已存在"]);
    expect(folders.calls).not.toContain("create_file");

    expect(await actions.create("file", "/n/", "new.md")).toBe(true);
    expect(workspace.state.dirFiles.map((entry) => entry.path)).toContain("/n/new.md");
    expect(workspace.state.tabs).toEqual([]); // the new file is not opened

    folders.failing.add("create_dir");
    expect(await actions.create("dir", "/n", "d")).toBe(false);
    folders.failing.add("path_info");
    expect(await actions.create("file", "/n", "e.md")).toBe(false);
    expect(folders.messages.slice(1)).toEqual(["创建文件夹失败: create_dir refused", "创建文件失败: path_info refused"]);
  });

  it("renames an open file: its tab, recent entry and listing entry follow, content and mark kept", async () => {
    const { workspace, editor, actions } = setUp();
    await actions.listFolder("/n");
    await workspace.openPath("/n/a.md");
    editor.type("x");
    expect(await actions.rename("/n/a.md", "z.md")).toBe("/n/z.md");
    expect(workspace.state.currentFile).toBe("/n/z.md");
    expect(workspace.state.tabs).toMatchObject([{ path: "/n/z.md", isModified: true }]);
    expect(workspace.state.recentFiles).toEqual(["/n/z.md"]);
    expect(workspace.state.dirFiles.map((entry) => entry.path)).toContain("/n/z.md");
  });

  it("renames a folder: what lies below it follows to the new path", async () => {
    const { workspace, editor, actions } = setUp();
    await actions.listFolder("/n");
    await workspace.openPath("/n/sub/b.md");
    await workspace.openPath("/n/sub/c.md");
    editor.type("x");
    await actions.rename("/n/sub", "moved");
    expect(workspace.state.tabs.map((tab) => [tab.path, tab.isModified])).toEqual([
      ["/n/moved/b.md", false],
      ["/n/moved/c.md", true],
    ]);
    expect(workspace.state.currentFile).toBe("/n/moved/c.md");
    expect(editor.dir).toBe("/n/moved");
    expect(workspace.state.recentFiles).toEqual(["/n/moved/b.md", "/n/moved/c.md"]);
    expect(workspace.state.dirFiles.map((entry) => entry.path)).toEqual(["/n/a.md", "/n/moved", "/n/moved/b.md", "/n/moved/c.md"]);
    // A sibling that merely starts with the same letters stays.
    await actions.rename("/n/a.md", "sub2.md");
    expect(workspace.state.tabs.map((tab) => tab.path)).toEqual(["/n/moved/b.md", "/n/moved/c.md"]);
  });

  it("a failed rename changes nothing", async () => {
    const { workspace, folders, actions } = setUp();
    await actions.listFolder("/n");
    folders.failing.add("rename_file");
    expect(await actions.rename("/n/a.md", "z.md")).toBeNull();
    expect(folders.messages).toEqual(["重命名失败: rename_file refused"]);
    expect(workspace.state.dirFiles.map((entry) => entry.path)).toContain("/n/a.md");
  });

  it("deletes after the question: the shown modified tab closes unasked and the next one shows", async () => {
    const { workspace, host, editor, folders, actions } = setUp();
    await actions.listFolder("/n");
    await workspace.openPath("/n/a.md");
    await workspace.openPath("/n/sub/b.md");
    workspace.switchTab("/n/a.md");
    editor.type("x");
    folders.answers = [false];
    await actions.delete("/n/a.md");
    expect(folders.calls).not.toContain("delete_file");
    await actions.delete("/n/a.md");
    expect(folders.questions).toEqual(["确定删除「a.md」吗？文件将移到回收站。", "确定删除「a.md」吗？文件将移到回收站。"]);
    expect(host.questions).toEqual([]);
    expect(workspace.state.currentFile).toBe("/n/sub/b.md");
    expect(workspace.state.recentFiles).toEqual(["/n/sub/b.md"]);
    expect(workspace.state.dirFiles.map((entry) => entry.path)).not.toContain("/n/a.md");
  });

  it("deletes a folder: tabs below it stay open with their text, marked modified", async () => {
    const { workspace, actions } = setUp();
    await actions.listFolder("/n");
    await workspace.openPath("/n/sub/b.md");
    await workspace.openPath("/n/a.md");
    await actions.delete("/n/sub");
    expect(workspace.state.tabs.map((tab) => [tab.path, tab.isModified])).toEqual([
      ["/n/sub/b.md", true],
      ["/n/a.md", false],
    ]);
    expect(workspace.state.recentFiles).toEqual(["/n/a.md"]);
    expect(workspace.state.dirFiles.map((entry) => entry.path)).toEqual(["/n/a.md"]);
  });

  it("a failed delete or reveal reports and changes nothing", async () => {
    const { workspace, folders, actions } = setUp();
    await actions.listFolder("/n");
    folders.failing.add("delete_file").add("reveal_in_explorer");
    await actions.delete("/n/a.md");
    await actions.reveal("/n/a.md");
    expect(folders.messages).toEqual(["删除失败: delete_file refused", "操作失败: reveal_in_explorer refused"]);
    expect(workspace.state.dirFiles).toHaveLength(4);
  });

  it("a slow listing that finishes after a newer one does not land", async () => {
    const { workspace, folders, actions } = setUp();
    folders.entries.push({ path: "/m/x.md", is_dir: false });
    const list = folders.listDir;
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    folders.listDir = async (path) => {
      if (path === "/n") await held;
      return list(path);
    };
    const first = actions.listFolder("/n");
    await actions.listFolder("/m");
    release();
    await first;
    expect(workspace.state.openedDir).toBe("/m");
  });
});
