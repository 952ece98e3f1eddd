// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { createEditor } from "../create_editor";
import { closeImageMenu } from "./image_menu";
import { FAILURE_TEXT, SECOND_CLICK_WAIT } from "./image_view";
import { LIGHTBOX_EVENT } from "./lightbox_event";

const mounted: { destroy(): void }[] = [];
afterEach(() => {
  closeImageMenu();
  mounted.splice(0).forEach((editor) => editor.destroy());
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function editorWith(html: string) {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  mounted.push(editor);
  editor.commands.setContent(html);
  const views = [...editor.view.dom.querySelectorAll<HTMLElement>(".image-view")];
  return { editor, views, picture: (n: number) => views[n]!.querySelector("img")!, box: (n: number) => views[n]!.querySelector<HTMLElement>(".image-view-failure")! };
}

function lightboxes(): string[] {
  const seen: string[] = [];
  window.addEventListener(LIGHTBOX_EVENT, (event) => seen.push((event as CustomEvent<string>).detail));
  return seen;
}

const menuEntries = () => [...document.querySelectorAll(".image-menu-entry")].map((entry) => entry.textContent);

describe("the image view", () => {
  it("shows the failure box for a picture that fails, whose click opens no viewer", () => {
    vi.useFakeTimers();
    const seen = lightboxes();
    const { picture, box } = editorWith('<img src="asset://localhost/%2Fgone.png"><img src="https://example.com/a.png">');
    expect(box(0).hidden).toBe(true);
    expect(box(0).textContent).toBe(FAILURE_TEXT);
    picture(0).dispatchEvent(new Event("error"));
    expect([picture(0).hidden, box(0).hidden]).toEqual([true, false]);

    picture(0).dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 }));
    picture(1).dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 }));
    vi.advanceTimersByTime(SECOND_CLICK_WAIT);
    expect(seen).toEqual(["https://example.com/a.png"]);

    // A double-click is no viewer.
    picture(1).dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 }));
    picture(1).dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 2 }));
    vi.advanceTimersByTime(SECOND_CLICK_WAIT);
    expect(seen).toHaveLength(1);
  });

  it("shows again when its source changes: a new source clears the failure", () => {
    const { editor, picture, box } = editorWith('<img src="asset://localhost/%2Fgone.png" alt="x">');
    picture(0).dispatchEvent(new Event("error"));
    editor.commands.command(({ tr }) => !!tr.setNodeAttribute(0, "src", "asset://localhost/%2Fhere.png"));
    expect([picture(0).hidden, box(0).hidden, picture(0).alt]).toEqual([false, true, "x"]);
  });

  it("opens the menu on a right click; the alt text changes in one undoable step, and not for spaces alone", () => {
    const { editor, views } = editorWith('<img src="https://example.com/a.png" alt="cat"><img src="asset://localhost/%2Fp%2Fb.png">');
    views[0]!.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }));
    expect(menuEntries()).toEqual(["编辑图片描述 (alt)"]);
    views[1]!.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
    expect(menuEntries()).toEqual(["编辑图片描述 (alt)", "在文件资源管理器中显示"]);

    const prompt = vi.spyOn(window, "prompt");
    const alts = () => editor.getJSON().content!.filter((node) => node.type === "image").map((node) => node.attrs!.alt);
    const editAlt = (answer: string | null) => {
      prompt.mockReturnValueOnce(answer);
      views[0]!.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
      document.querySelector<HTMLButtonElement>(".image-menu-entry")!.click();
    };
    const steps = vi.fn();
    editor.on("update", steps);
    editAlt("  cat ");
    editAlt(null);
    expect(steps).not.toHaveBeenCalled();
    expect(prompt).toHaveBeenLastCalledWith("图片描述 (alt)：", "cat");
    expect(menuEntries()).toEqual([]);

    editAlt(" a cat ");
    expect(alts()).toEqual(["a cat", null]);
    expect(steps).toHaveBeenCalledTimes(1);
    editor.commands.undo();
    expect(alts()).toEqual(["cat", null]);
  });
});
