import viewSource from "/node_modules/prosemirror-view/dist/index.js?raw";
import modelSource from "/node_modules/prosemirror-model/dist/index.js?raw";
import tablesSource from "/node_modules/prosemirror-tables/dist/index.js?raw";
import tiptapCoreSource from "/node_modules/@tiptap/core/dist/index.js?raw";
// @vitest-environment jsdom
import { type Fragment, Schema, type Node as ProseMirrorNode } from "@tiptap/pm/model";
import { EditorState, Plugin, TextSelection } from "@tiptap/pm/state";
import { fixTables, tableNodes } from "@tiptap/pm/tables";
import { Decoration, DecorationSet, EditorView } from "@tiptap/pm/view";
import { describe, expect, test } from "vitest";
import { applyProsemirrorPatches } from "./prosemirror_patches";

describe("changes to ProseMirror", () => {
  test("apply to the installed versions", () => {
    const view = applyProsemirrorPatches("prosemirror-view", viewSource);
    expect(view).toContain("new MatchedFromEnd");
    expect(view).not.toContain("matched = new Map");
    expect(view).toContain("descsUpdating++");
    expect(applyProsemirrorPatches("prosemirror-model", modelSource)).toContain("firstEndAtOrAfter(ends, pos)");
    expect(applyProsemirrorPatches("prosemirror-tables", tablesSource)).toContain("replacedChildrenSince(old.content)");
    expect(applyProsemirrorPatches("prosemirror-tables", tablesSource)).toContain("scan = Math.max(j, i - 3)");
    expect(applyProsemirrorPatches("@tiptap/core", tiptapCoreSource)).toContain("return transactions[0];");
    expect(applyProsemirrorPatches("@tiptap/core", tiptapCoreSource)).toContain("renderedAttributesOfTypes.get(extensionAttributes)");
  });

  test("refuse a version whose code differs", () => {
    expect(() => applyProsemirrorPatches("prosemirror-view", "export {}")).toThrow(/prosemirror-view has changed/);
    expect(() => applyProsemirrorPatches("prosemirror-model", "export {}")).toThrow(/prosemirror-model has changed/);
    expect(() => applyProsemirrorPatches("prosemirror-tables", "export {}")).toThrow(/prosemirror-tables has changed/);
    expect(() => applyProsemirrorPatches("@tiptap/core", "export {}")).toThrow(/@tiptap\/core has changed/);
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

  test("after a long run of replacements, finds the child at every position as a walk from the first does", () => {
    doc.childAfter(1);
    let children = blocks, content = fragment;
    for (let step = 0; step < 115; step++) {
      // typing in one block for a while, then edits all over
      const at = step < 40 ? 77 : (step * 37) % children.length;
      const replacement = schema.nodes.paragraph.create(null, step % 3 ? schema.text("z".repeat(step % 11 || 1)) : null);
      children = children.map((block, i) => (i === at ? replacement : block));
      content = content.replaceChild(at, replacement);
      if (step % 10 !== 9) continue; // searched now and then, as typing does
      const replaced = schema.node("doc", null, content);
      for (let pos = 1; pos < replaced.content.size; pos++) {
        const { index, offset } = replaced.childAfter(pos);
        expect({ step, pos, index, offset }).toEqual({ step, pos, ...walkedIndex(pos, children) });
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

describe("a view of a long document", () => {
  interface Desc {
    node: ProseMirrorNode;
    dom: Node;
    size: number;
    posBefore: number;
    children: Desc[];
  }
  const schema = new Schema({ nodes: { doc: { content: "block+" }, block: { content: "text*", toDOM: () => ["p", 0] }, text: {} } });
  const made = Array.from({ length: 150 }, (_, i) => schema.nodes.block.create(null, i % 6 === 2 ? null : schema.text("y".repeat(1 + (i % 4)))));
  // One node object stands twice, side by side, as a document may hold it.
  const blocks = made.map((block, i) => (i === 81 ? made[80] : block));
  const descsOf = (view: EditorView) => (view as unknown as { docView: Desc }).docView.children;
  /** Each block's position as the sum of the sizes of the descriptions before it. */
  const walkedPositions = (view: EditorView) => {
    let pos = 0;
    return descsOf(view).map((desc) => (pos += desc.size) - desc.size);
  };

  /** Widgets between the blocks: none, one after the last (as the editor has), or one amid them too. */
  const widgetsAt = (where: "none" | "end" | "amid") =>
    new Plugin({
      props: {
        decorations: (state) => {
          const at = where === "none" ? [] : where === "end" ? [state.doc.content.size] : [state.doc.content.size, state.doc.resolve(0).posAtIndex(60)];
          return DecorationSet.create(state.doc, at.map((pos) => Decoration.widget(pos, () => document.createElement("div"))));
        },
      },
    });

  test.each(["none", "end", "amid"] as const)("gives every block the position a walk over the blocks before it gives, after edits too (widgets: %s)", (widgets) => {
    const state = EditorState.create({ doc: schema.node("doc", null, blocks), plugins: [widgetsAt(widgets)] });
    const view = new EditorView(document.createElement("div"), { state });
    const check = () => {
      expect(descsOf(view).map((desc) => desc.posBefore)).toEqual(walkedPositions(view));
      const nodeDescs = descsOf(view).filter((desc) => desc.node);
      view.state.doc.forEach((_block, offset, index) => expect({ index, at: nodeDescs[index].posBefore }).toEqual({ index, at: offset }));
    };
    check();
    /** The position just inside block `index`. */
    const inside = (state: EditorState, index: number) => state.doc.resolve(0).posAtIndex(index) + 1;
    const edits = [
      (state: EditorState) => state.tr.insertText("typed", inside(state, 70)),
      (state: EditorState) => state.tr.delete(inside(state, 40) - 1, inside(state, 41) - 1),
      (state: EditorState) => state.tr.split(inside(state, 100)),
      (state: EditorState) => state.tr.insert(0, schema.nodes.block.create(null, schema.text("first"))),
      (state: EditorState) => state.tr.setSelection(TextSelection.create(state.doc, inside(state, 120))),
    ];
    for (const edit of edits) {
      view.dispatch(edit(view.state));
      check();
    }
    view.destroy();
  });

  test.each(["none", "amid"] as const)("finds the DOM inside every block, and reads a change made there (widgets: %s)", (widgets) => {
    const state = EditorState.create({ doc: schema.node("doc", null, made), plugins: [widgetsAt(widgets)] });
    const place = document.createElement("div");
    document.body.append(place);
    const view = new EditorView(place, { state });
    view.state.doc.forEach((block, start, index) => {
      const blockDOM = view.nodeDOM(start)!;
      // from the block's edge before it to its last position inside
      for (let pos = start; pos < start + block.nodeSize - 1 || pos === start + 1; pos++) {
        for (const side of [-1, 1]) {
          const { node, offset } = view.domAtPos(pos, side);
          if (pos > start) expect({ index, pos, side, inside: blockDOM.contains(node) }).toEqual({ index, pos, side, inside: true });
          expect({ index, pos, side, at: view.posAtDOM(node, offset, side) }).toEqual({ index, pos, side, at: pos });
        }
      }
    });
    // text typed into a block's DOM is read back into that block only
    const target = view.state.doc.resolve(0).posAtIndex(90);
    const text = view.domAtPos(target + 2).node as Text;
    text.data = `${text.data}typed`;
    (view as unknown as { domObserver: { flush(): void } }).domObserver.flush();
    expect(view.state.doc.child(90).textContent).toBe(`${made[90].textContent}typed`);
    expect(view.state.doc.content.content.filter((block, i) => block !== made[i]).length).toBe(1);
    view.destroy();
    place.remove();
  });

  test("typing and deleting in a block keeps every block's element, also when the block comes to look like the next", () => {
    // block 90 holds "y"; an empty block follows it
    const blocks = made.map((block, i) => (i === 90 ? schema.nodes.block.create(null, schema.text("y")) : i === 91 ? schema.nodes.block.create() : block));
    const view = new EditorView(document.createElement("div"), { state: EditorState.create({ doc: schema.node("doc", null, blocks), plugins: [widgetsAt("amid")] }) });
    // the blocks' elements (the widgets are drawn anew with each state)
    const elements = () => [...view.dom.children].filter((element) => element.nodeName === "P");
    const inside = (index: number) => view.state.doc.resolve(0).posAtIndex(index) + 1;
    for (const edit of [
      (state: EditorState) => state.tr.insertText("typed", inside(30)),
      (state: EditorState) => state.tr.delete(inside(90), inside(90) + 1), // now empty, like block 91
      (state: EditorState) => state.tr.insertText("z", inside(90)),
    ]) {
      const before = elements();
      view.dispatch(edit(view.state));
      expect(elements()).toEqual(before);
      expect(elements().flatMap((element, i) => (element === before[i] ? [] : [i]))).toEqual([]);
    }
    view.destroy();
  });

  test("during an update, positions come from the walk over the descriptions, as before", () => {
    // The update of an edited block asks for the position of a later one, whose description the
    // update has not reached: the walk counts the edited block at its old size.
    const seen: [number | undefined, number][] = [];
    const getPosOf = new Map<Node, () => number | undefined>();
    const view = new EditorView(document.createElement("div"), {
      state: EditorState.create({ doc: schema.node("doc", null, blocks) }),
      nodeViews: {
        block: (_node, _view, getPos) => {
          const dom = document.createElement("p");
          getPosOf.set(dom, getPos);
          return {
            dom,
            update() {
              const later = descsOf(view)[120];
              seen.push([getPosOf.get(later.dom)!(), walkedPositions(view)[120]]);
              return false;
            },
          };
        },
      },
    });
    view.dispatch(view.state.tr.insertText("zz", view.state.doc.resolve(0).posAtIndex(75) + 1));
    expect(seen.length).toBeGreaterThan(0);
    for (const [given, walked] of seen) expect(given).toBe(walked);
    view.destroy();
  });
});

describe("a long document's view under changing decorations", () => {
  const schema = new Schema({
    nodes: { doc: { content: "block+" }, block: { content: "text*", toDOM: () => ["p", 0] }, text: {} },
  });
  // A small deterministic generator, so that a failure can be replayed.
  const random = (seed: number) => () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

  interface Decorated {
    nodes: number[]; // block indexes with a node decoration
    widgets: number[]; // block indexes with a widget before them
    spans: [number, number][]; // inline decorations over a run of blocks
    inside: number[]; // block indexes with an inline decoration inside them
  }
  const none: Decorated = { nodes: [], widgets: [], spans: [], inside: [] };
  const decorations = new Plugin<Decorated>({
    state: { init: () => none, apply: (tr, value) => tr.getMeta("decorated") ?? value },
    props: {
      decorations(state) {
        const { nodes, widgets, spans, inside } = this.getState(state)!;
        const count = state.doc.childCount;
        const at = (index: number) => state.doc.resolve(0).posAtIndex(Math.min(index, count - 1));
        const end = (index: number) => at(index) + state.doc.child(Math.min(index, count - 1)).nodeSize;
        const mark = (name: string) => {
          const span = document.createElement("span");
          span.textContent = name;
          return span;
        };
        const found = [
          ...nodes.map((i) => Decoration.node(at(i), end(i), { class: `n${i}` })),
          ...widgets.map((i) => Decoration.widget(at(i), () => mark(`w${i}`), { key: `w${i}` })),
          ...spans.map(([from, to]) => Decoration.inline(at(from) + 1, end(to) - 1, { class: `s${from}-${to}` })),
          ...inside
            .filter((i) => state.doc.child(Math.min(i, count - 1)).content.size > 1)
            .map((i) => Decoration.inline(at(i) + 1, at(i) + 2, { class: `i${i}` })),
        ];
        return DecorationSet.create(state.doc, found);
      },
    },
  });

  test("draws the same as a view made afresh, after every edit and change of decorations", { timeout: 60_000 }, () => {
    const next = random(7);
    const pick = (count: number, most: number) => Array.from({ length: Math.floor(next() * most) }, () => Math.floor(next() * count));
    const blocks = Array.from({ length: 200 }, (_, i) => schema.nodes.block.create(null, i % 9 === 4 ? null : schema.text(`b${i}`)));
    const view = new EditorView(document.createElement("div"), {
      state: EditorState.create({ doc: schema.node("doc", null, blocks), plugins: [decorations] }),
    });
    for (let step = 0; step < 80; step++) {
      const { state } = view;
      const count = state.doc.childCount;
      const block = Math.floor(next() * count);
      const start = state.doc.resolve(0).posAtIndex(block);
      const tr = state.tr;
      const edit = Math.floor(next() * 4);
      if (edit === 0) tr.insertText("t", start + 1);
      else if (edit === 1 && count > 2) tr.delete(start, start + state.doc.child(block).nodeSize);
      else if (edit === 2) tr.insert(start, schema.nodes.block.create(null, schema.text("new")));
      // the decorations change at some steps only, so that unchanged ones are mapped
      if (next() < 0.6) {
        const spanFrom = Math.floor(next() * count);
        tr.setMeta("decorated", {
          nodes: pick(count, 4),
          widgets: pick(count, 3),
          spans: next() < 0.5 ? [[spanFrom, Math.min(count - 1, spanFrom + 1 + Math.floor(next() * 5))]] : [],
          inside: pick(count, 4),
        } satisfies Decorated);
      }
      view.dispatch(tr);
      const fresh = new EditorView(document.createElement("div"), { state: view.state });
      expect({ step, html: view.dom.innerHTML }).toEqual({ step, html: fresh.dom.innerHTML });
      fresh.destroy();
    }
    view.destroy();
  });
});

describe("decoration sets over long child lists", () => {
  const schema = new Schema({
    nodes: {
      doc: { content: "block+" },
      paragraph: { group: "block", content: "text*" },
      list: { group: "block", content: "item+" },
      item: { content: "paragraph" },
      text: {},
    },
  });
  const text = (value: string) => schema.nodes.paragraph.create(null, value ? schema.text(value) : null);
  const list = (count: number) => schema.nodes.list.create(null, Array.from({ length: count }, (_, i) => schema.nodes.item.create(null, text(`item ${i}`))));
  // long lists at the top and inside, short ones and empty paragraphs between
  const doc = schema.node("doc", null, Array.from({ length: 150 }, (_, i) => (i % 25 === 7 ? list(i % 2 ? 90 : 5) : text(i % 11 === 3 ? "" : `block ${i}`))));
  const random = (seed: number) => () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

  /** Decorations of every kind at random places: on and between blocks and items, inside text. */
  function someDecorations(next: () => number): Decoration[] {
    const found: Decoration[] = [];
    doc.descendants((node, pos) => {
      const roll = next();
      if (node.type.name === "text") {
        if (roll < 0.3 && node.nodeSize > 1) found.push(Decoration.inline(pos, pos + 1, { class: "i" }));
      } else if (roll < 0.15) found.push(Decoration.node(pos, pos + node.nodeSize, { class: "n" }));
      else if (roll < 0.3) found.push(Decoration.widget(pos, () => document.createElement("span")));
      return true;
    });
    return found;
  }
  const named = (decorations: Decoration[], shift = 0) => decorations.map((d) => `${d.from - shift}-${d.to - shift}:${(d as unknown as { type: object }).type.constructor.name}`).sort();

  /** Every decoration strictly inside a child is in that child's set, at every depth, and none is lost. */
  function expectPlaced(set: DecorationSet, node: ProseMirrorNode, decorations: Decoration[], start: number): void {
    expect(named(set.find())).toEqual(named(decorations, start));
    node.forEach((child, offset) => {
      const from = start + offset;
      const inside = decorations.filter((d) => d.from > from && d.to < from + child.nodeSize);
      const childSet = set.forChild(offset, child);
      if (childSet instanceof DecorationSet) expectPlaced(childSet, child, inside, from + 1);
      else expect(inside).toEqual([]);
    });
  }

  test("made at once or added in parts, put every decoration in the child that holds it", () => {
    const next = random(11);
    for (let round = 0; round < 5; round++) {
      const decorations = someDecorations(next);
      // (making a set takes the decorations out of the array it is given)
      expectPlaced(DecorationSet.create(doc, [...decorations]), doc, decorations, 0);
      const half = Math.floor(decorations.length / 2);
      const parts = DecorationSet.create(doc, decorations.slice(0, half)).add(doc, decorations.slice(half, half + 7)).add(doc, decorations.slice(half + 7));
      expectPlaced(parts, doc, decorations, 0);
    }
  });
});

describe("long fragments made by replacing children", () => {
  test("differ from themselves in no child, also after a keystroke made them", () => {
    const schema = new Schema({ nodes: { doc: { content: "block+" }, block: { content: "text*" }, text: {} } });
    const doc = schema.node("doc", null, Array.from({ length: 2000 }, (_, i) => schema.nodes.block.create(null, schema.text(`b${i}`))));
    const typed = EditorState.create({ doc }).tr.insertText("typed", doc.resolve(0).posAtIndex(1000) + 1).doc;
    // (a decoration-only update of the view asks this of the document it already shows)
    const replacedSince = (fragment: Fragment, other: Fragment) => (fragment as unknown as { replacedChildrenSince(other: Fragment): number[] | null }).replacedChildrenSince(other);
    expect(replacedSince(typed.content, doc.content)).toEqual([1000]);
    expect(replacedSince(typed.content, typed.content)).toEqual([]);
  });

  const schema = new Schema({ nodes: { doc: { content: "paragraph+" }, paragraph: { content: "text*" }, text: {} } });
  const paragraph = (text: string) => schema.nodes.paragraph.create(null, text ? schema.text(text) : null);
  const base = schema.node("doc", null, Array.from({ length: 120 }, (_, i) => paragraph(`p${i}`))).content;
  /** Compared child by child, as an unchanged ProseMirror does. */
  const plainEq = (a: Fragment, b: Fragment) => a.childCount === b.childCount && a.content.every((child, i) => child.eq(b.child(i)));

  test("compare as equal exactly when every child is", () => {
    const edits: [number, string][] = [[5, "changed"], [5, "p5"], [5, "again"], [5, "p5"], [60, "p60"], [119, "last"], [0, ""]];
    // chains of edits from the same fragment, past the number of replacements kept, and apart
    const made = [base];
    for (let round = 0; round < 10; round++) {
      for (const [index, text] of edits) made.push(made[made.length - 1].replaceChild(index, paragraph(text)));
    }
    const apart = base.replaceChild(7, paragraph("p7"));
    for (const a of [...made, apart]) {
      for (const b of [...made, apart]) expect(a.eq(b)).toBe(plainEq(a, b));
    }
    expect(made[1].eq(base)).toBe(false);
    expect(made[2].eq(base)).toBe(true); // changed, then changed back to equal text
  });
});

describe("table checks after a change in a long document", () => {
  const schema = new Schema({
    nodes: {
      doc: { content: "block+" },
      paragraph: { group: "block", content: "text*", toDOM: () => ["p", 0] },
      text: {},
      ...tableNodes({ tableGroup: "block", cellContent: "paragraph+", cellAttributes: {} }),
    },
  });
  const { paragraph, table, table_row: row, table_cell: cell } = schema.nodes;
  const text = (value: string) => paragraph.create(null, schema.text(value));
  const tableOf = (...widths: number[]) => table.create(null, widths.map((width) => row.create(null, Array.from({ length: width }, () => cell.create(null, text("c"))))));
  const blocks = Array.from({ length: 150 }, (_, i) => (i % 30 === 10 ? tableOf(2, 2) : text(`block ${i}`)));

  test("find a table broken by a change wherever it stands, as a check of the whole document does", () => {
    let state = EditorState.create({ doc: schema.node("doc", null, blocks) });
    expect(fixTables(state)).toBeUndefined();
    const at = (index: number) => state.doc.resolve(0).posAtIndex(index);
    const changes = [
      () => state.tr.insertText("typed", at(20) + 1),
      () => state.tr.replaceWith(at(40), at(41), tableOf(3, 1)), // a table in a block's place, broken
      () => state.tr.replaceWith(at(100), at(100) + state.doc.child(100).nodeSize, tableOf(1, 2)),
      () => state.tr.insertText("more", at(149) + 1),
      () => {
        // a cell taken out of the first row of the table at 70: the table is broken from inside
        const firstCell = at(70) + 2;
        return state.tr.delete(firstCell, firstCell + state.doc.nodeAt(firstCell)!.nodeSize);
      },
      () => state.tr.insertText("x", at(0) + 1).insertText("y", at(130) + 1), // two blocks at once
      () => {
        // many blocks taken out before the rest, as many new ones put at the end
        const added = Array.from({ length: 24 }, (_, i) => text(`added ${i}`));
        return state.tr.delete(at(1), at(25)).insert(state.doc.content.size - (at(25) - at(1)), added);
      },
      () => {
        // every block read again as new nodes, one table among them broken
        const copies: ProseMirrorNode[] = [];
        state.doc.forEach((block, _, index) => copies.push(index === 60 ? tableOf(2, 3) : schema.nodeFromJSON(block.toJSON())));
        return state.tr.replaceWith(0, state.doc.content.size, copies);
      },
    ];
    for (let round = 0; round < 8; round++) {
      for (const change of changes) {
        const before = state;
        state = state.apply(change());
        const fix = fixTables(state, before);
        expect(fix?.doc.toJSON()).toEqual(fixTables(state)?.doc.toJSON());
        if (fix) state = state.apply(fix);
      }
    }
  });
});
