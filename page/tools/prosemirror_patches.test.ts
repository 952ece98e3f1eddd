import viewSource from "/node_modules/prosemirror-view/dist/index.js?raw";
import modelSource from "/node_modules/prosemirror-model/dist/index.js?raw";
import { type Fragment, Schema, type Node as ProseMirrorNode } from "@tiptap/pm/model";
import { describe, expect, test } from "vitest";
import { applyProsemirrorPatches } from "./prosemirror_patches";

describe("changes to ProseMirror", () => {
  test("apply to the installed versions", () => {
    const view = applyProsemirrorPatches("prosemirror-view", viewSource);
    expect(view).toContain("new MatchedFromEnd");
    expect(view).not.toContain("matched = new Map");
    expect(applyProsemirrorPatches("prosemirror-model", modelSource)).toContain("firstEndAtOrAfter(ends, pos)");
  });

  test("refuse a version whose code differs", () => {
    expect(() => applyProsemirrorPatches("prosemirror-view", "export {}")).toThrow(/prosemirror-view has changed/);
    expect(() => applyProsemirrorPatches("prosemirror-model", "export {}")).toThrow(/prosemirror-model has changed/);
  });
});

describe("a long fragment", () => {
  // Blocks of different sizes, empty ones included, more than a long fragment's threshold.
  const schema = new Schema({ nodes: { doc: { content: "paragraph+" }, paragraph: { content: "text*" }, text: {} } });
  const blocks = Array.from({ length: 150 }, (_, i) =>
    i % 7 === 3 ? schema.nodes.paragraph.create() : schema.nodes.paragraph.create(null, schema.text("x".repeat(1 + (i % 5)))),
  );
  const doc = schema.node("doc", null, blocks);
  const fragment = doc.content;

  /** The child index and its start at `pos`, walked from the first child as ProseMirror does it. */
  function walkedIndex(pos: number, children = blocks): { index: number; offset: number } {
    let start = 0;
    for (let index = 0; index < children.length; index++) {
      const end = start + children[index].nodeSize;
      if (end >= pos) return end === pos ? { index: index + 1, offset: end } : { index, offset: start };
      start = end;
    }
    return { index: children.length, offset: start };
  }

  test("finds the child at every position as a walk from the first does", () => {
    for (let pos = 1; pos < fragment.size; pos++) {
      const { index, offset } = doc.childAfter(pos);
      expect({ pos, index, offset }).toEqual({ pos, ...walkedIndex(pos) });
    }
  });

  test("with one child replaced, finds the child at every position as a walk from the first does", () => {
    doc.childAfter(1); // the original knows its children's ends
    const replacements = [schema.nodes.paragraph.create(null, schema.text("longer text")), schema.nodes.paragraph.create(), blocks[0]];
    for (const at of [0, 1, 75, 148, 149]) {
      for (const replacement of replacements) {
        const children = blocks.map((block, i) => (i === at ? replacement : block));
        // once, and again further on without a search in between
        const twice = children.map((block, i) => (i === 149 - at ? replacements[1] : block));
        const cases: [ProseMirrorNode[], Fragment][] = [
          [children, fragment.replaceChild(at, replacement)],
          [twice, fragment.replaceChild(at, replacement).replaceChild(149 - at, replacements[1])],
        ];
        for (const [expected, content] of cases) {
          const replaced = schema.node("doc", null, content);
          for (let pos = 1; pos < replaced.content.size; pos++) {
            const { index, offset } = replaced.childAfter(pos);
            expect({ at, pos, index, offset }).toEqual({ at, pos, ...walkedIndex(pos, expected) });
          }
        }
      }
    }
  });

  test("visits the same nodes for every range as a walk from the first does", () => {
    const visited = (from: number, to: number) => {
      const seen: [string, number][] = [];
      fragment.nodesBetween(from, to, (node: ProseMirrorNode, pos: number) => void seen.push([node.type.name, pos]));
      return seen;
    };
    const walked = (from: number, to: number) => {
      const seen: [string, number][] = [];
      let start = 0;
      for (const block of blocks) {
        const end = start + block.nodeSize;
        if (start >= to) break;
        if (end > from) {
          seen.push([block.type.name, start]);
          block.content.forEach((child, offset) => {
            const at = start + 1 + offset;
            if (at + child.nodeSize > from && at < to) seen.push([child.type.name, at]);
          });
        }
        start = end;
      }
      return seen;
    };
    for (let from = 0; from < fragment.size; from += 3) {
      for (const length of [0, 1, 4, 40, fragment.size]) {
        const to = Math.min(fragment.size, from + length);
        expect({ from, to, seen: visited(from, to) }).toEqual({ from, to, seen: walked(from, to) });
      }
    }
  });
});
