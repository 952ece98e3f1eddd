import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { makeWorkspace } from "./fakes";
import { startWorkspace } from "./startup";

beforeEach(() => vi.spyOn(console, "error").mockImplementation(() => {}));
afterEach(() => vi.restoreAllMocks());

it("restores the backup, then opens the launch file among the restored tabs, once", async () => {
  const { workspace, host, storage } = makeWorkspace();
  host.backup = JSON.stringify([{ path: "/a.md", content: "<p>A</p>", isModified: true, isNew: false }]);
  host.files.set("/b.md", "b");
  host.launch = "/b.md";
  await startWorkspace(workspace, host, storage);
  await startWorkspace(workspace, host, storage);
  expect(workspace.state.tabs.map((tab) => tab.path)).toEqual(["/a.md", "/b.md"]);
  expect(workspace.state.currentFile).toBe("/b.md");
  // the restore looks at the backed-up tab's file, the launch file is read once
  expect(host.reads).toBe(2);
});

it("switches to a launch file that the backup already holds, and logs a failing request", async () => {
  const { workspace, host, storage } = makeWorkspace();
  host.backup = JSON.stringify([{ path: "/a.md", content: "" }, { path: "/b.md", content: "<p>B</p>" }]);
  host.launch = "/b.md";
  await startWorkspace(workspace, host, storage);
  expect(workspace.state.currentFile).toBe("/b.md");
  // the restore reads each saved tab's file once; the launch file is not read again
  expect(host.reads).toBe(2);

  const other = makeWorkspace();
  other.host.failLaunch = "bridge down";
  await startWorkspace(other.workspace, other.host, other.storage);
  expect(console.error).toHaveBeenCalledWith("获取启动文件路径失败:", "bridge down");
});
