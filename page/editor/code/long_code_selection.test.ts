// @vitest-environment jsdom
import { EditorView as CodeView } from "@codemirror/view";
import { StateEffect } from "@codemirror/state";
import { afterEach, expect, test } from "vitest";
import { createEditor } from "../create_editor";

const longCode = Array.from({ length: 600 }, (_, i) => `const line${i} = ${i};`).join("\n");
let destroy: (() => void) | null = null;
afterEach(() => destroy?.());

test("the code view's own updates leave the editor's selection where it is; its selections move it", () => {
  const element = document.body.appendChild(document.createElement("div"));
  const editor = createEditor({ element });
  destroy = () => {
    editor.destroy();
    element.remove();
  };
  editor.commands.setContent(`<p>before</p><pre><code>${longCode}</code></pre><p>after</p>`);
  editor.commands.setTextSelection(3);
  const code = CodeView.findFromDOM(element.querySelector(".cm-editor") as HTMLElement)!;
  expect(code).toBeTruthy();

  code.dispatch({ effects: StateEffect.appendConfig.of([]) });
  expect(editor.state.selection.head).toBe(3);

  code.dispatch({ selection: { anchor: 10 } });
  const codeStart = editor.state.doc.firstChild!.nodeSize + 1;
  expect(editor.state.selection.head).toBe(codeStart + 10);
});
