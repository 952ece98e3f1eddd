import { getSchema } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { EditorState, TextSelection, type Transaction } from "@tiptap/pm/state";
import { describe, expect, test } from "vitest";
import { changedRange, nextStarts, startsOf } from "./block_starts";

const schema = getSchema([StarterKit]);
const paragraph = (text: string) => schema.node("paragraph", null, text ? [schema.text(text)] : []);
const doc = schema.node("doc", null, [
  paragraph("first"),
  schema.node("bulletList", null, [schema.node("listItem", null, [paragraph("item")])]),
  paragraph(""),
  paragraph("fourth block"),
  paragraph("last"),
]);
const state = EditorState.create({ schema, doc });
const start = (index: number) => startsOf(doc)[index];

const changes: [string, (tr: Transaction) => Transaction][] = [
  ["typing inside a block", (tr) => tr.insertText("abc", start(3) + 3)],
  ["typing in a nested block", (tr) => tr.insertText("x", start(1) + 4)],
  ["deleting inside a block", (tr) => tr.delete(start(3) + 1, start(3) + 6)],
  ["typing into an empty block", (tr) => tr.insertText("now", start(2) + 1)],
  ["typing in two blocks in one step each", (tr) => tr.insertText("a", start(4) + 2).insertText("b", start(0) + 2)],
  ["splitting a block", (tr) => tr.split(start(3) + 4)],
  ["splitting a block and joining two others", (tr) => tr.split(start(3) + 4).join(start(4) + 2)],
  ["lifting an item out of its list", (tr) => tr.lift(tr.doc.resolve(start(1) + 3).blockRange()!, 0)],
  ["joining two blocks", (tr) => tr.join(start(4))],
  ["deleting across blocks", (tr) => tr.delete(start(0) + 2, start(3) + 2)],
  ["inserting a block between blocks", (tr) => tr.insert(start(2), paragraph("new"))],
  ["replacing the whole document", (tr) => tr.replaceWith(0, doc.content.size, paragraph("only"))],
  ["changing only the selection", (tr) => tr.setSelection(TextSelection.create(tr.doc, start(4) + 1))],
];

describe("block starts carried over a transaction", () => {
  test.each(changes)("%s", (_name, change) => {
    const tr = change(state.tr);
    expect(nextStarts(tr, startsOf(doc))).toEqual(startsOf(tr.doc));
  });

  test("the changed stretch covers every step's change, in the new document", () => {
    const tr = state.tr.insertText("a", start(4) + 2).insertText("bb", start(0) + 2);
    const [from, to] = changedRange(tr)!;
    expect(from).toBe(start(0) + 2);
    expect(to).toBe(start(4) + 2 + 2 + 1);
    expect(changedRange(state.tr)).toBeNull();
  });
});
