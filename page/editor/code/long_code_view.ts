// A long code block is drawn by an embedded CodeMirror view: it lays out and draws only the
// lines near the screen and reads a keystroke's change from the line it touched, where the
// editor's own drawing lays out the whole block and reads it back from the page after every key.
// The document keeps the block as it is (a `codeBlock` with plain text): every change made in
// the code view becomes a transaction of the editor, so undo, saving and every listener see it
// as any other edit, and the editor's changes to the block are carried into the code view.
import { Compartment, EditorState as CodeState, type Transaction as CodeTransaction } from "@codemirror/state";
import { EditorView as CodeView, keymap } from "@codemirror/view";
import { codeMarks, markedRanges, setCodeMarks, type CodeMark } from "./code_marks";
import { insertNewline, standardKeymap } from "@codemirror/commands";
import { DOMSerializer, type Node as ProseMirrorNode, Slice } from "@tiptap/pm/model";
import { Selection, TextSelection } from "@tiptap/pm/state";
import type { DecorationSource, EditorView, NodeView } from "@tiptap/pm/view";
import { codeHighlight, codeLanguage } from "./code_highlight";
import { blockLanguage } from "./block_language";
import { isLongCode } from "./long_code";

/** On the `code` element that holds a code view. */
export const CODE_VIEW_CLASS = "code-view";

type GetPos = () => number | undefined;

/** The stretch where two texts differ: its start, and its end in the old and the new text. */
export function textDifference(old: string, text: string): { from: number; oldTo: number; newTo: number } {
  const shorter = Math.min(old.length, text.length);
  // compared in slices: the engine compares a slice at memory speed
  let from = 0;
  for (let step = 4096; step >= 1; step >>= 4) {
    while (from + step <= shorter && old.slice(from, from + step) === text.slice(from, from + step)) from += step;
  }
  let tail = 0;
  const most = shorter - from;
  for (let step = 4096; step >= 1; step >>= 4) {
    while (tail + step <= most && old.slice(old.length - tail - step, old.length - tail) === text.slice(text.length - tail - step, text.length - tail)) tail += step;
  }
  return { from, oldTo: old.length - tail, newTo: text.length - tail };
}

/** The code view holding each `code` element that holds one. */
const viewsByElement = new WeakMap<Element, LongCodeView>();

/**
 * Keeps the focus where the editor's selection is, after an update of the editor: when a code
 * view has the focus and the selection was moved elsewhere by a command (not by typing in the
 * code view), the editor takes the focus and shows the selection; when it was moved within that
 * block, the code view shows it.
 */
export function followSelection(view: EditorView): void {
  const active = (view.root as Document).activeElement;
  if (!active || active === view.dom || !view.dom.contains(active)) return;
  const holder = active.closest(`.${CODE_VIEW_CLASS}`);
  const code = holder && viewsByElement.get(holder);
  if (code) code.follow();
}

/**
 * Scrolls to `from`..`to` of the editor's document inside a long code block and selects it in
 * the block's code view, without moving the focus; false when no code view shows that place.
 */
export function revealInCodeView(view: EditorView, from: number, to: number): boolean {
  const $from = view.state.doc.resolve(from);
  if ($from.depth === 0 || !isLongCode($from.parent)) return false;
  const dom = view.nodeDOM($from.before());
  const holder = dom instanceof HTMLElement ? dom.querySelector(`.${CODE_VIEW_CLASS}`) : null;
  const code = holder && viewsByElement.get(holder);
  if (!code) return false;
  code.reveal(from - $from.start(), to - $from.start());
  return true;
}

export class LongCodeView implements NodeView {
  readonly dom: HTMLElement;
  private readonly code: CodeView;
  private readonly language = new Compartment();
  /** Set while a change passes from one view to the other, so that it is not sent back. */
  private updating = false;
  private destroyed = false;

  /** The marks last drawn for the editor's decorations inside the block. */
  private marks: CodeMark[] = [];

  constructor(
    private node: ProseMirrorNode,
    private readonly view: EditorView,
    private readonly getPos: GetPos,
    innerDecorations?: DecorationSource,
  ) {
    const { dom, contentDOM } = DOMSerializer.renderSpec(document, node.type.spec.toDOM!(node));
    this.dom = dom as HTMLElement;
    const parent = (contentDOM ?? dom) as HTMLElement;
    parent.classList.add(CODE_VIEW_CLASS);
    this.code = new CodeView({
      parent,
      state: CodeState.create({
        doc: node.textContent,
        extensions: [
          CodeState.lineSeparator.of("\n"),
          this.language.of(codeLanguage.of(blockLanguage(node))),
          codeHighlight,
          codeMarks,
          keymap.of([{ any: (_code, event) => this.onKey(event) }]),
          keymap.of(standardKeymap),
          CodeView.domEventHandlers({ paste: (event) => this.onPaste(event) }),
          CodeView.contentAttributes.of({ spellcheck: "false", autocorrect: "off", autocapitalize: "off" }),
        ],
      }),
      dispatchTransactions: (transactions) => this.fromCode(transactions),
    });
    viewsByElement.set(parent, this);
    if (innerDecorations) this.showMarks(innerDecorations);
  }

  /** The block's text position in the editor's document, or null when the block is gone. */
  private contentStart(): number | null {
    const pos = this.getPos();
    return pos === undefined ? null : pos + 1;
  }

  /** A change or selection of the code view, made a transaction of the editor. */
  private fromCode(transactions: readonly CodeTransaction[]): void {
    this.code.update(transactions);
    if (this.updating || this.destroyed) return;
    const start = this.contentStart();
    if (start === null) return;
    const { state } = this.view;
    const tr = state.tr;
    let changed = false;
    for (const transaction of transactions) {
      if (!transaction.docChanged) continue;
      changed = true;
      // changes in order: the earlier ones already applied, each starts at its new position
      transaction.changes.iterChanges((fromA, toA, fromB, _toB, inserted) => {
        const from = start + fromB;
        const to = from + (toA - fromA);
        const text = inserted.toString();
        if (text) tr.replaceWith(from, to, state.schema.text(text));
        else tr.delete(from, to);
      });
    }
    // Only a change or a selection made in the code view moves the editor's: the code view's own
    // updates (highlighting done in idle time) keep the selection it had, often not the editor's.
    const selected = changed || transactions.some((transaction) => transaction.selection !== undefined);
    const { anchor, head } = this.code.state.selection.main;
    if (selected && (changed || state.selection.anchor !== start + anchor || state.selection.head !== start + head)) {
      tr.setSelection(TextSelection.create(tr.doc, start + anchor, start + head));
    }
    if (!tr.docChanged && !tr.selectionSet) return;
    // Code holds no links; looking for web addresses before a typed space reads the block's text
    // from its start to the caret.
    if (changed) tr.setMeta("preventAutolink", true);
    this.updating = true;
    try {
      this.view.dispatch(tr);
    } finally {
      this.updating = false;
    }
  }

  update(node: ProseMirrorNode, _outer?: unknown, innerDecorations?: DecorationSource): boolean {
    if (node.type !== this.node.type || !node.sameMarkup(this.node) || !isLongCode(node)) return false;
    this.takeText(node);
    if (innerDecorations) this.showMarks(innerDecorations);
    return true;
  }

  /** Inline decorations of the editor inside the block that ask for it are drawn as marks of the code view. */
  private showMarks(decorations: DecorationSource): void {
    const marks = markedRanges(decorations, this.code.state.doc.length);
    if (marks.length === this.marks.length && marks.every((mark, i) => mark.from === this.marks[i].from && mark.to === this.marks[i].to && mark.className === this.marks[i].className)) return;
    this.marks = marks;
    this.updating = true;
    try {
      this.code.dispatch({ effects: setCodeMarks.of(marks) });
    } finally {
      this.updating = false;
    }
  }

  /** Shows `from` to `to` of the block selected in the code view and scrolls it into view, leaving the focus where it is. */
  reveal(from: number, to: number): void {
    if (this.destroyed) return;
    const length = this.code.state.doc.length;
    const clamp = (pos: number) => Math.max(0, Math.min(length, pos));
    this.updating = true;
    try {
      this.code.dispatch({ selection: { anchor: clamp(from), head: clamp(to) }, effects: CodeView.scrollIntoView(clamp(from), { y: "center" }) });
    } finally {
      this.updating = false;
    }
  }

  /** Carries the block's new text into the code view, unless the change came from there. */
  private takeText(node: ProseMirrorNode): void {
    if (node === this.node) return;
    const old = this.node.textContent;
    const text = node.textContent;
    this.node = node;
    if (this.updating && text.length === this.code.state.doc.length) return; // the code view's own change
    if (old === text) return;
    const { from, oldTo, newTo } = textDifference(old, text);
    this.updating = true;
    try {
      this.code.dispatch({ changes: { from, to: oldTo, insert: text.slice(from, newTo) } });
    } finally {
      this.updating = false;
    }
  }

  /** The editor's selection, inside this block, shown in the code view. */
  setSelection(anchor: number, head: number): void {
    if (this.destroyed) return;
    const length = this.code.state.doc.length;
    const clamp = (pos: number) => Math.max(0, Math.min(length, pos));
    this.code.focus();
    // The editor puts its selection here again whenever it takes the focus. A selection the code
    // view already shows is not scrolled to: the code view scrolls in its next frame, and would
    // pull the screen back from wherever the editor's next move has taken it meanwhile.
    const { main } = this.code.state.selection;
    if (main.anchor === clamp(anchor) && main.head === clamp(head)) return;
    this.updating = true;
    try {
      this.code.dispatch({ selection: { anchor: clamp(anchor), head: clamp(head) }, scrollIntoView: true });
    } finally {
      this.updating = false;
    }
  }

  selectNode(): void {
    this.dom.classList.add("ProseMirror-selectednode");
  }

  deselectNode(): void {
    this.dom.classList.remove("ProseMirror-selectednode");
  }

  /** Events inside the code view are its own. */
  stopEvent(event: Event): boolean {
    return event.target instanceof Node && this.code.dom.contains(event.target);
  }

  ignoreMutation(): boolean {
    return true;
  }

  destroy(): void {
    this.destroyed = true;
    this.code.destroy();
  }

  /**
   * Keys: moves within the block are the code view's; an arrow at the block's edge, and
   * Ctrl+Home and Ctrl+End, go on in the editor; every other key is offered to the editor's key
   * handling first (the code block's own keys, Enter, undo, formatting, ...), with the editor's
   * selection where the code view's is, and typing is left to the code view.
   */
  private onKey(event: KeyboardEvent): boolean {
    if (this.destroyed || event.isComposing || event.keyCode === 229) return false;
    const { doc, selection } = this.code.state;
    const { head, empty } = selection.main;
    const mod = event.ctrlKey || event.metaKey;
    const plain = !mod && !event.altKey && !event.shiftKey;
    if (plain && empty) {
      if ((event.key === "ArrowUp" && doc.lineAt(head).number === 1) || (event.key === "ArrowLeft" && head === 0)) {
        return this.leave(-1, event);
      }
      if (event.key === "ArrowDown" && doc.lineAt(head).number === doc.lines) {
        // at the very end, the code block's own rule (leave, or make a paragraph to go to)
        return (head === doc.length && this.editorKeys(event)) || this.leave(1, event);
      }
      if (event.key === "ArrowRight" && head === doc.length) return this.leave(1, event);
    }
    if (mod && !event.altKey && (event.key === "Home" || event.key === "End")) {
      const { state } = this.view;
      const target = event.key === "End" ? Selection.atEnd(state.doc) : Selection.atStart(state.doc);
      const next = event.shiftKey ? TextSelection.between(state.selection.$anchor, target.$head) : target;
      event.preventDefault();
      this.view.dispatch(state.tr.setSelection(next).scrollIntoView());
      this.view.focus();
      return true;
    }
    if (/^(Arrow|Home$|End$|Page)/.test(event.key)) return false;
    if (plain && event.key === "Enter" && !(empty && head === doc.length && doc.length >= 2 && doc.sliceString(doc.length - 2) === "\n\n")) {
      // a line break, as the editor would insert it, but without a look for web addresses
      // (the code block's own Enter, leaving the block, applies only after two empty lines at its end)
      return insertNewline(this.code);
    }
    return this.editorKeys(event);
  }

  /** Runs the editor's key handling for `event`; true when it took the key. */
  private editorKeys(event: KeyboardEvent): boolean {
    const view = this.view;
    if (!view.someProp("handleKeyDown", (handle) => handle(view, event))) return false;
    event.preventDefault();
    this.afterEditorKey();
    return true;
  }

  /** After the editor took a key: its selection is shown here, or the editor takes the focus. */
  private afterEditorKey(): void {
    if (this.destroyed) this.view.focus();
    else this.follow();
  }

  /** The editor's selection shown here when it is in this block; otherwise the editor takes the focus. */
  follow(): void {
    if (this.updating || this.destroyed) return;
    const start = this.contentStart();
    const { selection } = this.view.state;
    if (start === null || selection.from < start || selection.to > start + this.node.content.size) return this.view.focus();
    const { anchor, head } = this.code.state.selection.main;
    if (selection.anchor - start !== anchor || selection.head - start !== head) this.setSelection(selection.anchor - start, selection.head - start);
  }

  /** Moves the editor's selection out of the block, before it (`-1`) or after it. */
  private leave(direction: -1 | 1, event: KeyboardEvent): boolean {
    const pos = this.getPos();
    if (pos === undefined) return false;
    const { state } = this.view;
    const edge = state.doc.resolve(direction < 0 ? pos : pos + this.node.nodeSize);
    const target = Selection.findFrom(edge, direction);
    if (!target) return this.editorKeys(event);
    event.preventDefault();
    this.view.dispatch(state.tr.setSelection(target).scrollIntoView());
    this.view.focus();
    return true;
  }

  /** Pasted files (images) are the editor's; text is pasted by the code view. */
  private onPaste(event: ClipboardEvent): boolean {
    const view = this.view;
    return view.someProp("handlePaste", (handle) => handle(view, event, Slice.empty)) ?? false;
  }
}
