import { Schema } from "@tiptap/pm/model";
import { expect, test } from "vitest";
import { BlockHeights } from "./block_heights";

const schema = new Schema({ nodes: { doc: { content: "paragraph+" }, paragraph: { content: "text*" }, text: {} } });
const paragraph = (text: string) => schema.nodes.paragraph.create(null, text ? schema.text(text) : null);
const doc = schema.node("doc", null, Array.from({ length: 400 }, (_, i) => paragraph("word ".repeat(i % 37))));

/** The height of blocks `first` to `end` block by block, each with a gap. */
const summed = (heights: BlockHeights, blocks: typeof doc, first: number, end: number) => {
  let height = 0;
  for (let index = first; index < end; index++) height += heights.of(blocks.child(index)) + heights.gap;
  return height;
};

test("runs of blocks are as tall as their blocks one by one, as heights are measured, the gap and the width change, and the document is edited", () => {
  const heights = new BlockHeights();
  heights.setWidth(700);
  const runs: [number, number][] = [[0, 400], [0, 0], [17, 18], [120, 333], [399, 400]];
  const expectRuns = (blocks: typeof doc) => {
    for (const [first, end] of runs) expect(heights.runHeight(blocks, first, end)).toBeCloseTo(summed(heights, blocks, first, end), 6);
  };
  expectRuns(doc);
  heights.record(doc.child(150), 333);
  heights.record(doc.child(17), 5);
  expectRuns(doc);
  heights.measuredGap(80, 8);
  expectRuns(doc);
  heights.gap = 3; // set from outside too
  expectRuns(doc);
  const edited = doc.replace(doc.child(0).nodeSize, doc.child(0).nodeSize + doc.child(1).nodeSize, doc.slice(0, 0));
  expectRuns(edited.copy(edited.content.append(schema.node("doc", null, [paragraph("added")]).content)));
  heights.setWidth(300);
  expectRuns(doc);
});
