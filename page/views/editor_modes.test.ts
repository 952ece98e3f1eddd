// @vitest-environment jsdom
import { afterEach, expect, test, vi } from "vitest";
import { createEditor } from "../editor";
import { makeWorkspace } from "../workspace/fakes";
import { MemoryStorage } from "../workspace/memory_storage";
import { followEditorModes } from "./editor_modes";
import { typewriterKey } from "../editor/focus/typewriter";

afterEach(() => {
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

function session(focusStored: string | null) {
  const storage = new MemoryStorage();
  if (focusStored !== null) storage.setItem("focusMode", focusStored);
  const { workspace } = makeWorkspace(storage);
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  const stop = followEditorModes(workspace, editor);
  return { workspace, editor, stop, root: editor.view.dom };
}

test("focus mode's look comes from storage at start, follows the toggle and returns with the editor after source mode", () => {
  const { workspace, editor, root, stop } = session("1");
  expect(root.classList.contains("focus-mode")).toBe(true);
  workspace.setFocusMode(false);
  expect(root.classList.contains("focus-mode")).toBe(false);
  workspace.setFocusMode(true);
  workspace.newFile();
  workspace.toggleSourceMode();
  // Something took the class off while the editor was hidden: it is put back when the editor returns.
  root.classList.remove("focus-mode");
  workspace.toggleSourceMode();
  expect(root.classList.contains("focus-mode")).toBe(true);
  stop();
  editor.destroy();
  expect(session("0").root.classList.contains("focus-mode")).toBe(false);
  expect(session(null).root.classList.contains("focus-mode")).toBe(false);
});

test("typewriter mode: off at start, its switch follows the flag, and its step runs when it is turned on and after edits", () => {
  const frames: FrameRequestCallback[] = [];
  const runFrames = () => {
    while (frames.length) frames.shift()!(0);
  };
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  const { workspace, editor } = session("1");
  const area = document.body.appendChild(document.createElement("div"));
  area.id = "editor-scroll";
  Object.defineProperties(area, { clientHeight: { value: 600 }, scrollHeight: { value: 5000 } });
  area.getBoundingClientRect = () => ({ top: 0 }) as DOMRect;
  editor.view.coordsAtPos = () => ({ top: 800 - area.scrollTop, bottom: 820 - area.scrollTop, left: 0, right: 0 });
  const on = () => typewriterKey.getState(editor.state)!.on;

  expect(on()).toBe(false);
  workspace.newFile();
  editor.commands.insertContent("typed");
  runFrames();
  expect(area.scrollTop).toBe(0);

  workspace.setTypingMode(true);
  expect(on()).toBe(true);
  runFrames();
  expect(area.scrollTop).toBe(500);
  area.scrollTop = 0;
  editor.commands.insertContent(" more");
  runFrames();
  expect(area.scrollTop).toBe(500);

  workspace.setTypingMode(false);
  expect(on()).toBe(false);
  area.scrollTop = 0;
  editor.commands.insertContent(" again");
  runFrames();
  expect(area.scrollTop).toBe(0);
});
