import viewSource from "/node_modules/prosemirror-view/dist/index.js?raw";
import { describe, expect, test } from "vitest";
import { applyProsemirrorViewPatches } from "./prosemirror_view_patches";

describe("changes to the ProseMirror view", () => {
  test("apply to the installed version", () => {
    const patched = applyProsemirrorViewPatches(viewSource);
    expect(patched).toContain("new MatchedFromEnd");
    expect(patched).not.toContain("matched = new Map");
  });

  test("refuse a version whose code differs", () => {
    expect(() => applyProsemirrorViewPatches("export {}")).toThrow(/prosemirror-view has changed/);
  });
});
