// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it } from "vitest";
import { WorkspaceProvider } from "../views/workspace_context";
import { makeWorkspace, settle } from "../workspace/fakes";
import { contextEntries, menuPlacement, type ContextActions } from "./context_menu";
import { FakeFolders } from "./fake_folders";
import { FolderActions } from "./folder_actions";
import Sidebar from "./Sidebar";
import { mountedRoot } from "../views/mounted_root";

// The page has the window's focus: a blur is a click elsewhere in it.
document.hasFocus = () => true;

const mounted = mountedRoot();

async function sidebarWith(dir: string | null = "/n") {
  const made = makeWorkspace();
  const folders = new FakeFolders();
  const actions = new FolderActions(made.workspace, folders);
  if (dir !== null) await actions.listFolder(dir);
  act(() =>
    mounted.root.render(
      <WorkspaceProvider workspace={made.workspace}>
        <Sidebar actions={actions} />
      </WorkspaceProvider>,
    ),
  );
  return { ...made, folders, actions };
}

/** The rows' texts from top to bottom, inputs as "[value]". */
function rows(): string[] {
  return [...mounted.container.querySelectorAll<HTMLElement>(".sidebar-slot")]
    .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
    .map((slot) => {
      const input = slot.querySelector("input");
      return input ? `${slot.textContent}[${input.value}]` : slot.textContent!;
    });
}
const input = () => mounted.container.querySelector<HTMLInputElement>(".sidebar-name-input")!;
const button = (title: string) => mounted.container.querySelector<HTMLButtonElement>(`button[title="${title}"]`)!;
const rowNamed = (text: string) => [...mounted.container.querySelectorAll<HTMLElement>(".sidebar-row")].find((row) => row.textContent === text)!;

function type(field: HTMLInputElement, text: string) {
  act(() => {
    field.value = text;
  });
}
async function key(field: HTMLInputElement, name: string) {
  await act(async () => {
    field.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
    await settle();
  });
}
async function blur(field: HTMLInputElement) {
  await act(async () => {
    field.blur();
    await settle();
  });
}
function rightClick(element: Element) {
  act(() => element.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 10, clientY: 10 })));
}

describe("sidebar", () => {
  it("shows the title and nothing else while no folder is open", async () => {
    await sidebarWith(null);
    expect(mounted.container.querySelector(".sidebar-header")!.textContent).toBe("资源管理器");
    expect(rows()).toEqual([]);
    rightClick(mounted.container.querySelector(".sidebar-list")!);
    expect(mounted.container.querySelector('[role="menu"]')).toBeNull();
  });

  it("opens the whole tree, toggles a folder, and collapses all down to the root", async () => {
    await sidebarWith();
    expect(rows()).toEqual(["n", "sub", "Mb.md", "Mc.md", "Ma.md"]);
    act(() => rowNamed("sub").click());
    expect(rows()).toEqual(["n", "sub", "Ma.md"]);
    act(() => button("折叠全部").click());
    expect(rows()).toEqual(["n"]);
  });

  it("shows 空目录 below the root of an empty folder, also when collapsed", async () => {
    await sidebarWith("/empty");
    expect(rows()).toEqual(["empty", "空目录"]);
    act(() => button("折叠全部").click());
    expect(rows()).toEqual(["empty", "空目录"]);
  });

  it("creates on Enter; a blank name or Escape cancels without asking the host", async () => {
    const { folders, workspace } = await sidebarWith();
    act(() => button("新建文件").click());
    expect(rows()[rows().length - 1]).toBe("M[]");
    expect(document.activeElement).toBe(input());
    type(input(), "   ");
    await key(input(), "Enter");
    expect(mounted.container.querySelector("input")).toBeNull();
    act(() => button("新建文件夹").click());
    type(input(), "later");
    await key(input(), "Escape");
    await blur(input() ?? document.createElement("input"));
    expect(mounted.container.querySelector("input")).toBeNull();
    expect(folders.calls.filter((call) => call !== "list /n")).toEqual([]);

    act(() => button("新建文件").click());
    type(input(), "  new.md ");
    await key(input(), "Enter");
    await blur(input() ?? document.createElement("input"));
    expect(folders.calls.filter((call) => call === "create_file")).toHaveLength(1);
    expect(workspace.state.dirFiles.map((entry) => entry.path)).toContain("/n/new.md");
    expect(rows()).toContain("Mnew.md");
    expect(mounted.container.querySelector("input")).toBeNull();
  });

  it("an existing name gives a message and a fresh, empty, focused input in the same place", async () => {
    const { folders } = await sidebarWith();
    rightClick(rowNamed("sub"));
    act(() => [...mounted.container.querySelectorAll<HTMLElement>('[role="menuitem"]')].find((item) => item.textContent === "新建文件")!.click());
    expect(mounted.container.querySelector('[role="menu"]')).toBeNull();
    const first = input();
    type(first, "b.md");
    await key(first, "Enter");
    expect(folders.messages).toEqual(["「b.md」已存在"]);
    expect(input()).not.toBe(first);
    expect(input().value).toBe("");
    expect(document.activeElement).toBe(input());
    expect(rows()).toEqual(["n", "sub", "Mb.md", "Mc.md", "M[]", "Ma.md"]);
  });

  it("a click elsewhere with text in the create input creates the item; the window losing focus does not", async () => {
    const { folders } = await sidebarWith();
    act(() => button("新建文件夹").click());
    type(input(), "notes");
    document.hasFocus = () => false;
    await blur(input());
    document.hasFocus = () => true;
    expect(folders.calls).not.toContain("create_dir");
    act(() => input().focus());
    await blur(input());
    expect(folders.calls).toContain("create_dir");
    expect(rows()).toContain("notes");
  });

  it("renames in place; the same name or blanks call nothing, and a rename commits once", async () => {
    const { folders, workspace } = await sidebarWith();
    const renameFrom = async (row: string) => {
      rightClick(rowNamed(row));
      act(() => [...mounted.container.querySelectorAll<HTMLElement>('[role="menuitem"]')].find((item) => item.textContent === "重命名")!.click());
    };
    await renameFrom("Ma.md");
    expect(rows()).toContain("M[a.md]");
    await key(input(), "Enter");
    await renameFrom("Ma.md");
    type(input(), "  ");
    await blur(input());
    expect(folders.calls.filter((call) => call === "rename_file")).toEqual([]);

    await renameFrom("Ma.md");
    const field = input();
    type(field, "z.md");
    await key(field, "Enter");
    await blur(field);
    await key(field, "Enter");
    expect(folders.calls.filter((call) => call === "rename_file")).toHaveLength(1);
    expect(workspace.state.dirFiles.map((entry) => entry.path)).toContain("/n/z.md");
    expect(rows()).toEqual(["n", "sub", "Mb.md", "Mc.md", "Mz.md"]);
  });

  it("a rename begun in the recent list shows its input in the recent row", async () => {
    const { workspace, host } = await sidebarWith();
    host.files.set("/n/a.md", "a");
    await act(() => workspace.openPath("/n/a.md"));
    const recentRow = [...mounted.container.querySelectorAll<HTMLElement>(".sidebar-file")].find((row) => row.textContent === "Ma.md" && row.style.paddingLeft === "18px")!;
    rightClick(recentRow);
    const labels = [...mounted.container.querySelectorAll('[role="menuitem"]')].map((item) => item.textContent);
    expect(labels).toContain("从最近列表中移除");
    act(() => [...mounted.container.querySelectorAll<HTMLElement>('[role="menuitem"]')].find((item) => item.textContent === "重命名")!.click());
    expect(rows().slice(-2)).toEqual(["最近打开", "M[a.md]"]);
    expect(rows()).toContain("Ma.md"); // the tree row stays as it was
  });
});

describe("context menus", () => {
  const act_: ContextActions = {
    startCreate: () => {},
    startRename: () => {},
    open: () => {},
    copy: () => {},
    reveal: () => {},
    delete: () => {},
    removeFromRecent: () => {},
    baseName: (path) => path,
  };
  const labels = (target: Parameters<typeof contextEntries>[0], openedDir: string | null = "/n") =>
    contextEntries(target, openedDir, act_).map((entry) => (entry.separator ? "-" : entry.danger ? `!${entry.label}` : entry.label));

  it("offers each menu's entries in order", () => {
    const at = { x: 0, y: 0, place: "tree" as const };
    expect(labels({ ...at, path: "/n", isDir: true, inRecent: false })).toEqual(["新建文件", "新建文件夹", "-", "重命名", "复制路径", "在文件资源管理器中显示", "-", "!删除"]);
    expect(labels({ ...at, path: "/n/a.md", isDir: false, inRecent: true })).toEqual([
      "打开", "在文件资源管理器中显示", "复制路径", "复制文件名", "-", "重命名", "从最近列表中移除", "-", "!删除",
    ]);
    expect(labels({ ...at, path: "/n/a.md", isDir: false, inRecent: false })).not.toContain("从最近列表中移除");
    expect(labels({ ...at, isDir: true, inRecent: false })).toEqual(["新建文件", "新建文件夹"]);
    expect(labels({ ...at, isDir: true, inRecent: false }, null)).toEqual([]);
  });

  it.each([
    ["in the open", 100, 100, { left: 100, top: 100 }],
    ["near the right edge", 950, 100, { left: 796, top: 100 }],
    ["near the bottom edge", 100, 700, { left: 100, top: 800 - (9 * 28 + 16) - 4 }],
    ["in the corner", 990, 790, { left: 796, top: 528 }],
  ])("stays inside a 1000 × 800 window %s", (_where, x, y, expected) => {
    expect(menuPlacement(x, y, 9, 1000, 800)).toEqual(expected);
  });
});
