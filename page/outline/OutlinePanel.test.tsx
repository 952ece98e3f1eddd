// @vitest-environment jsdom
import type { Editor } from "@tiptap/core";
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createEditor } from "../editor/create_editor";
import { loadMarkdown } from "../editor/load_markdown";
import { MemoryStorage } from "../workspace/memory_storage";
import OutlinePanel from "./OutlinePanel";
import { lastAbove } from "./tracking";
import { mountedRoot } from "../views/mounted_root";

Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect = () => new DOMRect();

const mounted = mountedRoot();
let editor: Editor;
beforeEach(() => {
  editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
});
afterEach(() => editor.destroy());

function show(currentFile: string, storage: Storage) {
  act(() => mounted.root.render(<OutlinePanel editor={editor} currentFile={currentFile} storage={storage} />));
}
const entries = () => [...mounted.container.querySelectorAll<HTMLElement>(".outline-entry")].map((entry) => entry.textContent);
const marked = () => mounted.container.querySelector(".outline-entry.active")?.textContent ?? null;

describe("outline panel", () => {
  it("shows 暂无标题 for a document with only a level 6 heading, and 未命名标题 for an empty heading", () => {
    loadMarkdown(editor, "###### six\n\ntext", "");
    show("/a.md", new MemoryStorage());
    expect(mounted.container.textContent).toContain("暂无标题");
    act(() => void editor.chain().setTextSelection(1).setNode("heading", { level: 2 }).run());
    expect(entries()).toEqual(["six"]);
    act(() => void editor.commands.insertContentAt(editor.state.doc.content.size, "<h1></h1>"));
    expect(entries()).toEqual(["six", "未命名标题"]);
    expect(mounted.container.querySelector(".outline-untitled")).not.toBeNull();
  });

  it("marks the first heading of a document switched to, at once", () => {
    const storage = new MemoryStorage();
    loadMarkdown(editor, "intro\n\n# One\n\n## Two", "");
    show("/a.md", storage);
    expect(marked()).toBe("One");
    loadMarkdown(editor, "# Other\n\ntext", "");
    show("/b.md", storage);
    expect(entries()).toEqual(["Other"]);
    expect(marked()).toBe("Other");
  });

  it("folds into the strip and remembers it in storage", () => {
    const storage = new MemoryStorage();
    loadMarkdown(editor, "# One", "");
    show("/a.md", storage);
    act(() => mounted.container.querySelector<HTMLButtonElement>('button[title="收起目录"]')!.click());
    expect(storage.getItem("outlineCollapsed")).toBe("1");
    expect(mounted.container.querySelector('button[title="展开目录"]')).not.toBeNull();
    act(() => mounted.root.unmount());
    mounted.root = createRoot(mounted.container);
    show("/a.md", storage);
    expect(mounted.container.querySelector('button[title="展开目录"]')).not.toBeNull();
    act(() => mounted.container.querySelector<HTMLButtonElement>('button[title="展开目录"]')!.click());
    expect(storage.getItem("outlineCollapsed")).toBe("0");
    expect(entries()).toEqual(["One"]);
  });
});

describe("the heading being read", () => {
  it.each([
    [[], -1],
    [[false, false], -1],
    [[true, false, false], 0],
    [[true, true, true], 2],
    [[true, true, true, true, false], 3],
  ])("is the last one starting at or above the line: %j", (above, expected) => {
    const asked: number[] = [];
    expect(lastAbove(above.length, (index) => (asked.push(index), above[index]))).toBe(expected);
    // A few measurements, not one per heading.
    expect(asked.length).toBeLessThanOrEqual(Math.ceil(Math.log2(above.length + 1)));
  });
});
