import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startAutosave } from "./autosave";
import { parseBackupRecord, restoreBackup, startBackup } from "./backup";
import { makeWorkspace, settle } from "./fakes";
import { MemoryStorage } from "./memory_storage";
import { textPrint } from "./text_print";

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function withOpenFile() {
  const made = makeWorkspace();
  made.host.files.set("/a.md", "a");
  await made.workspace.openPath("/a.md");
  return made;
}

async function elapse(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
  await settle();
}

describe("autosave", () => {
  it("writes the file autoSaveDelay seconds after the last change, not before", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startAutosave(workspace, host);
    editor.type("1");
    await elapse(1500);
    editor.type("2");
    await elapse(1999);
    expect(host.files.get("/a.md")).toBe("a");
    await elapse(1);
    expect(host.files.get("/a.md")).toBe("md:<p>a</p>12");
    expect(workspace.state).toMatchObject({ currentModified: false, lastSaved: new Date(1000) });
  });

  it("never saves untitled or unchanged documents, or with autosave off", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startAutosave(workspace, host);
    await elapse(10_000);
    workspace.saveSettings({ ...workspace.state.settings, autoSave: false });
    editor.type("x");
    await elapse(10_000);
    workspace.saveSettings({ ...workspace.state.settings, autoSave: true });
    workspace.newFile();
    editor.type("y");
    await elapse(10_000);
    expect(host.files.get("/a.md")).toBe("a");
    expect([...host.files.keys()]).toEqual(["/a.md"]);
  });

  it("reschedules with a new delay when the settings change", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startAutosave(workspace, host);
    editor.type("x");
    await elapse(1000);
    workspace.saveSettings({ ...workspace.state.settings, autoSaveDelay: 5 });
    await elapse(4999);
    expect(host.files.get("/a.md")).toBe("a");
    await elapse(1);
    expect(host.files.get("/a.md")).toBe("md:<p>a</p>x");
  });

  it("starts the countdown of a modified tab when it is switched to", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startAutosave(workspace, host);
    editor.type("x");
    workspace.newFile();
    await elapse(5000);
    expect(host.files.get("/a.md")).toBe("a");
    workspace.switchTab("/a.md");
    await elapse(2000);
    expect(host.files.get("/a.md")).toBe("md:<p>a</p>x");
  });

  it("a write that completes after a switch marks only its own tab saved", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startAutosave(workspace, host);
    editor.type("x");
    host.holdWrites = true;
    await elapse(2000);
    workspace.newFile();
    editor.type("other");
    host.release();
    await settle();
    expect(workspace.state.tabs.map((tab) => tab.isModified)).toEqual([false, true]);
    expect(workspace.state).toMatchObject({ currentFile: "未命名.md", currentModified: true, lastSaved: null });
    workspace.switchTab("/a.md");
    expect(editor.doc).toBe("<p>a</p>x");
  });

  it("waits while the shown document is still being read in, and drops the write when another is shown", async () => {
    const { workspace, host, editor } = await withOpenFile();
    let reading = true;
    Object.assign(editor, { reading: () => reading });
    startAutosave(workspace, host);
    editor.type("x");
    await elapse(5000);
    expect(host.files.get("/a.md")).toBe("a");
    reading = false;
    await elapse(500);
    expect(host.files.get("/a.md")).toBe("md:<p>a</p>x");
    reading = true;
    editor.type("y");
    await elapse(5000);
    workspace.newFile();
    reading = false;
    await elapse(5000);
    expect(host.files.get("/a.md")).toBe("md:<p>a</p>x");
  });

  it("shows one message per run of failures", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startAutosave(workspace, host);
    host.failWrites = "拒绝访问";
    for (const key of "abc") {
      editor.type(key);
      await elapse(2000);
    }
    expect(host.messages).toEqual(["自动保存失败: 拒绝访问"]);
    expect(workspace.state.currentModified).toBe(true);
    host.failWrites = null;
    editor.type("d");
    await elapse(2000);
    host.failWrites = "拒绝访问";
    editor.type("e");
    await elapse(2000);
    expect(host.messages).toHaveLength(2);
    expect(console.error).toHaveBeenCalledWith("自动保存失败:", "拒绝访问");
  });
});

describe("backup", () => {
  it("writes at once when tabs or flags change, and 2 s after the last edit otherwise", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startBackup(workspace, host);
    await elapse(0);
    expect(JSON.parse(host.backup!)).toEqual([{ path: "/a.md", content: "<p>a</p>", isModified: false, isNew: false, basePrint: textPrint("a") }]);
    workspace.newFile();
    editor.type("t");
    await elapse(0);
    expect(JSON.parse(host.backup!)).toMatchObject([{ path: "/a.md" }, { path: "未命名.md", content: "t", isModified: true }]);
    editor.type("yped");
    await elapse(1999);
    expect(JSON.parse(host.backup!)[1].content).toBe("t");
    await elapse(1);
    expect(JSON.parse(host.backup!)).toEqual([
      { path: "/a.md", content: "<p>a</p>", isModified: false, isNew: false, basePrint: textPrint("a") },
      { path: "未命名.md", content: "typed", isModified: true, isNew: true },
    ]);
  });

  it("is written again right after a save, standing on the saved text", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startAutosave(workspace, host);
    startBackup(workspace, host);
    editor.type("x");
    await elapse(0);
    expect(JSON.parse(host.backup!)).toEqual([
      { path: "/a.md", content: "<p>a</p>x", isModified: true, isNew: false, basePrint: textPrint("a"), textPrint: textPrint("md:<p>a</p>x") },
    ]);
    editor.type("y");
    await workspace.save();
    await elapse(0);
    expect(JSON.parse(host.backup!)).toEqual([
      { path: "/a.md", content: "<p>a</p>xy", isModified: false, isNew: false, basePrint: textPrint("md:<p>a</p>xy") },
    ]);
  });

  it("sends one record at a time, and the newest after the one under way", async () => {
    const { workspace, host, editor } = await withOpenFile();
    const held: (() => void)[] = [];
    const sent: string[] = [];
    let open = 0;
    let most = 0;
    host.writeBackup = async (content) => {
      sent.push(content);
      most = Math.max(most, ++open);
      await new Promise<void>((resolve) => held.push(resolve));
      open--;
    };
    startBackup(workspace, host);
    await elapse(0);
    editor.type("x");
    await elapse(0);
    editor.type("y");
    await elapse(2000);
    expect(sent).toHaveLength(1);
    held.shift()!();
    await elapse(0);
    expect(sent).toHaveLength(2);
    expect(JSON.parse(sent[1])[0]).toMatchObject({ content: "<p>a</p>xy", isModified: true });
    held.shift()!();
    await elapse(5000);
    expect(sent).toHaveLength(2);
    expect(most).toBe(1);
  });

  it("holds the text typed in source mode, not the document as it was opened", async () => {
    const { workspace, host } = await withOpenFile();
    startBackup(workspace, host);
    workspace.toggleSourceMode();
    workspace.setSourceText("typed in source");
    await elapse(0);
    expect(JSON.parse(host.backup!)).toEqual([
      { path: "/a.md", content: "<p>typed in source</p>", isModified: true, isNew: false, basePrint: textPrint("a"), textPrint: textPrint("typed in source") },
    ]);
  });

  it("writes nothing with autoBackup off or without tabs, and keeps the last record", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startBackup(workspace, host);
    await elapse(2000);
    const written = host.backup;
    await workspace.closeCurrent();
    await elapse(5000);
    expect(host.backup).toBe(written);
    workspace.saveSettings({ ...workspace.state.settings, autoBackup: false });
    workspace.newFile();
    editor.type("x");
    await elapse(5000);
    expect(host.backup).toBe(written);
  });

  it("waits while the shown document is still being read in, then writes it refreshed", async () => {
    const { workspace, host, editor } = await withOpenFile();
    let reading = true;
    Object.assign(editor, { reading: () => reading });
    startBackup(workspace, host);
    editor.type("x");
    await elapse(5000);
    expect(host.backup).toBeNull();
    reading = false;
    await elapse(500);
    expect(JSON.parse(host.backup!)).toMatchObject([{ path: "/a.md", content: "<p>a</p>x", isModified: true, isNew: false }]);
  });

  it("shows one message per run of failures", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startBackup(workspace, host);
    host.failBackup = "无法写入";
    editor.type("x");
    await elapse(2000);
    editor.type("y");
    await elapse(2000);
    expect(host.messages).toEqual(["自动备份失败，未保存内容可能无法恢复: 无法写入"]);
  });
});

describe("restore", () => {
  const record = JSON.stringify([
    { path: "/a.md", content: "<p>A</p>", isModified: true, isNew: false },
    { path: "未命名.md", content: "<p>U</p>", isModified: true, isNew: true },
  ]);

  it("puts back the store's tabs, the first one shown, and ignores the old key", async () => {
    const storage = new MemoryStorage();
    storage.setItem("tolve_backup", "[]");
    const { workspace, host, editor } = makeWorkspace(storage);
    host.backup = record;
    await restoreBackup(workspace, host, storage);
    expect(workspace.state.tabs).toEqual(JSON.parse(record));
    expect(workspace.state).toMatchObject({ currentFile: "/a.md", currentModified: true });
    expect(editor.doc).toBe("<p>A</p>");
    expect(storage.getItem("tolve_backup")).toBe("[]");
  });

  it("shows a saved tab from its file, and keeps the backup's text where the file is gone or was edited meanwhile", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/saved.md", "on disk");
    host.backup = JSON.stringify([
      { path: "/saved.md", content: "<p>backed up</p>", isModified: false, isNew: false },
      { path: "/gone.md", content: "<p>kept</p>", isModified: false, isNew: false },
      { path: "/a.md", content: "<p>A</p>", isModified: true, isNew: false },
    ]);
    await restoreBackup(workspace, host, new MemoryStorage());
    expect(editor.doc).toBe("<p>on disk</p>");
    expect(workspace.state.currentModified).toBe(false);
    expect(workspace.state.tabs.map((tab) => [tab.path, tab.isModified])).toEqual([
      ["/saved.md", false],
      ["/gone.md", false],
      ["/a.md", true],
    ]);
    workspace.switchTab("/gone.md");
    expect(editor.doc).toBe("<p>kept</p>");
  });

  it("falls back to the old key, removing it", async () => {
    const storage = new MemoryStorage();
    storage.setItem("tolve_backup", record);
    const { workspace, host } = makeWorkspace(storage);
    await restoreBackup(workspace, host, storage);
    expect(workspace.state.tabs).toHaveLength(2);
    expect(storage.getItem("tolve_backup")).toBeNull();
  });

  it.each([
    ["an unparsable store", "{", null, "备份读取失败:"],
    ["an unparsable old key", null, "{", "旧备份迁移失败:"],
  ])("starts empty with %s", async (_, stored, old, line) => {
    const storage = new MemoryStorage();
    if (old !== null) storage.setItem("tolve_backup", old);
    const { workspace, host } = makeWorkspace(storage);
    host.backup = stored;
    await restoreBackup(workspace, host, storage);
    expect(workspace.state.tabs).toEqual([]);
    expect(console.error).toHaveBeenCalledWith(line, expect.anything());
    expect(storage.getItem("tolve_backup")).toBeNull();
  });

  it("a restored modified file is autosaved after the delay", async () => {
    const { workspace, host } = makeWorkspace();
    host.backup = record;
    startAutosave(workspace, host);
    await restoreBackup(workspace, host, new MemoryStorage());
    await elapse(2000);
    expect(host.files.get("/a.md")).toBe("md:<p>A</p>");
  });

  /** The page starts again over the same files, with `backup` in the store, as after a kill. */
  async function restart(files: Map<string, string>, backup: string | null) {
    const made = makeWorkspace();
    made.host.files = new Map(files);
    made.host.backup = backup;
    startAutosave(made.workspace, made.host);
    startBackup(made.workspace, made.host);
    await restoreBackup(made.workspace, made.host, made.storage);
    return made;
  }

  /** Types `before`, keeps the backup written then, types `after` and lets the autosave write. */
  async function killedAfterSave(before: string, after: string) {
    const { workspace, host, editor } = await withOpenFile();
    startAutosave(workspace, host);
    startBackup(workspace, host);
    editor.type(before);
    await elapse(0);
    const kept = host.backup;
    editor.type(after);
    await elapse(2000);
    expect(workspace.state.currentModified).toBe(false);
    return { files: host.files, kept };
  }

  it("a save that landed after the last backup is shown from its file, the backup's text kept beside it", async () => {
    const { files, kept } = await killedAfterSave("x", "y");
    const { workspace, host, editor } = await restart(files, kept);
    expect(workspace.state.tabs).toEqual([
      { path: "/a.md", content: expect.any(String), isModified: false, isNew: false },
      { path: "「a.md」的恢复版本", content: "<p>a</p>x", isModified: true, isNew: true },
    ]);
    expect(editor.doc).toBe("<p>md:<p>a</p>xy</p>");
    await elapse(10_000);
    expect(host.files.get("/a.md")).toBe("md:<p>a</p>xy");
    // The next start finds the record of this one: no second recovery tab.
    const again = await restart(host.files, host.backup);
    expect(again.workspace.state.tabs.map((tab) => tab.path)).toEqual(["/a.md", "「a.md」的恢复版本"]);
  });

  it("a save of just the backed-up text restores the file unmodified, without a recovery tab", async () => {
    const { files, kept } = await killedAfterSave("x", "");
    const { workspace, editor } = await restart(files, kept);
    expect(workspace.state.tabs.map(({ path, isModified }) => [path, isModified])).toEqual([["/a.md", false]]);
    expect(editor.doc).toBe("<p>md:<p>a</p>x</p>");
  });

  it("a backup newer than its unchanged file comes back modified, and is autosaved", async () => {
    const { workspace, host, editor } = await withOpenFile();
    startBackup(workspace, host);
    editor.type("x");
    await elapse(0);
    const restarted = await restart(host.files, host.backup);
    expect(restarted.workspace.state).toMatchObject({ currentFile: "/a.md", currentModified: true });
    await elapse(2000);
    expect(restarted.host.files.get("/a.md")).toBe("md:<p>a</p>x");
  });

  it("a record of an earlier version without fingerprints keeps a modified tab's text beside its file", async () => {
    const files = new Map([["/a.md", "a"]]);
    const { workspace, host } = await restart(files, record);
    expect(workspace.state.tabs.map(({ path, isModified, content }) => [path, isModified, content])).toEqual([
      ["/a.md", false, "<p>A</p>"],
      ["「a.md」的恢复版本", true, "<p>A</p>"],
      ["未命名.md", true, "<p>U</p>"],
    ]);
    await elapse(10_000);
    expect(host.files.get("/a.md")).toBe("a");
  });

  it.each(["[", "{}", '[{"path":"/a.md","content":{"x":1},"isModified":true,"basePrint":7}]', "\u0000"])(
    "never fails the start on a malformed record: %s",
    async (text) => {
      const { workspace } = await restart(new Map([["/a.md", "a"]]), text);
      expect(workspace.state.tabs.every((tab) => tab.content !== undefined)).toBe(true);
    },
  );

  it("drops malformed entries and repeated paths", () => {
    expect(
      parseBackupRecord('[null, 3, {"content":"x"}, {"path":"/a.md","content":7,"isModified":"yes"}, {"path":"/a.md"}]'),
    ).toEqual([{ path: "/a.md", content: "", isModified: false, isNew: false }]);
    expect(() => parseBackupRecord('{"path":"/a.md"}')).toThrow();
  });
});
