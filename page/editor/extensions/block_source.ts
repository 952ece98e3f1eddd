import { Extension } from "@tiptap/core";

/** The block source reveal plugin joins here. */
export const BlockSource = Extension.create({ name: "blockSource" });
