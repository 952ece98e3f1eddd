// Changes to ProseMirror's view, model and tables modules and to TipTap's core, made while the
// page is bundled (and in tests).
// Each is a literal replacement of code of the pinned version; a version whose code differs
// fails the build rather than go on without it. All of them are about the 30,000 top-level
// blocks of a long document, which ProseMirror otherwise walks one by one several times per
// keystroke.
import type { Plugin } from "vite";
import { modulePatchPlugin, replaceOnce } from "./module_patches";

interface Patch {
  why: string;
  find: string;
  replace: string;
}

export type PatchedModule = "prosemirror-view" | "prosemirror-model" | "prosemirror-tables" | "@tiptap/core";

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
      // Set in the constructor, so that marking a description does not change its shape: a
      // description that gains a property later takes another hidden class, and every walk over
      // descriptions then meets two of them.
      why: "descriptions are made with room for the mark and the node they showed",
      find: "        this.damage = 0 /* Damage.None */;\n        // An expando property on the DOM node provides a link back to its\n        // description.\n        dom.pmViewDesc = this;",
      replace: "        this.damage = 0 /* Damage.None */;\n        this.matchedFromEndIn = null;\n        this.matchedFromEndAt = -1;\n        this.previousNode = null;\n        // An expando property on the DOM node provides a link back to its\n        // description.\n        dom.pmViewDesc = this;",
    },
    {
      // Matching children from the end keeps the descriptions of the children after an inserted
      // or deleted one for them: a walk from the last child back to the change, half the
      // document on a keystroke. When the node's children stand where they stood and only some
      // were replaced, every description already stands by its child, and the walk is left out
      // (unless a replaced child is like one of the next few, which the search ahead could take
      // for it).
      why: "children replaced in place are not matched from the end",
      find: "        this.preMatch = preMatch(top.node.content, top);",
      replace: "        this.preMatch = childrenReplacedInPlace(top) ? { index: top.node.childCount, matched: new MatchedFromEnd, matches: [] } : preMatch(top.node.content, top);",
    },
    {
      why: "the node a description showed before its update",
      find: "        this.updateOuterDeco(outerDeco);\n        this.node = node;\n        this.innerDeco = innerDeco;\n        if (this.contentDOM)\n            this.updateChildren(view, pos + 1);",
      replace: "        this.updateOuterDeco(outerDeco);\n        this.previousNode = this.node;\n        this.node = node;\n        this.innerDeco = innerDeco;\n        if (this.contentDOM)\n            this.updateChildren(view, pos + 1);\n        this.previousNode = null;",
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
// Whether a long list's node was made from the one its descriptions showed by replacing children,
// none of the replaced ones like any of the next few children.
function childrenReplacedInPlace(top) {
    let previous = top.previousNode, node = top.node;
    // (an update of decorations alone, the node unchanged, matches as the view does by itself)
    if (!previous || previous === node || node.childCount < LONG_CHILD_LIST || !node.content.replacedChildrenSince)
        return false;
    let replaced = node.content.replacedChildrenSince(previous.content);
    if (!replaced)
        return false;
    for (let index of replaced)
        for (let next = index + 1; next <= index + LOOK_AHEAD && next < node.childCount; next++)
            if (node.child(index).eq(previous.child(next)))
                return false;
    return true;
}
// How many descriptions findNodeMatch looks ahead for a node.
const LOOK_AHEAD = 5;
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
      why: "descriptions are known to stand for the document only outside an update of children",
      find: "    updateChildren(view, pos) {\n        let inline = this.node.inlineContent, off = pos;",
      replace: `    updateChildren(view, pos) {
        descsUpdating++;
        try {
            this.updateChildrenWhileUpdating(view, pos);
        }
        finally {
            descsUpdating--;
        }
    }
    updateChildrenWhileUpdating(view, pos) {
        let inline = this.node.inlineContent, off = pos;`,
    },
    {
      // The selection's description, the DOM at a position and the range a DOM change covers were
      // all found by summing the sizes of the blocks before them.
      why: "between updates, a long child list finds the child around a position from the node's content",
      find: "function innerViewDesc(desc, from, to, start = 0) {",
      replace: `function innerViewDesc(desc, from, to, start = 0) {
    let around = childAround(desc, from - start);
    if (around && to < start + around.start + around.desc.size)
        return innerViewDesc(around.desc, from, to, start + around.start + around.desc.border);`,
    },
    {
      why: "the DOM at a position inside a child of a long list",
      find: "        // First find the position in the child array\n        let i = 0, offset = 0;",
      replace: `        let around = childAround(this, pos);
        if (around)
            return around.desc.domFromPos(pos - around.start - around.desc.border, side);
        // First find the position in the child array
        let i = 0, offset = 0;`,
    },
    {
      why: "the range of a DOM change inside a child of a long list",
      find: "        let fromOffset = -1, toOffset = -1;\n        for (let offset = base, i = 0;; i++) {",
      replace: `        let around = childAround(this, from - base);
        if (around) {
            let child = around.desc, childBase = base + around.start + child.border;
            if (to <= base + around.start + child.size - child.border && child.contentDOM && this.contentDOM.contains(child.contentDOM))
                return child.parseRange(from, to, childBase);
        }
        let fromOffset = -1, toOffset = -1;
        for (let offset = base, i = 0;; i++) {`,
    },
    {
      // Updating a long child list went through the decoration bookkeeping and the match search
      // for each child, though nearly all of them are the same node with no decorations. Runs of
      // children between decorations are now taken as they stand, child by child, when the next
      // description shows that very node, undecorated and undamaged: what the search would find.
      why: "runs of undecorated children are matched without the decoration bookkeeping",
      find: "function iterDeco(parent, deco, onWidget, onNode) {\n    let locals = deco.locals(parent), offset = 0;\n    // Simple, cheap variant for when there are no local decorations\n    if (locals.length == 0) {",
      replace: `class UndecoratedStretches {
    static of(deco) {
        let sets = deco instanceof DecorationGroup ? deco.members : deco instanceof DecorationSet ? [deco] : null;
        return sets && new UndecoratedStretches(sets);
    }
    constructor(sets) {
        this.decos = [];
        this.childStarts = [];
        for (let set of sets) {
            for (let deco of set.local) this.decos.push(deco);
            for (let i = 0; i < set.children.length; i += 3) this.childStarts.push(set.children[i]);
        }
        this.decos.sort((a, b) => a.from - b.from);
        this.childStarts.sort((a, b) => a - b);
        this.nextDeco = 0;
        this.reach = -1;
        this.nextChild = 0;
    }
    // Where the stretch of content that no decoration touches, from offset on, ends: offset itself
    // when one covers it. Asked with offsets that never decrease.
    endFrom(offset) {
        while (this.nextDeco < this.decos.length && this.decos[this.nextDeco].from <= offset)
            this.reach = Math.max(this.reach, this.decos[this.nextDeco++].to);
        if (this.reach > offset) return offset;
        while (this.nextChild < this.childStarts.length && this.childStarts[this.nextChild] < offset) this.nextChild++;
        let end = this.nextDeco < this.decos.length ? this.decos[this.nextDeco].from : Infinity;
        return this.nextChild < this.childStarts.length ? Math.min(end, this.childStarts[this.nextChild]) : end;
    }
}
function iterDeco(parent, deco, onWidget, onNode, onUndecorated) {
    let locals = deco.locals(parent), offset = 0;
    let undecorated = onUndecorated && parent.childCount >= LONG_CHILD_LIST ? UndecoratedStretches.of(deco) : null;
    // Simple, cheap variant for when there are no local decorations
    if (locals.length == 0 && !undecorated) {`,
    },
    {
      why: "iterDeco hands runs of undecorated children over whole",
      find: "            else {\n                onWidget(widget, parentIndex, !!restNode);\n            }\n        }\n        let child, index;\n        if (restNode) {",
      replace: `            else {
                onWidget(widget, parentIndex, !!restNode);
            }
        }
        if (undecorated && !restNode && parentIndex < parent.childCount) {
            // The children that end by the stretch's end are handed over by index; the model
            // knows where each starts.
            let stretchEnd = undecorated.endFrom(offset), first = parentIndex;
            let last = stretchEnd >= parent.content.size ? parent.childCount : parent.content.findIndex(stretchEnd).index;
            if (last > first)
                parentIndex = onUndecorated(first, last);
            if (parentIndex > first) {
                offset = parent.content.childOffset(parentIndex);
                continue;
            }
        }
        let child, index;
        if (restNode) {`,
    },
    {
      why: "a block's children are taken as they stand when undecorated",
      find: "            off += child.nodeSize;\n            if (addBuffers)\n                atBufferPos = child.isAtom && !child.isText;\n        });",
      replace: `            off += child.nodeSize;
            if (addBuffers)
                atBufferPos = child.isAtom && !child.isText;
        }, addBuffers ? null : (first, last) => {
            let i = first;
            for (; i < last && updater.nextShowsUndecorated(this.node.child(i), i); i++)
                updater.index++;
            off = pos + this.node.content.childOffset(i);
            return i;
        });`,
    },
    {
      why: "whether the next description shows a node as it stands",
      find: "    findNodeMatch(node, outerDeco, innerDeco, index) {",
      replace: `    // Whether the next description shows this node, undamaged, with no decorations, where
    // findNodeMatch would take it: in place, with no marks to sync (a node with marks stands in
    // a mark's description, not here).
    nextShowsUndecorated(node, index) {
        let desc = this.top.children[this.index];
        if (this.stack.length || !desc || desc.node !== node || desc.damage ||
            desc.outerDeco.length || desc.innerDeco !== empty)
            return false;
        return index >= this.preMatch.index ? this.preMatch.matches[index - this.preMatch.index] === desc
            : !this.preMatch.matched.has(desc);
    }
    findNodeMatch(node, outerDeco, innerDeco, index) {`,
    },
    {
      // A set of decorations is made, or added to, by asking every child of the node whether a
      // decoration lies inside it, each time looking through all the decorations: for a window of
      // laid-out blocks moved in a long document, its spacers and pokes were tens of millions of
      // comparisons. A long child list now finds the few children that hold one by halves.
      why: "a set of decorations asks only the children of a long list that may hold one",
      find: "function buildTree(spans, node, offset, options) {\n    let children = [], hasNulls = false;\n    node.forEach((childNode, localStart) => {",
      replace: `// Calls f(child, offset) as node.forEach does, but, in a long child list, only for the children
// that may hold one of the spans strictly inside them (the others hold none for the caller to take).
function forEachChildWithSpans(node, spans, offset, f) {
    if (node.childCount < LONG_CHILD_LIST)
        return node.forEach(f);
    let indexes = [];
    for (let i = 0; i < spans.length; i++) {
        let span = spans[i], from = span ? span.from - offset : -1;
        if (from <= 0 || from >= node.content.size)
            continue;
        let found = node.content.findIndex(from);
        // a span starting at a child's start is inside neither that child nor the one before
        if (found.offset < from)
            indexes.push(found.index);
    }
    indexes.sort((a, b) => a - b);
    for (let i = 0; i < indexes.length; i++)
        if (i == 0 || indexes[i] != indexes[i - 1])
            f(node.child(indexes[i]), node.content.childOffset(indexes[i]), indexes[i]);
}
function buildTree(spans, node, offset, options) {
    let children = [], hasNulls = false;
    forEachChildWithSpans(node, spans, offset, (childNode, localStart) => {`,
    },
    {
      why: "decorations added to a set ask only the children of a long list that may hold one",
      find: "        let children, childIndex = 0;\n        doc.forEach((childNode, childOffset) => {",
      replace: "        let children, childIndex = 0;\n        forEachChildWithSpans(doc, decorations, offset, (childNode, childOffset) => {",
    },
    {
      why: "whether descriptions are being updated",
      find: "class ViewDesc {",
      replace: `const LONG_CHILD_LIST = 64;
// Above zero while the view updates descriptions' children, when they may not match the document.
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
// Between updates, in a long child list: the description of the node child that holds pos (from
// the start of the list's content) strictly inside it, and the child's start. Null when pos is at
// a child's edge, or for a short list, or when the child's node stands twice near it.
function childAround(desc, pos) {
    let node = desc.node, nodes = node ? node.childCount : 0, extra = desc.children.length - nodes;
    if (descsUpdating || nodes < LONG_CHILD_LIST || extra < 0 || extra > MAX_WIDGETS || pos <= 0 || pos >= node.content.size)
        return null;
    let { index, offset } = node.content.findIndex(pos);
    if (offset == pos)
        return null;
    let child = node.child(index), found = null;
    for (let i = index, last = Math.min(index + extra, desc.children.length - 1); i <= last; i++) {
        if (desc.children[i].node !== child)
            continue;
        if (found)
            return null;
        found = desc.children[i];
    }
    return found && { desc: found, start: offset };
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
        "            throw new RangeError(`Position ${pos} outside of fragment (${this})`);\n        if (this.content.length >= LONG_FRAGMENT) {\n            let ends = childEnds(this), index = firstEndAtOrAfter(ends, pos);\n            return endAt(ends, index) == pos ? retIndex(index + 1, pos) : retIndex(index, index ? endAt(ends, index - 1) : 0);\n        }\n        for (let i = 0, curPos = 0;; i++) {",
    },
    {
      why: "long fragments start a walk over a range at its first child",
      find: "    nodesBetween(from, to, f, nodeStart = 0, parent) {\n        for (let i = 0, pos = 0; pos < to; i++) {",
      replace:
        "    nodesBetween(from, to, f, nodeStart = 0, parent) {\n        let first = 0, start = 0;\n        if (from > 0 && this.content.length >= LONG_FRAGMENT) {\n            let ends = childEnds(this);\n            first = firstEndAtOrAfter(ends, from + 1);\n            if (first >= ends.length) return;\n            start = first ? endAt(ends, first - 1) : 0;\n        }\n        for (let i = first, pos = start; pos < to; i++) {",
    },
    {
      // A keystroke replaces one top-level block: the new document's end positions are the old
      // ones, shifted after that block, rather than counted again.
      why: "a fragment with one child replaced takes over the end positions it has",
      find: "        copy[index] = node;\n        return new Fragment(copy, size);",
      replace:
        "        copy[index] = node;\n        let replaced = new Fragment(copy, size), shifted = shiftedEnds(this, index, node.nodeSize - current.nodeSize);\n        if (shifted) fragmentChildEnds.set(replaced, shifted);\n        if (copy.length >= LONG_FRAGMENT) noteReplacedChild(this, replaced, index);\n        return replaced;",
    },
    {
      // Whether the document changed compares it with the one before, child by child; one made by
      // replacing children of the other differs at most in those.
      why: "long fragments made by replacing children compare only those",
      find: "    eq(other) {\n        if (this.content.length != other.content.length)\n            return false;\n        for (let i = 0;",
      replace: `    eq(other) {
        if (this.content.length != other.content.length)
            return false;
        let replaced = this.replacedChildrenSince(other);
        if (replaced)
            return replaced.every(i => this.content[i].eq(other.content[i]));
        for (let i = 0;`,
    },
    {
      why: "the children that may differ between two long fragments",
      find: "    findDiffStart(other, pos = 0) {",
      replace: `    // The indexes, in order, of the children that may differ from those of the other fragment
    // when one of the two was made from the other (or both from a third) by replacing children;
    // the others are the same objects in both. Null when that is not known.
    replacedChildrenSince(other) {
        if (this.content.length < LONG_FRAGMENT || this.content.length != other.content.length) return null;
        if (other === this) return [];
        let mine = fragmentOrigin.get(this), theirs = fragmentOrigin.get(other), replaced = null;
        if (mine && mine.base === other) replaced = mine.replaced;
        else if (theirs && theirs.base === this) replaced = theirs.replaced;
        else if (mine && theirs && mine.base === theirs.base) replaced = mine.replaced.concat(theirs.replaced);
        return replaced && [...new Set(replaced)].sort((a, b) => a - b);
    }
    findDiffStart(other, pos = 0) {`,
    },
    {
      why: "the start of a child, from the end positions of a long fragment's children",
      find: "    findDiffStart(other, pos = 0) {",
      replace: `    childOffset(index) {
        if (this.content.length >= LONG_FRAGMENT) return index ? endAt(childEnds(this), index - 1) : 0;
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
// By fragment: its children's end positions, or those of a fragment it was made from with the
// shifts since, added up when read: a keystroke's new document costs no pass over its children.
const fragmentChildEnds = new WeakMap();
class ShiftedEnds {
    constructor(base, shifts) {
        this.base = base;
        this.shifts = shifts;
    }
    get length() { return this.base.length; }
    at(index) {
        let end = this.base[index];
        for (let i = 0; i < this.shifts.length; i += 2) if (index >= this.shifts[i]) end += this.shifts[i + 1];
        return end;
    }
    carriedOut() {
        let ends = this.base.slice(), shifts = [];
        for (let i = 0; i < this.shifts.length; i += 2) shifts.push([this.shifts[i], this.shifts[i + 1]]);
        shifts.sort((a, b) => a[0] - b[0]);
        for (let i = 0, next = 0, delta = 0; i < ends.length; i++) {
            while (next < shifts.length && shifts[next][0] <= i) delta += shifts[next++][1];
            ends[i] += delta;
        }
        return ends;
    }
}
// Past this many shifts, they are added up into a fragment's own end positions (a pass over all
// of them). Typing goes on in one block: a shift of the same child as the last one joins it.
const MAX_SHIFTS = 32;
function shiftedEnds(fragment, index, delta) {
    let known = fragmentChildEnds.get(fragment);
    if (!known) return null;
    let last = known instanceof ShiftedEnds ? known.shifts.length - 2 : -1;
    if (last >= 0 && known.shifts[last] === index)
        return new ShiftedEnds(known.base, known.shifts.slice(0, last).concat(index, known.shifts[last + 1] + delta));
    if (known instanceof ShiftedEnds && known.shifts.length < 2 * MAX_SHIFTS)
        return new ShiftedEnds(known.base, known.shifts.concat(index, delta));
    if (known instanceof ShiftedEnds) {
        known = known.carriedOut();
        fragmentChildEnds.set(fragment, known);
    }
    return new ShiftedEnds(known, [index, delta]);
}
function endAt(ends, index) {
    return ends instanceof ShiftedEnds ? ends.at(index) : ends[index];
}
function childEnds(fragment) {
    let ends = fragmentChildEnds.get(fragment);
    if (!ends) {
        ends = new Int32Array(fragment.content.length);
        for (let i = 0, end = 0; i < ends.length; i++) ends[i] = end += fragment.content[i].nodeSize;
        fragmentChildEnds.set(fragment, ends);
    }
    return ends;
}
// By long fragment made by replacing children of another: the one it was made from and the indexes
// replaced since. Past a number of replaced children, a fragment starts over from its parent.
const fragmentOrigin = new WeakMap();
const MAX_REPLACED = 32;
function noteReplacedChild(from, made, index) {
    let origin = fragmentOrigin.get(from);
    if (origin && origin.replaced.includes(index)) fragmentOrigin.set(made, origin);
    else fragmentOrigin.set(made, origin && origin.replaced.length < MAX_REPLACED
        ? { base: origin.base, replaced: origin.replaced.concat(index) }
        : { base: from, replaced: [index] });
}
function firstEndAtOrAfter(ends, pos) {
    let low = 0, high = ends.length;
    while (low < high) {
        let middle = (low + high) >> 1;
        if (endAt(ends, middle) >= pos) high = middle;
        else low = middle + 1;
    }
    return low;
}
class Fragment {`,
    },
  ],
  "prosemirror-tables": [
    {
      // After each change, tables in changed parts of the document are checked, which compared the
      // top-level blocks one by one. Where the new document was made by replacing some of them,
      // the ones between stand as they were and are passed over together.
      why: "changed descendants pass over the children that were not replaced",
      find: "\tconst oldSize = old.childCount, curSize = cur.childCount;\n\touter: for (let i = 0, j = 0; i < curSize; i++) {\n",
      replace: `\tconst oldSize = old.childCount, curSize = cur.childCount;
\tconst replaced = oldSize == curSize && cur.content.replacedChildrenSince ? cur.content.replacedChildrenSince(old.content) : null;
\tlet nextReplaced = 0;
\touter: for (let i = 0, j = 0; i < curSize; i++) {
\t\tif (replaced && j == i) {
\t\t\twhile (nextReplaced < replaced.length && replaced[nextReplaced] < i) nextReplaced++;
\t\t\tconst to = nextReplaced < replaced.length ? replaced[nextReplaced] : curSize;
\t\t\toffset += cur.content.childOffset(to) - cur.content.childOffset(i);
\t\t\ti = j = to;
\t\t\tif (i == curSize) break;
\t\t}
`,
    },
    {
      // The search for a child among the old ones starts after the last one found: when none is
      // found, as after the whole document was read again, every child searched all those
      // before it. It now looks only a few children around its own place.
      why: "a changed child is looked for near its own place only",
      find: "\t\tfor (let scan = j, e = Math.min(oldSize, i + 3); scan < e; scan++) if (old.child(scan) == child) {",
      replace: "\t\tfor (let scan = Math.max(j, i - 3), e = Math.min(oldSize, i + 3); scan < e; scan++) if (old.child(scan) == child) {",
    },
  ],
  "@tiptap/core": [
    {
      // The link extension looks at each change through a transform of all its transactions'
      // steps, made by applying them again to the old document: a second copy of a long
      // document's block list per keystroke. One transaction from that document is its own.
      why: "one transaction is its own combination of steps",
      find: "function combineTransactionSteps(oldDoc, transactions) {\n\tconst transform = new Transform(oldDoc);",
      replace: "function combineTransactionSteps(oldDoc, transactions) {\n\tif (transactions.length == 1 && transactions[0].before === oldDoc) return transactions[0];\n\tconst transform = new Transform(oldDoc);",
    },
    {
      // Every node drawn or written as HTML looked through all the extensions' attributes for
      // those of its type, twice, and merged each one found into a copy of the ones before:
      // 1.7 s of reading a 5 MB table. The attributes of a type are now found once, and one
      // that sets only names not set yet is put in place (which is what the merge does with it).
      why: "the rendered attributes of a type are found once",
      find: "function getRenderedAttributes(nodeOrMark, extensionAttributes) {\n\treturn extensionAttributes.filter((attribute) => attribute.type === nodeOrMark.type.name).filter((item) => item.attribute.rendered).map((item) => {\n\t\tif (!item.attribute.renderHTML) return { [item.name]: nodeOrMark.attrs[item.name] };\n\t\treturn item.attribute.renderHTML(nodeOrMark.attrs) || {};\n\t}).reduce((attributes, attribute) => mergeAttributes(attributes, attribute), {});\n}",
      replace: `const renderedAttributesOfTypes = new WeakMap();
function getRenderedAttributes(nodeOrMark, extensionAttributes) {
\tlet ofTypes = renderedAttributesOfTypes.get(extensionAttributes);
\tif (!ofTypes) renderedAttributesOfTypes.set(extensionAttributes, ofTypes = new Map());
\tconst typeName = nodeOrMark.type.name;
\tlet rendered = ofTypes.get(typeName);
\tif (!rendered) ofTypes.set(typeName, rendered = extensionAttributes.filter((attribute) => attribute.type === typeName).filter((item) => item.attribute.rendered));
\tlet attributes = {};
\tfor (const item of rendered) {
\t\tconst attribute = item.attribute.renderHTML ? item.attribute.renderHTML(nodeOrMark.attrs) || {} : { [item.name]: nodeOrMark.attrs[item.name] };
\t\tlet overlaps = false;
\t\tfor (const key in attribute) if (key === "__proto__" || attributes[key]) { overlaps = true; break; }
\t\tif (overlaps) attributes = mergeAttributes(attributes, attribute);
\t\telse Object.assign(attributes, attribute);
\t}
\treturn attributes;
}`,
    },
  ],
};

const MODULE_FILE = /[\\/](prosemirror-view|prosemirror-model|prosemirror-tables|@tiptap[\\/]core)[\\/]dist[\\/]index\.js$/;

export function applyProsemirrorPatches(module: PatchedModule, code: string): string {
  for (const patch of patches[module]) code = replaceOnce(code, patch.find, patch.replace, `${module} has changed: cannot apply "${patch.why}"`);
  return code;
}

export function prosemirrorPatches(): Plugin {
  return modulePatchPlugin("prosemirror-patches", MODULE_FILE, (code, match) => applyProsemirrorPatches(match[1].replace("\\", "/") as PatchedModule, code));
}
