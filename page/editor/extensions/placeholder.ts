import { Extension } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";

export const PLACEHOLDER_TEXT = "Sculpt your words";

/**
 * The hint in an empty document. Looks only at the first block, so its cost does not grow with
 * the document.
 */
export const Placeholder = Extension.create({
  name: "placeholder",
  addOptions: () => ({ placeholder: PLACEHOLDER_TEXT }),
  addProseMirrorPlugins() {
    const text = this.options.placeholder;
    const editor = this.editor;
    return [
      new Plugin({
        key: new PluginKey("placeholder"),
        props: {
          decorations: ({ doc }) => {
            const first = doc.firstChild;
            if (!editor.isEditable || doc.childCount !== 1 || !first || first.type.name !== "paragraph" || first.content.size) {
              return null;
            }
            return DecorationSet.create(doc, [
              Decoration.node(0, first.nodeSize, { class: "is-editor-empty", "data-placeholder": text }),
            ]);
          },
        },
      }),
    ];
  },
});
