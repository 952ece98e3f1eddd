// The first key typed after the editor got the focus by the element alone (a script, the Tab key,
// a dialog giving the focus back), not by a press in its text. The engine then holds a caret of
// its own making: typed into an empty paragraph, the character went in after that caret instead
// of before it, the editor read the caret back from the page, and the next keys landed in front
// of the first ("hello" became "elloh"). That one character is inserted by the editor itself, at
// the editor's selection, as typing there would; the keys after it are the engine's again.
import { Plugin, PluginKey } from "@tiptap/pm/state";

/** A press this recent placed the caret itself: its focus is a click's. */
const PRESS_WINDOW_MS = 500;

export function focusCaretPlugin(): Plugin {
  let pressedAt = Number.NEGATIVE_INFINITY;
  /** Set while the focus came without a press and nothing was typed since. */
  let armed = false;
  const disarm = () => {
    armed = false;
    return false;
  };
  return new Plugin({
    key: new PluginKey("focusCaret"),
    props: {
      handleDOMEvents: {
        mousedown: () => {
          pressedAt = performance.now();
          return disarm();
        },
        touchstart: () => {
          pressedAt = performance.now();
          return disarm();
        },
        blur: disarm,
        focus: () => {
          armed = performance.now() - pressedAt > PRESS_WINDOW_MS;
          return false;
        },
        beforeinput: (view, event) => {
          if (!armed) return false;
          armed = false;
          if (event.inputType !== "insertText" || !event.data || view.composing) return false;
          const { from, to } = view.state.selection;
          const text = event.data;
          const typed = () => view.state.tr.insertText(text, from, to);
          // Input rules and the like see the character as they see any typed one.
          if (!view.someProp("handleTextInput", (handle) => handle(view, from, to, text, typed))) view.dispatch(typed().scrollIntoView());
          event.preventDefault();
          return true;
        },
      },
    },
  });
}
