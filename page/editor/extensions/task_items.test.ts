// @vitest-environment jsdom
import { describe, expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { editorToMarkdown } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";

// jsdom lays nothing out: the editor's own press handling asks for the element at a point, and
// finding none there lets the press pass as it would on an empty spot.
if (!document.elementFromPoint) document.elementFromPoint = () => null;

function mountedEditor() {
  const element = document.createElement("div");
  document.body.appendChild(element);
  return createEditor({ element });
}

const items = (html: string) => Array.from(new DOMParser().parseFromString(html, "text/html").querySelectorAll("li"));

describe("task items", () => {
  test("the HTML form carries the check box state both ways", () => {
    const editor = mountedEditor();
    loadMarkdown(editor, "- [x] done\n- [ ] todo\n- plain", "");
    const html = editor.getHTML();
    expect(items(html).map((li) => li.getAttribute("data-checked"))).toEqual(["true", "false", null]);
    const doc = editor.state.doc;
    editor.commands.setContent(html);
    expect(editor.state.doc.eq(doc)).toBe(true);
    expect(editorToMarkdown(editor)).toBe("- [x] done\n- [ ] todo\n- plain");
  });

  test("a press on the check box toggles the item; a press on its text or a plain item does not", () => {
    const editor = mountedEditor();
    loadMarkdown(editor, "- [ ] todo\n- plain", "");
    const [task, plain] = Array.from(editor.view.dom.querySelectorAll("li"));
    const press = (target: Element, clientX: number) =>
      target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, clientX }));
    const left = task.getBoundingClientRect().left;
    press(task.querySelector("p") ?? task.firstElementChild!, left - 10);
    press(plain, left - 10);
    expect(editorToMarkdown(editor)).toBe("- [ ] todo\n- plain");
    press(task, left + 10);
    expect(editorToMarkdown(editor)).toBe("- [ ] todo\n- plain");
    press(task, left - 10);
    expect(editorToMarkdown(editor)).toBe("- [x] todo\n- plain");
    press(editor.view.dom.querySelector("li")!, left - 10);
    expect(editorToMarkdown(editor)).toBe("- [ ] todo\n- plain");
  });
});
