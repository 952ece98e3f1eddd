// @vitest-environment jsdom
import { describe, expect, test } from "vitest";
import { createEditor } from "./create_editor";
import { editorToMarkdown } from "./editor_to_markdown";
import { loadMarkdown } from "./load_markdown";

const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });

/** Sends a key press as the engine does, and whether the editor took it. */
function press(char: string, init: KeyboardEventInit = {}): boolean {
  const event = new KeyboardEvent("keypress", { key: char, charCode: char.charCodeAt(0), bubbles: true, cancelable: true, ...init });
  editor.view.dom.dispatchEvent(event);
  return event.defaultPrevented;
}

describe("typed characters", () => {
  test("go in at the caret, in the caret's marks, and replace a selection in one block", () => {
    loadMarkdown(editor, "one **bold** two", "");
    editor.commands.setTextSelection(1 + "one bold".length);
    for (const char of "er") expect(press(char)).toBe(true);
    editor.commands.setTextSelection({ from: 1 + "one bolder ".length, to: 1 + "one bolder two".length });
    press("3");
    expect(editorToMarkdown(editor)).toBe("one **bolder** 3");
  });

  test("still run the input rules", () => {
    loadMarkdown(editor, "", "");
    for (const char of "# Title") press(char);
    expect(editorToMarkdown(editor)).toBe("# Title");
  });

  test("leave shortcuts, line breaks and selections over several blocks to others", () => {
    loadMarkdown(editor, "a\n\nb", "");
    editor.commands.setTextSelection(2);
    expect(press("s", { ctrlKey: true })).toBe(false);
    expect(press("\r")).toBe(false);
    editor.commands.setTextSelection({ from: 1, to: 5 });
    press("x");
    expect(editorToMarkdown(editor)).toBe("x");
  });
});
