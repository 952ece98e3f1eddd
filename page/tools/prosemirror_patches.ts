// Changes to ProseMirror's view and model modules, made while the page is bundled (and in tests).
// Each is a literal replacement of code of the pinned version; a version whose code differs
// fails the build rather than go on without it. All of them are about the 30,000 top-level
// blocks of a long document, which ProseMirror otherwise walks one by one several times per
// keystroke.
import type { Plugin } from "vite";

interface Patch {
  why: string;
  find: string;
  replace: string;
}

export type PatchedModule = "prosemirror-view" | "prosemirror-model";

const patches: Record<PatchedModule, Patch[]> = {
  "prosemirror-view": [
    {
      // An update of a node's children first matches the unchanged ones at the end, and recorded
      // each in a Map: that was a third of the view's work per keystroke. The mark now sits on
      // the child's description itself.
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
    {
      // A DOM change asks for the position of the changed block, which walked every block before
      // it. Between updates, a long child list holds one description per child of its node, in
      // order, and a few others (widgets, of no size) between them; the node's content knows where
      // each child starts (see the model's changes).
      why: "between updates, a long child list finds a child's position from the node's content",
      find: "    posBeforeChild(child) {\n        for (let i = 0, pos = this.posAtStart;; i++) {",
      replace: `    posBeforeChild(child) {
        let index = descsUpdating ? -1 : nodeIndexOfChild(this, child);
        if (index >= 0)
            return this.posAtStart + this.node.content.childOffset(index);
        for (let i = 0, pos = this.posAtStart;; i++) {`,
    },
    {
      why: "descriptions are known to stand for the document only between updates",
      find: "    updateStateInner(state, prevProps) {",
      replace: `    updateStateInner(state, prevProps) {
        descsUpdating++;
        try {
            this.updateStateInnerWhileUpdating(state, prevProps);
        }
        finally {
            descsUpdating--;
        }
    }
    updateStateInnerWhileUpdating(state, prevProps) {`,
    },
    {
      why: "whether descriptions are being updated",
      find: "class ViewDesc {",
      replace: `const LONG_CHILD_LIST = 64;
// Above zero while the view updates its descriptions, when they may not match the document.
let descsUpdating = 0;
// Past this many descriptions of no node in a child list, positions are walked.
const MAX_WIDGETS = 64;
// The index among its node's children of the node a child description shows, found from the
// description's own index: at most "extra" widgets stand before it, so the node is one of the
// few in that reach. -1 for a short list, or when the same node stands twice in that reach.
function nodeIndexOfChild(desc, child) {
    let node = desc.node, nodes = node ? node.childCount : 0, extra = desc.children.length - nodes;
    if (nodes < LONG_CHILD_LIST || extra < 0 || extra > MAX_WIDGETS || !child.node)
        return -1;
    let at = desc.children.indexOf(child), found = -1;
    for (let index = Math.max(0, at - extra), last = Math.min(at, nodes - 1); at >= 0 && index <= last; index++) {
        if (node.child(index) !== child.node)
            continue;
        if (found >= 0)
            return -1;
        found = index;
    }
    return found;
}
class ViewDesc {`,
    },
  ],
  "prosemirror-model": [
    {
      // Finding the child at a position walked the children from the first. A fragment never
      // changes, so a long one keeps the end positions of its children, found once, and is
      // searched by halves.
      why: "long fragments find the child at a position by halves",
      find: "            throw new RangeError(`Position ${pos} outside of fragment (${this})`);\n        for (let i = 0, curPos = 0;; i++) {",
      replace:
        "            throw new RangeError(`Position ${pos} outside of fragment (${this})`);\n        if (this.content.length >= LONG_FRAGMENT) {\n            let ends = childEnds(this), index = firstEndAtOrAfter(ends, pos);\n            return ends[index] == pos ? retIndex(index + 1, pos) : retIndex(index, index ? ends[index - 1] : 0);\n        }\n        for (let i = 0, curPos = 0;; i++) {",
    },
    {
      why: "long fragments start a walk over a range at its first child",
      find: "    nodesBetween(from, to, f, nodeStart = 0, parent) {\n        for (let i = 0, pos = 0; pos < to; i++) {",
      replace:
        "    nodesBetween(from, to, f, nodeStart = 0, parent) {\n        let first = 0, start = 0;\n        if (from > 0 && this.content.length >= LONG_FRAGMENT) {\n            let ends = childEnds(this);\n            first = firstEndAtOrAfter(ends, from + 1);\n            if (first >= ends.length) return;\n            start = first ? ends[first - 1] : 0;\n        }\n        for (let i = first, pos = start; pos < to; i++) {",
    },
    {
      // A keystroke replaces one top-level block: the new document's end positions are the old
      // ones, shifted after that block, rather than counted again.
      why: "a fragment with one child replaced takes over the end positions it has",
      find: "        copy[index] = node;\n        return new Fragment(copy, size);",
      replace:
        "        copy[index] = node;\n        let replaced = new Fragment(copy, size), shifted = shiftedEnds(this, index, node.nodeSize - current.nodeSize);\n        if (shifted) fragmentChildEnds.set(replaced, shifted);\n        return replaced;",
    },
    {
      why: "the start of a child, from the end positions of a long fragment's children",
      find: "    findDiffStart(other, pos = 0) {",
      replace: `    childOffset(index) {
        if (this.content.length >= LONG_FRAGMENT) return index ? childEnds(this)[index - 1] : 0;
        let offset = 0;
        for (let i = 0; i < index; i++) offset += this.content[i].nodeSize;
        return offset;
    }
    findDiffStart(other, pos = 0) {`,
    },
    {
      why: "the end positions of a long fragment's children",
      find: "class Fragment {",
      replace: `const LONG_FRAGMENT = 64;
// By fragment: its children's end positions, or how to shift those of the fragment it was made
// from. Shifts are only carried out for a fragment that is searched, all of them in one copy.
const fragmentChildEnds = new WeakMap();
class ShiftedEnds {
    constructor(base, shifts) {
        this.base = base;
        this.shifts = shifts;
    }
    carriedOut() {
        let ends = childEnds(this.base).slice();
        for (let [index, delta] of this.shifts) if (delta) for (let i = index; i < ends.length; i++) ends[i] += delta;
        return ends;
    }
}
// Past this many shifts not carried out, a fragment counts its children's ends itself if searched.
const MAX_SHIFTS = 32;
function shiftedEnds(fragment, index, delta) {
    let known = fragmentChildEnds.get(fragment);
    if (!known) return null;
    if (!(known instanceof ShiftedEnds)) return new ShiftedEnds(fragment, [[index, delta]]);
    return known.shifts.length < MAX_SHIFTS ? new ShiftedEnds(known.base, known.shifts.concat([[index, delta]])) : null;
}
function childEnds(fragment) {
    let ends = fragmentChildEnds.get(fragment);
    if (ends instanceof ShiftedEnds) {
        ends = ends.carriedOut();
        fragmentChildEnds.set(fragment, ends);
    }
    else if (!ends) {
        ends = new Int32Array(fragment.content.length);
        for (let i = 0, end = 0; i < ends.length; i++) ends[i] = end += fragment.content[i].nodeSize;
        fragmentChildEnds.set(fragment, ends);
    }
    return ends;
}
function firstEndAtOrAfter(ends, pos) {
    let low = 0, high = ends.length;
    while (low < high) {
        let middle = (low + high) >> 1;
        if (ends[middle] >= pos) high = middle;
        else low = middle + 1;
    }
    return low;
}
class Fragment {`,
    },
  ],
};

const MODULE_FILE = /[\\/](prosemirror-view|prosemirror-model)[\\/]dist[\\/]index\.js$/;

export function applyProsemirrorPatches(module: PatchedModule, code: string): string {
  for (const patch of patches[module]) {
    const at = code.indexOf(patch.find);
    if (at < 0 || code.indexOf(patch.find, at + 1) >= 0) {
      throw new Error(`${module} has changed: cannot apply "${patch.why}"`);
    }
    code = code.slice(0, at) + patch.replace + code.slice(at + patch.find.length);
  }
  return code;
}

export function prosemirrorPatches(): Plugin {
  return {
    name: "prosemirror-patches",
    enforce: "pre",
    transform(code, id) {
      if (id.includes("?")) return null; // "?raw" and the like are not the module
      const module = MODULE_FILE.exec(id)?.[1] as PatchedModule | undefined;
      return module ? { code: applyProsemirrorPatches(module, code), map: null } : null;
    },
  };
}
