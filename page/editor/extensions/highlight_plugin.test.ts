import { getSchema } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { EditorState, type Transaction } from "@tiptap/pm/state";
import { expect, test } from "vitest";
import { mapPending } from "./highlight_plugin";

const schema = getSchema([StarterKit]);
const code = (text: string) => schema.node("codeBlock", null, [schema.text(text)]);
const paragraph = (text: string) => schema.node("paragraph", null, [schema.text(text)]);
const doc = schema.node("doc", null, [paragraph("one"), code("a = 1"), paragraph("two"), code("b = 2"), paragraph("three"), code("c")]);
const state = EditorState.create({ schema, doc });
const starts: number[] = [];
doc.forEach((block, offset) => block.type.name === "codeBlock" && starts.push(offset));
const at = (index: number) => doc.resolve(0).posAtIndex(index);

test.each<[string, (tr: Transaction) => Transaction]>([
  ["typing before every code block", (tr) => tr.insertText("x", 2)],
  ["typing between code blocks", (tr) => tr.insertText("xyz", at(2) + 1)],
  ["typing after every code block", (tr) => tr.insertText("x", doc.content.size - 2)],
  ["typing inside a code block", (tr) => tr.insertText("x", at(3) + 2)],
  ["deleting inside a paragraph", (tr) => tr.delete(at(2) + 1, at(2) + 3)],
  ["deleting a code block whole", (tr) => tr.delete(at(3), at(4))],
  ["deleting across a code block's start", (tr) => tr.delete(at(2) + 2, at(3) + 2)],
  ["inserting a block where a code block starts", (tr) => tr.insert(at(3), paragraph("new"))],
  ["two changes (mapped one by one)", (tr) => tr.insertText("x", 2).delete(at(3) + 1, at(3) + 3)],
])("the waiting code blocks are carried over %s", (_name, change) => {
  const tr = change(state.tr);
  const expected = starts.map((pos) => tr.mapping.mapResult(pos, 1)).filter((result) => !result.deleted).map((result) => result.pos);
  expect(mapPending(starts, tr)).toEqual(expected);
});
