// The block source reveal: the label of the caret's heading or code block and, on a press, its
// source in an editable box (see ../block_source/).
import { Extension } from "@tiptap/core";
import "../block_source/block_source.css";
import { blockSourcePlugin } from "../block_source/reveal_plugin";
import { toggleInView } from "../block_source/toggle";

export { toggleBlockSource, resetBlockSource } from "../block_source/toggle";
export { textblockRangeAt } from "../block_source/textblock_range";
export { blockSourceText, blockKindLabel } from "../block_source/block_forms";
export { parseBlockSource } from "../block_source/parse_block_source";

export const BlockSource = Extension.create({
  name: "blockSource",
  addProseMirrorPlugins: () => [blockSourcePlugin((view, pos) => void toggleInView(view, pos))],
});
