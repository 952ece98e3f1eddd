// The editor of source mode: the document's Markdown as plain text, with line numbers and
// Markdown highlighting. It lays out and highlights only the lines in view, so a keystroke costs
// the same in a text of many megabytes as in a short one.
import { insertNewline, history, historyKeymap, standardKeymap } from "@codemirror/commands";
import { HighlightStyle } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { EditorView, keymap, lineNumbers } from "@codemirror/view";
import { tags } from "@lezer/highlight";
import { countAhead, countDocument } from "../workspace/source_counts";
import { windowHighlighting } from "./source_highlight";
import type { SourceText } from "../workspace/source_text";

export const SOURCE_FONT = "'JetBrains Mono', 'Fira Code', 'SF Mono', 'Monaco', 'Menlo', monospace";

const look = EditorView.theme({
  "&": { height: "100%", background: "var(--bg-editor)", color: "var(--text-primary)", fontSize: "14px" },
  "&.cm-focused": { outline: "none" },
  // The same centred column as the rich editor's, its text starting where the rich text starts:
  // the line numbers stand in the 48 px inset.
  ".cm-scroller": { fontFamily: SOURCE_FONT, lineHeight: "1.7", paddingLeft: "max(0px, calc((100% - 956px) / 2))" },
  ".cm-content": { padding: "48px 48px 48px 0", maxWidth: "860px", caretColor: "var(--text-primary)" },
  ".cm-gutters": { background: "var(--bg-editor)", color: "var(--text-tertiary)", border: "none" },
  ".cm-lineNumbers .cm-gutterElement": { padding: "0 16px 0 0", minWidth: "48px" },
  ".cm-line": { padding: "0" },
});

const markdownColours = HighlightStyle.define([
  { tag: tags.heading, fontWeight: "700" },
  { tag: tags.strong, fontWeight: "700" },
  { tag: tags.emphasis, fontStyle: "italic" },
  { tag: tags.strikethrough, textDecoration: "line-through" },
  { tag: [tags.processingInstruction, tags.contentSeparator], color: "var(--text-tertiary)" },
  { tag: [tags.link, tags.url], color: "var(--accent-color)" },
  { tag: [tags.monospace, tags.quote, tags.labelName, tags.string], color: "var(--text-secondary)" },
]);

/** The source text held by an editor; `destroy` takes it off the page. */
export interface SourceEditor extends SourceText {
  readonly view: EditorView;
  destroy(): void;
}

/**
 * Shows `text` in a new editor inside `parent`. `onEdit` runs after every change the user makes;
 * a text put in place through `replace` is no such change.
 */
export function createSourceEditor(parent: HTMLElement, text: string, onEdit: () => void): SourceEditor {
  let replacing = false;
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(),
        history(),
        // A plain line break, as a text field types it: no indentation or list markup is added.
        keymap.of([{ key: "Enter", run: insertNewline }, ...historyKeymap, ...standardKeymap]),
        windowHighlighting(markdownColours),
        EditorView.lineWrapping,
        EditorView.contentAttributes.of({ spellcheck: "false", autocorrect: "off", autocapitalize: "off" }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged && !replacing) onEdit();
        }),
        look,
      ],
    }),
  });
  // The counters do not change on entering; the first edit's count then finds the rest counted.
  const stopCounting = countAhead(view.state.doc);
  return {
    view,
    text: () => view.state.doc.toString(),
    replace(next) {
      replacing = true;
      try {
        view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: next } });
      } finally {
        replacing = false;
      }
    },
    counts: () => countDocument(view.state.doc),
    destroy: () => {
      stopCounting();
      view.destroy();
    },
  };
}
