// Changes to ProseMirror's view module, made while the page is bundled (and in tests). Each is a
// literal replacement of code of the pinned version; a version whose code differs fails the build
// rather than go on without it.
import type { Plugin } from "vite";

const VIEW_MODULE = /[\\/]prosemirror-view[\\/]dist[\\/]index\.js$/;

interface Patch {
  why: string;
  find: string;
  replace: string;
}

const patches: Patch[] = [
  {
    // An update of a node's children first matches the unchanged ones at the end, and recorded
    // each in a Map: with the 30,000 top-level blocks of a long document that was a third of the
    // view's work per keystroke. The mark now sits on the child's description itself.
    why: "children matched from the end are marked on their descriptions",
    find: "    let fI = frag.childCount, matched = new Map, matches = [];",
    replace: "    let fI = frag.childCount, matched = new MatchedFromEnd, matches = [];",
  },
  {
    why: "the marks of children matched from the end",
    find: "function preMatch(frag, parentDesc) {",
    replace: `class MatchedFromEnd {
    constructor() { this.run = {}; }
    set(desc, index) { desc.matchedFromEndIn = this.run; desc.matchedFromEndAt = index; }
    has(desc) { return desc.matchedFromEndIn === this.run; }
    get(desc) { return desc.matchedFromEndIn === this.run ? desc.matchedFromEndAt : undefined; }
}
function preMatch(frag, parentDesc) {`,
  },
];

export function applyProsemirrorViewPatches(code: string): string {
  for (const patch of patches) {
    const at = code.indexOf(patch.find);
    if (at < 0 || code.indexOf(patch.find, at + 1) >= 0) {
      throw new Error(`prosemirror-view has changed: cannot apply "${patch.why}"`);
    }
    code = code.slice(0, at) + patch.replace + code.slice(at + patch.find.length);
  }
  return code;
}

export function prosemirrorViewPatches(): Plugin {
  return {
    name: "prosemirror-view-patches",
    enforce: "pre",
    transform(code, id) {
      if (id.includes("?") || !VIEW_MODULE.test(id)) return null; // "?raw" and the like are not the module
      return { code: applyProsemirrorViewPatches(code), map: null };
    },
  };
}
