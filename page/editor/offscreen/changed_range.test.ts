import { getSchema } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { EditorState } from "@tiptap/pm/state";
import { expect, test } from "vitest";
import { changedRange } from "./changed_range";

const schema = getSchema([StarterKit]);
const paragraph = (text: string) => schema.node("paragraph", null, text ? [schema.text(text)] : []);
const doc = schema.node("doc", null, [paragraph("first"), paragraph(""), paragraph("fourth block"), paragraph("last")]);
const state = EditorState.create({ schema, doc });
const start = (index: number) => doc.resolve(0).posAtIndex(index);

test("the changed stretch covers every step's change, in the new document", () => {
  const tr = state.tr.insertText("a", start(3) + 2).insertText("bb", start(0) + 2);
  const [from, to] = changedRange(tr)!;
  expect(from).toBe(start(0) + 2);
  expect(to).toBe(start(3) + 2 + 2 + 1);
  expect(changedRange(state.tr)).toBeNull();
});
