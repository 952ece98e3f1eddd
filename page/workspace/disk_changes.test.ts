import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startAutosave } from "./autosave";
import { CHANGED_ON_DISK_CHOICES, CHANGED_ON_DISK_QUESTION } from "./disk_changes";
import { makeWorkspace, settle } from "./fakes";

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function elapse(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
  await settle();
}

/** A workspace following its files, with /a.md and /b.md open and /b.md shown. */
async function withTwoFiles() {
  const made = makeWorkspace();
  made.host.files.set("/a.md", "a");
  made.host.files.set("/b.md", "b");
  made.workspace.disk.start();
  await made.workspace.openPath("/a.md");
  await made.workspace.openPath("/b.md");
  return made;
}

const tab = (made: ReturnType<typeof makeWorkspace>, path: string) => made.workspace.state.tabs.find((t) => t.path === path);

describe("changes made on disk by another program", () => {
  it("reload an unmodified tab quietly, shown or not", async () => {
    const made = await withTwoFiles();
    const { host, editor, workspace } = made;
    host.changeOnDisk("/b.md", "b2");
    host.changeOnDisk("/a.md", "a2");
    await settle();
    expect(host.questions).toEqual([]);
    expect(editor.doc).toBe("<p>b2</p>");
    expect(workspace.state.currentModified).toBe(false);
    expect(tab(made, "/a.md")).toMatchObject({ content: "<p>a2</p>", isModified: false });
    workspace.switchTab("/a.md");
    expect(editor.doc).toBe("<p>a2</p>");
  });

  it("ask about a modified tab; the answer reloads it, or keeps it and lets the next save write it", async () => {
    const made = await withTwoFiles();
    const { host, editor, workspace } = made;
    editor.type("!");
    host.answers = [true];
    host.changeOnDisk("/b.md", "theirs");
    await settle();
    expect(host.questions).toEqual([CHANGED_ON_DISK_QUESTION]);
    expect(host.choices).toEqual([CHANGED_ON_DISK_CHOICES]);
    expect(editor.doc).toBe("<p>theirs</p>");
    expect(workspace.state.currentModified).toBe(false);

    editor.type("?");
    host.answers = [false];
    host.changeOnDisk("/b.md", "theirs again");
    await settle();
    expect(host.questions).toHaveLength(2);
    expect(editor.doc).toBe("<p>theirs</p>?");
    expect(workspace.state.currentModified).toBe(true);
    await workspace.save();
    expect(host.questions).toHaveLength(2);
    expect(host.files.get("/b.md")).toBe("md:<p>theirs</p>?");
    expect(workspace.state.currentModified).toBe(false);
  });

  it("autosave writes nothing over a changed file until the answer, whose reload drops the write", async () => {
    const made = await withTwoFiles();
    const { host, editor, workspace } = made;
    startAutosave(workspace, host);
    editor.type("!");
    let answer: (reload: boolean) => void = () => {};
    host.ask = vi.fn(() => new Promise<boolean>((resolve) => (answer = resolve)));
    host.changeOnDisk("/b.md", "theirs");
    await elapse(5000);
    expect(host.ask).toHaveBeenCalledTimes(1); // the autosave waits for the open question
    expect(host.files.get("/b.md")).toBe("theirs");
    answer(true);
    await elapse(5000);
    expect(host.files.get("/b.md")).toBe("theirs");
    expect(editor.doc).toBe("<p>theirs</p>");
    expect(workspace.state.currentModified).toBe(false);
  });

  it("a save checks the file first even when no change was reported", async () => {
    const made = makeWorkspace(); // not following the files: the watch missed the change
    const { host, editor, workspace } = made;
    host.files.set("/a.md", "a");
    await workspace.openPath("/a.md");
    editor.type("!");
    host.changeOnDisk("/a.md", "theirs");
    host.answers = [false];
    await workspace.save();
    expect(host.questions).toEqual([CHANGED_ON_DISK_QUESTION]);
    expect(host.files.get("/a.md")).toBe("md:<p>a</p>!");
  });

  it("this page's own saves ask nothing, also when the watch reports them while they are written", async () => {
    const made = await withTwoFiles();
    const { host, editor, workspace } = made;
    startAutosave(workspace, host);
    editor.type("1");
    await workspace.save(); // the fake host reports each write before answering it
    editor.type("2");
    host.holdWrites = true;
    await elapse(2000);
    host.changeOnDisk("/b.md", host.files.get("/b.md")!); // a report of the old file while the write waits
    host.holdWrites = false;
    host.release();
    await elapse(100);
    editor.type("3");
    await workspace.save();
    await elapse(3000);
    expect(host.questions).toEqual([]);
    expect(host.files.get("/b.md")).toBe("md:<p>b</p>123");
    expect(workspace.state.currentModified).toBe(false);
  });

  it("a deleted file keeps its tab and text, marked modified; only a save by hand writes it again", async () => {
    const made = await withTwoFiles();
    const { host, editor, workspace } = made;
    startAutosave(workspace, host);
    host.changeOnDisk("/b.md", null);
    await elapse(5000);
    expect(tab(made, "/b.md")).toMatchObject({ isModified: true });
    expect(editor.doc).toBe("<p>b</p>");
    expect(host.files.has("/b.md")).toBe(false);
    expect(host.questions).toEqual([]);

    // Made again before anything was typed: its new text comes in quietly.
    host.changeOnDisk("/b.md", "back");
    await settle();
    expect(editor.doc).toBe("<p>back</p>");
    expect(workspace.state.currentModified).toBe(false);

    host.changeOnDisk("/b.md", null);
    editor.type("!");
    await workspace.save();
    expect(host.files.get("/b.md")).toBe("md:<p>back</p>!");
    expect(host.questions).toEqual([]);
  });

  it("the host watches the files of the open tabs, and only those", async () => {
    const made = await withTwoFiles();
    const { host, workspace } = made;
    expect(host.watched).toEqual(["/a.md", "/b.md"]);
    workspace.newFile();
    await workspace.closeTab("/a.md");
    expect(host.watched).toEqual(["/b.md"]);
    host.changeOnDisk("/a.md", "closed file");
    await settle();
    expect(host.reads).toBe(2);
  });
});

describe("plain text files", () => {
  it("are read and written as plain text, whichever way they are saved or shown", async () => {
    const made = makeWorkspace();
    const { host, editor, workspace } = made;
    host.files.set("/notes.txt", "line");
    host.files.set("/doc.md", "doc");
    await workspace.openPath("/notes.txt");
    expect(editor.format).toBe("plain");
    editor.type("!");
    await workspace.save();
    expect(host.files.get("/notes.txt")).toBe("txt:<p>line</p>!");

    await workspace.openPath("/doc.md");
    expect(editor.format).toBe("markdown");
    workspace.switchTab("/notes.txt");
    expect(editor.format).toBe("plain");

    // Save As into the other form writes that form, and the tab keeps it afterwards.
    host.nextSave = "/copy.md";
    await workspace.saveAs();
    expect(host.files.get("/copy.md")).toBe("md:<p>line</p>!");
    expect(editor.format).toBe("markdown");
    workspace.switchTab("/doc.md");
    host.nextSave = "/doc.txt";
    await workspace.saveAs();
    expect(host.files.get("/doc.txt")).toBe("txt:<p>doc</p>");
    editor.type("?");
    await workspace.save();
    expect(host.files.get("/doc.txt")).toBe("txt:<p>doc</p>?");
  });

  it("come back from the backup as plain text", () => {
    const { editor, workspace } = makeWorkspace();
    workspace.restoreTabs([
      { path: "/notes.txt", content: "<p>a  b</p>", isModified: true, isNew: false },
      { path: "/doc.md", content: "<p>doc</p>", isModified: false, isNew: false },
    ]);
    expect(editor.format).toBe("plain");
    workspace.switchTab("/doc.md");
    expect(editor.format).toBe("markdown");
  });
});
