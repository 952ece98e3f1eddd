// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { afterEach, describe, expect, test, vi } from "vitest";
import { createSourceEditor, type SourceEditor } from "../views/source_editor";
import { RESEARCH_DELAY } from "./find_plugin";
import { compileQuery, type Matcher } from "./matcher";
import { sourceFindTarget } from "./source_target";

const editors: SourceEditor[] = [];
function sourceEditor(text: string): SourceEditor {
  const editor = createSourceEditor(document.body.appendChild(document.createElement("div")), text, () => {});
  editors.push(editor);
  return editor;
}

function matcher(text: string): Matcher {
  const compiled = compileQuery({ text, caseSensitive: false, wholeWord: false, regex: false });
  if (compiled.kind !== "ready") throw new Error(compiled.kind);
  return compiled.matcher;
}

afterEach(() => {
  editors.splice(0).forEach((editor) => editor.destroy());
  vi.useRealTimers();
});

describe("finding in source mode's text", () => {
  test("the Markdown signs are text: matches per line, the current one selected", () => {
    const editor = sourceEditor("**a** b\n**c**");
    const target = sourceFindTarget(editor.view);
    target.search(matcher("**"), true);
    expect(target.position()).toEqual({ count: 4, current: 0 });
    target.show(2);
    const { from, to } = editor.view.state.selection.main;
    expect([from, to]).toEqual([8, 10]);
    expect(editor.view.dom.querySelectorAll(".find-match-current")).toHaveLength(1);
  });

  test("typing maps the list; a pause finds new matches; replace all is one undo step", () => {
    vi.useFakeTimers();
    const editor = sourceEditor("cat dog cat");
    const target = sourceFindTarget(editor.view);
    const cats = matcher("cat");
    target.search(cats, false);
    editor.view.dispatch({ changes: { from: 4, insert: "a cat " } });
    expect(target.position().count).toBe(2);
    vi.advanceTimersByTime(RESEARCH_DELAY + 10);
    expect(target.position().count).toBe(3);
    expect(target.replaceAll(cats, "cow")).toBe(3);
    expect(editor.text()).toBe("cow a cow dog cow");
    expect(target.position().count).toBe(0);
    undo(editor.view);
    expect(editor.text()).toBe("cat a cat dog cat");
  });

  test("a single replace inserts the text as typed and makes the first match current", () => {
    const editor = sourceEditor("x y x");
    const target = sourceFindTarget(editor.view);
    target.search(matcher("x"), true);
    target.show(1);
    expect(target.replace(matcher("x"), "**z**")).toBe(true);
    expect(editor.text()).toBe("x y **z**");
    expect(target.position()).toEqual({ count: 1, current: 0 });
  });
});
