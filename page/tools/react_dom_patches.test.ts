import reactDomSource from "/node_modules/react-dom/cjs/react-dom-client.production.js?raw";
import { describe, expect, test } from "vitest";
import { applyReactDomPatches } from "./react_dom_patches";

describe("the change to React DOM", () => {
  test("notes the selection before a commit in text fields only", () => {
    const patched = applyReactDomPatches(reactDomSource);
    expect(patched).toContain('if (hasSelectionCapabilities(root) && "selectionStart" in root) {');
    expect(patched.length).toBe(reactDomSource.length + '&& "selectionStart" in root '.length);
  });

  test("refuses a version whose code differs", () => {
    expect(() => applyReactDomPatches("export {}")).toThrow(/React DOM has changed/);
  });
});
