import { CodeBlock } from "@tiptap/extension-code-block";
import { highlightPlugin } from "./highlight_plugin";

/** Code blocks with syntax highlighting that stays cheap in big documents. */
export const HighlightedCodeBlock = CodeBlock.extend({
  addProseMirrorPlugins() {
    return [...(this.parent?.() ?? []), highlightPlugin(this.name)];
  },
});
