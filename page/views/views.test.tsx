// @vitest-environment jsdom
import { act, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { makeWorkspace, settle } from "../workspace/fakes";
import { DEFAULT_SETTINGS } from "../workspace/settings";
import EditorArea from "./EditorArea";
import SettingsDialog from "./SettingsDialog";
import StatusBar, { savedTime } from "./StatusBar";
import TabBar from "./TabBar";
import WelcomeScreen from "./WelcomeScreen";
import { WorkspaceProvider } from "./workspace_context";
import { mountedRoot } from "./mounted_root";


const mounted = mountedRoot();

function render(node: ReactNode) {
  act(() => mounted.root.render(node));
}

function withWorkspace(node: ReactNode) {
  const made = makeWorkspace();
  render(<WorkspaceProvider workspace={made.workspace}>{node}</WorkspaceProvider>);
  return made;
}

const text = (testId: string) => mounted.container.querySelector(`[data-testid="${testId}"]`)?.textContent;
const hover = (element: Element, over: boolean) =>
  act(() => element.dispatchEvent(new MouseEvent(over ? "mouseover" : "mouseout", { bubbles: true })));

describe("status bar", () => {
  it("shows the badge, the name, grouped counts and the save time", async () => {
    const { workspace, host, editor } = withWorkspace(<StatusBar />);
    expect(text("status-file")).toBe("未打开文件");
    host.files.set("/d/notes.markdown", "x");
    await act(() => workspace.openPath("/d/notes.markdown"));
    act(() => editor.type("y".repeat(12344)));
    await act(async () => vi.waitFor(() => expect(workspace.state.wordCount).toBe(12352)));
    expect(text("status-file")).toBe("Mnotes.markdown");
    expect(text("status-words")).toBe(`${(12352).toLocaleString()} 字`);
    expect(text("status-saved")).toBeUndefined();
    await act(() => workspace.save());
    expect(text("status-saved")).toMatch(/^\d\d:\d\d:01$/);
  });

  it("writes the save time in the 24-hour form", () => {
    expect(savedTime(new Date(2024, 0, 2, 23, 5, 9))).toBe("23:05:09");
    expect(savedTime(new Date(2024, 0, 2, 0, 0, 7))).toBe("00:00:07");
  });

  it.each([["a.txt", "T"], ["a.rst", ""]])("badge of %s is %j", async (name, badge) => {
    const { workspace, host } = withWorkspace(<StatusBar />);
    host.files.set(`/${name}`, "");
    await act(() => workspace.openPath(`/${name}`));
    expect(text("status-file")).toBe(badge + name);
  });
});

describe("tab bar", () => {
  it("marks a modified tab with * and shows the close cross under the pointer", async () => {
    const { workspace, host, editor } = withWorkspace(<TabBar />);
    expect(mounted.container.querySelector('[role="tablist"]')).toBeNull();
    host.files.set("/a.md", "a").set("/b.md", "b");
    await act(() => workspace.openPath("/a.md"));
    act(() => editor.type("x"));
    await act(() => workspace.openPath("/b.md"));
    const [a, b] = mounted.container.querySelectorAll('[role="tab"]');
    /** The mark stays in place, shown only for a modified tab. */
    const shownMark = (tab: Element) => {
      const mark = tab.querySelector<HTMLElement>(".modified-mark");
      return mark && mark.style.visibility !== "hidden" ? mark.textContent : null;
    };
    expect(shownMark(a)).toBe("*");
    expect(shownMark(b)).toBeNull();
    expect(b.getAttribute("aria-selected")).toBe("true");
    hover(a, true);
    expect(shownMark(a)).toBeNull();
    expect(a.querySelector("svg")).not.toBeNull();
  });

  it("closes a tab from its button without switching to it, and switches on a click elsewhere", async () => {
    const { workspace, host } = withWorkspace(<TabBar />);
    host.files.set("/a.md", "a").set("/b.md", "b").set("/c.md", "c");
    for (const path of ["/a.md", "/b.md", "/c.md"]) await act(() => workspace.openPath(path));
    const tab = (path: string) => mounted.container.querySelector(`[data-path="${path}"]`) as HTMLElement;
    await act(async () => {
      (tab("/a.md").querySelector("button") as HTMLElement).click();
      await settle();
    });
    expect(workspace.state.tabs.map((t) => t.path)).toEqual(["/b.md", "/c.md"]);
    expect(workspace.state.currentFile).toBe("/c.md");
    act(() => tab("/b.md").click());
    expect(workspace.state.currentFile).toBe("/b.md");
  });

  it("turns the vertical wheel into sideways scrolling", async () => {
    const { workspace } = withWorkspace(<TabBar />);
    act(() => workspace.newFile());
    const strip = mounted.container.querySelector('[role="tablist"]') as HTMLElement;
    act(() => strip.dispatchEvent(new WheelEvent("wheel", { deltaY: 40, bubbles: true })));
    expect(strip.scrollLeft).toBe(40);
  });
});

describe("welcome screen", () => {
  it("lists the ten newest recent files, newest first, with letter and folder", async () => {
    const { workspace, host } = withWorkspace(<WelcomeScreen />);
    for (let i = 1; i <= 20; i++) act(() => workspace.addRecent(`/d/f${i}.${i === 19 ? "txt" : "md"}`));
    const entries = [...mounted.container.querySelectorAll("li")].map((li) => li.textContent);
    expect(entries).toHaveLength(10);
    expect(entries[0]).toBe("Mf20.md/d");
    expect(entries[1]).toBe("Tf19.txt/d");
    expect(entries[9]).toBe("Mf11.md/d");
    expect(workspace.state.recentFiles[0]).toBe("/d/f1.md");
    host.files.set("/d/f18.md", "x");
    await act(async () => {
      mounted.container.querySelectorAll("li button")[2].dispatchEvent(new MouseEvent("click", { bubbles: true }));
      await settle();
    });
    expect(workspace.state.currentFile).toBe("/d/f18.md");
    expect(workspace.state.recentFiles[19]).toBe("/d/f20.md");
  });
});

describe("settings dialog", () => {
  function open(settings = DEFAULT_SETTINGS) {
    const onSave = vi.fn();
    const onClose = vi.fn();
    render(<SettingsDialog settings={settings} onSave={onSave} onClose={onClose} />);
    const get = (selector: string) => mounted.container.querySelector(selector) as HTMLElement;
    return { onSave, onClose, get };
  }

  it("shows the defaults, greys out the delay when autosave is switched off, and saves the working copy", () => {
    const { onSave, onClose, get } = open();
    const select = get('select[aria-label="保存延迟"]') as HTMLSelectElement;
    expect(select.value).toBe("2");
    expect([...select.options].map((o) => o.text)).toEqual(["1 秒", "2 秒", "5 秒", "10 秒"]);
    act(() => get('[aria-label="自动保存"]').click());
    expect(select.disabled).toBe(true);
    act(() => get('[aria-label="自动备份"]').click());
    act(() => get('[aria-label="保存时统一 Markdown 格式"]').click());
    act(() => get('[aria-label="启动时检查更新"]').click());
    act(() => [...mounted.container.querySelectorAll("button")].find((b) => b.textContent === "保存")!.click());
    expect(onSave).toHaveBeenCalledWith({ autoSave: false, autoSaveDelay: 2, autoBackup: false, normalizeMarkdown: true, checkUpdates: false });
    expect(onClose).toHaveBeenCalled();
  });

  it("drops the working copy when closed", () => {
    const { onSave, onClose, get } = open();
    act(() => get('[aria-label="自动保存"]').click());
    act(() => get('button[title="关闭"]').click());
    expect(onClose).toHaveBeenCalled();
    expect(onSave).not.toHaveBeenCalled();
  });
});

describe("editor area", () => {
  function setup() {
    const element = document.createElement("div");
    const editable = document.createElement("div");
    editable.textContent = "text";
    element.append(editable);
    const focusEnd = vi.fn();
    render(<EditorArea editor={{ element, editable: () => editable, focusEnd }} hidden={false} />);
    const scroll = mounted.container.querySelector("#editor-scroll") as HTMLElement;
    scroll.getBoundingClientRect = () => ({ right: 500 }) as DOMRect;
    const press = (target: Element, clientX: number) => {
      const event = new MouseEvent("mousedown", { bubbles: true, cancelable: true, clientX });
      act(() => target.dispatchEvent(event));
      return event.defaultPrevented;
    };
    return { scroll, editable, focusEnd, press };
  }

  it("holds the editor and the spacer", () => {
    const { scroll, editable } = setup();
    expect(scroll.contains(editable)).toBe(true);
    expect(scroll.lastElementChild?.id).toBe("editor-spacer");
  });

  it("puts the caret at the end on a press in the empty area, but not on the text or the scrollbar", () => {
    const { scroll, editable, focusEnd, press } = setup();
    expect(press(editable, 100)).toBe(false);
    expect(press(scroll, 495)).toBe(false);
    expect(focusEnd).not.toHaveBeenCalled();
    expect(press(mounted.container.querySelector("#editor-spacer")!, 200)).toBe(true);
    expect(focusEnd).toHaveBeenCalledTimes(1);
  });
});
