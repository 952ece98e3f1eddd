// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { createEditor } from "./create_editor";
import { focusCaretPlugin } from "./focus_caret";

Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect = () => new DOMRect();
// jsdom lays nothing out: a press finds no element under it.
if (!document.elementFromPoint) document.elementFromPoint = () => null;

const mounted: { destroy(): void }[] = [];
afterEach(() => mounted.splice(0).forEach((editor) => editor.destroy()));

function editorWithPlugin() {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  mounted.push(editor);
  editor.registerPlugin(focusCaretPlugin());
  return editor;
}

/** A typed character as the engine announces it; true when the editor took it over. */
function typeChar(dom: HTMLElement, data: string): boolean {
  const event = new InputEvent("beforeinput", { inputType: "insertText", data, bubbles: true, cancelable: true });
  dom.dispatchEvent(event);
  return event.defaultPrevented;
}

describe("the first key after a focus given by the element alone", () => {
  it("is inserted by the editor at its own selection, and only that key", () => {
    const editor = editorWithPlugin();
    const dom = editor.view.dom;
    dom.dispatchEvent(new FocusEvent("focus"));
    expect(typeChar(dom, "h")).toBe(true);
    expect(editor.state.doc.textContent).toBe("h");
    expect(editor.state.selection.from).toBe(2); // after the character: the next one follows it
    expect(typeChar(dom, "e")).toBe(false); // the engine's own typing from here on
  });

  it("is left to the engine after a press in the text, and after the focus went away", () => {
    const editor = editorWithPlugin();
    const dom = editor.view.dom;
    dom.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    dom.dispatchEvent(new FocusEvent("focus"));
    expect(typeChar(dom, "h")).toBe(false);
    editor.commands.blur();
    dom.dispatchEvent(new FocusEvent("focus"));
    dom.dispatchEvent(new FocusEvent("blur"));
    expect(typeChar(dom, "h")).toBe(false);
    expect(editor.state.doc.textContent).toBe("");
  });
});
