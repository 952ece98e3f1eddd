import { CodeBlock } from "@tiptap/extension-code-block";
import { DOMSerializer, type Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, Selection } from "@tiptap/pm/state";
import type { EditorView, NodeView } from "@tiptap/pm/view";
import type { KeyboardShortcutCommand } from "@tiptap/core";
import { isLongCode } from "../code/long_code";
import { followSelection, LongCodeView } from "../code/long_code_view";
import { highlightPlugin } from "./highlight_plugin";

/** A short code block, drawn as the editor draws it without a view; it gives way when the block grows long. */
class ShortCodeView implements NodeView {
  readonly dom: HTMLElement;
  readonly contentDOM: HTMLElement;

  constructor(private node: ProseMirrorNode) {
    const { dom, contentDOM } = DOMSerializer.renderSpec(document, node.type.spec.toDOM!(node));
    this.dom = dom as HTMLElement;
    this.contentDOM = (contentDOM ?? dom) as HTMLElement;
  }

  update(node: ProseMirrorNode): boolean {
    if (node.type !== this.node.type || !node.sameMarkup(this.node) || isLongCode(node)) return false;
    this.node = node;
    return true;
  }
}

type Direction = "up" | "down" | "left" | "right";

/**
 * An arrow key at the edge of a textblock whose next place is in a long code block puts the
 * selection there, so that the block's code view takes the caret: the engine's own move cannot
 * enter it.
 */
const intoLongCode =
  (direction: Direction): KeyboardShortcutCommand =>
  ({ editor }) => {
    const { state, view } = editor;
    const { $head, empty } = state.selection;
    if (!empty || $head.depth === 0 || isLongCode($head.parent) || !view.endOfTextblock(direction)) return false;
    const side = direction === "up" || direction === "left" ? -1 : 1;
    const next = Selection.near(state.doc.resolve(side > 0 ? $head.after() : $head.before()), side);
    if (!isLongCode(next.$head.parent)) return false;
    view.dispatch(state.tr.setSelection(next).scrollIntoView());
    return true;
  };

/** Code blocks with syntax highlighting that stays cheap in big documents and long blocks. */
export const HighlightedCodeBlock = CodeBlock.extend({
  addNodeView() {
    return ({ node, view, getPos, innerDecorations }) =>
      isLongCode(node) ? new LongCodeView(node, view as EditorView, getPos, innerDecorations) : new ShortCodeView(node);
  },

  addKeyboardShortcuts() {
    const own = this.parent?.() ?? {};
    const either =
      (first: KeyboardShortcutCommand | undefined, second: KeyboardShortcutCommand): KeyboardShortcutCommand =>
      (props) =>
        first?.(props) || second(props);
    return {
      ...own,
      ArrowUp: either(own.ArrowUp, intoLongCode("up")),
      ArrowDown: either(own.ArrowDown, intoLongCode("down")),
      ArrowLeft: either(own.ArrowLeft, intoLongCode("left")),
      ArrowRight: either(own.ArrowRight, intoLongCode("right")),
    };
  },

  addProseMirrorPlugins() {
    const focusFollowsSelection = new Plugin({
      view: () => ({
        update: (view, previous) => {
          if (!view.state.selection.eq(previous.selection)) followSelection(view);
        },
      }),
    });
    return [...(this.parent?.() ?? []), highlightPlugin(this.name), focusFollowsSelection];
  },
});
