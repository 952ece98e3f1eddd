import { Extension } from "@tiptap/core";

/** Focus mode's decoration plugin joins here. */
export const FocusMode = Extension.create({ name: "focusMode" });
