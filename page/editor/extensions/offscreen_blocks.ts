// In a long document only the top-level blocks near the screen take part in layout. The engine
// lays out all children of the editable root again after each keystroke; with thousands of
// blocks that is most of a keystroke's cost, and the first layout after loading a big file takes
// seconds. Blocks far off screen are therefore drawn as empty stand-ins, out of layout, and each
// run of them is stood in for by one spacer of their height. Scrolling brings blocks back before
// they are seen. The parts: offscreen/state.ts (which blocks), offscreen/views.ts (their views),
// offscreen/window_keeper.ts (following the screen). Long lists, quotes and tables get the same
// treatment for their children: offscreen/child_windows.ts.
import { Extension } from "@tiptap/core";
import { Plugin, Selection, TextSelection } from "@tiptap/pm/state";
import { BlockHeights } from "../offscreen/block_heights";
import { ChildWindowKeeper } from "../offscreen/child_window_keeper";
import { childWindowsKey, EMPTY_CHILD_WINDOWS, nextChildWindows, type ChildWindowsState } from "../offscreen/child_windows";
import { INACTIVE, nextState, offscreenKey, WINDOWED_CLASS, type OffscreenState } from "../offscreen/state";
import { screenHeight } from "../offscreen/screen";
import { WindowKeeper } from "../offscreen/window_keeper";

export { laidOutRanges, MIN_BLOCKS, offscreenKey, PLACEHOLDER_CLASS, SPACER_CLASS, WINDOWED_CLASS } from "../offscreen/state";
export { installOffscreenViews } from "../offscreen/views";

export const OffscreenBlocks = Extension.create({
  name: "offscreenBlocks",

  addKeyboardShortcuts() {
    // The engine's own moves to the document's ends stop at the last block laid out, or do
    // nothing when children out of layout stand before the end.
    const toEnd = (atEnd: boolean, extend: boolean) => () => {
      const { state, view } = this.editor;
      const target = atEnd ? Selection.atEnd(state.doc) : Selection.atStart(state.doc);
      const selection = extend ? TextSelection.between(state.selection.$anchor, target.$head) : target;
      view.dispatch(state.tr.setSelection(selection).scrollIntoView());
      return true;
    };
    return {
      "Mod-Home": toEnd(false, false),
      "Mod-End": toEnd(true, false),
      "Shift-Mod-Home": toEnd(false, true),
      "Shift-Mod-End": toEnd(true, true),
    };
  },

  addProseMirrorPlugins() {
    const heights = new BlockHeights();
    return [
      new Plugin<OffscreenState>({
        key: offscreenKey,
        state: {
          init: () => INACTIVE,
          apply: (tr, previous) =>
            tr.docChanged || tr.selectionSet || tr.getMeta(offscreenKey) || !previous.active ? nextState(tr, previous, heights, screenHeight()) : previous,
        },
        props: {
          decorations: (state) => offscreenKey.getState(state)!.decorations,
          attributes: (state): Record<string, string> => (offscreenKey.getState(state)!.active ? { class: WINDOWED_CLASS } : {}),
        },
        view: (view) => new WindowKeeper(view, heights),
      }),
      new Plugin<ChildWindowsState>({
        key: childWindowsKey,
        state: {
          init: () => EMPTY_CHILD_WINDOWS,
          apply: (tr, previous) => nextChildWindows(tr, previous),
        },
        props: {
          decorations: (state) => childWindowsKey.getState(state)!.decorations,
        },
        view: (view) => new ChildWindowKeeper(view, heights),
      }),
    ];
  },
});
