import { Extension, commands } from "@tiptap/core";
import { parseDisplayHtml } from "../markdown/display_dom";
import { insertedMarkdownHtml } from "../markdown/insert_markdown";
import { checkedAttribute, taskItemToggle } from "./task_items";
import { withSourceRecord } from "../markdown/kept_source";

export interface MarkdownOptions {
  html: boolean;
  tightLists: boolean;
  bulletListMarker: string;
  linkify: boolean;
  breaks: boolean;
}

/**
 * The Markdown side of the editor: the lists' `tight` attribute, the list items' `checked`
 * attribute of task items (with the click on their check box), loading display forms (with the
 * steps they need before the element rules) and text inserted as Markdown. Pasted plain text stays
 * plain and copying gives the editor's ordinary text and HTML: the editor's defaults. Writing is
 * `editorToMarkdown`.
 */
export const Markdown = Extension.create<MarkdownOptions>({
  name: "markdown",
  addOptions: () => ({ html: true, tightLists: true, bulletListMarker: "-", linkify: false, breaks: false }),

  addGlobalAttributes() {
    return [
      {
        types: ["bulletList", "orderedList"],
        attributes: {
          tight: {
            default: this.options.tightLists,
            // Paragraphs of a nested list make that list loose, not this one.
            parseHTML: (element: HTMLElement) => element.getAttribute("data-tight") === "true" || !element.querySelector(":scope > li > p"),
            renderHTML: (attributes: { tight?: boolean }) =>
              attributes.tight ? { class: "tight", "data-tight": "true" } : {},
          },
        },
      },
      { types: ["listItem"], attributes: { checked: checkedAttribute } },
    ];
  },

  addProseMirrorPlugins: () => [taskItemToggle()],

  addCommands() {
    return {
      // A load is not typing: no automatic links, and no walk over the whole new document for them.
      setContent: (content, options) => (props) => {
        props.tr.setMeta("preventAutolink", true);
        // A new document is not the text an earlier one was read from.
        withSourceRecord(props.tr, null);
        const parsed = typeof content === "string" ? parseDisplayHtml(content, props.editor.schema).content : content;
        return commands.setContent(parsed, options)(props);
      },
      insertContent: (value, options) => (props) =>
        commands.insertContent(typeof value === "string" ? insertedMarkdownHtml(value) : value, options)(props),
    };
  },
});
