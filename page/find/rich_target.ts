// The find bar's target in the rich editor: the matches live in the editor's state (find_plugin.ts);
// stepping selects a match without taking the focus from the bar and scrolls it into view.
import type { Editor } from "@tiptap/core";
import { closeHistory } from "@tiptap/pm/history";
import { TextSelection } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { revealInCodeView } from "../editor/code/long_code_view";
import { searchBlocks, searchDocument } from "./document_search";
import { replaceAllMatches } from "./replace_all";
import { findState, researchChanged, setCurrentMatch, setFindMatcher } from "./find_plugin";
import type { FindTarget } from "./find_target";
import { matchAt, matchCount } from "./match_list";
import type { Matcher } from "./matcher";

export function richFindTarget(editor: Editor): FindTarget {
  const view = () => editor.view;

  const show = (index: number) => {
    const { state } = view();
    const match = matchAt(findState(state), index);
    if (!match) return;
    view().dispatch(setCurrentMatch(state.tr, index).setSelection(TextSelection.create(state.doc, match.from, match.to)));
    scrollIntoView(view(), match.from, match.to);
  };

  // One transaction for the new list and its first match selected: each is a view update.
  const search = (matcher: Matcher | null, reveal: boolean, closeUndoStep = false) => {
    const { state } = view();
    if (!matcher && !findState(state).matcher) return;
    const matches = matcher ? searchDocument(state.doc, matcher).matches : [];
    const tr = setFindMatcher(state.tr, matcher, matches);
    if (reveal && matches.length > 0) tr.setSelection(TextSelection.create(state.doc, matches[0].from, matches[0].to));
    // The next typing starts an undo step of its own rather than joining a replacement.
    if (closeUndoStep) closeHistory(tr);
    view().dispatch(tr);
    if (reveal && matches.length > 0) scrollIntoView(view(), matches[0].from, matches[0].to);
  };

  return {
    position: () => {
      const find = findState(view().state);
      return { count: matchCount(find), current: find.current };
    },
    subscribe: (listener) => {
      editor.on("transaction", listener);
      return () => void editor.off("transaction", listener);
    },
    search: (matcher, reveal) => search(matcher, reveal),
    show,
    settle: () => researchChanged(view()),
    replace(matcher, replacement) {
      const { state } = view();
      const fresh = searchDocument(state.doc, matcher).matches;
      if (fresh.length === 0) return false;
      const current = findState(state).current;
      const match = fresh[Math.max(0, Math.min(current, fresh.length - 1))];
      const inCode = state.doc.resolve(match.from).parent.type.spec.code === true;
      const chain = editor.chain().focus().setTextSelection(match);
      // Code holds plain text; elsewhere the text is read as Markdown, as inserted text is.
      if (replacement === "") chain.deleteSelection();
      else if (inCode) chain.command(({ tr }) => (tr.insertText(replacement), true));
      else chain.insertContent(replacement);
      chain.command(({ tr }) => (closeHistory(tr), true)).run();
      search(matcher, true, true);
      return true;
    },
    replaceAll(matcher, replacement) {
      const { state } = view();
      const fresh = searchDocument(state.doc, matcher).matches;
      if (fresh.length === 0) return 0;
      const tr = closeHistory(state.tr);
      const rebuilt = replaceAllMatches(tr, fresh, replacement);
      tr.setMeta("preventAutolink", true);
      // The new list: every match was in a block put in again, the other blocks held none and
      // are the same, so only the new blocks are searched.
      view().dispatch(setFindMatcher(tr, matcher, searchBlocks(rebuilt, matcher)));
      // Typing right after starts an undo step of its own.
      view().dispatch(closeHistory(view().state.tr));
      return fresh.length;
    },
    focus: () => view().focus(),
  };
}

/** Scrolls the editor's scrolling ancestor so that `from` is in view; a long code block scrolls itself. */
function scrollIntoView(view: EditorView, from: number, to: number): void {
  if (revealInCodeView(view, from, to)) return;
  const scroller = scrollingAncestor(view.dom);
  if (!scroller) return;
  let top: number;
  let bottom: number;
  try {
    ({ top, bottom } = view.coordsAtPos(from));
  } catch {
    return; // a place that has no layout (a hidden editor) has nowhere to scroll to
  }
  const box = scroller.getBoundingClientRect();
  if (top >= box.top && bottom <= box.bottom) return;
  scroller.scrollTop += top - (box.top + box.height / 3);
}

function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === "auto" || overflowY === "scroll") return node;
  }
  return null;
}
