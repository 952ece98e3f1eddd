// The scrolling area that holds the editor. A press in its empty part puts the caret at the end.
import { useLayoutEffect, useRef, type MouseEvent } from "react";

export interface EditorHost {
  /** The element the editor renders into; it is moved here, never re-created. */
  element: HTMLElement;
  /** The editor's editable root, inside `element`. */
  editable(): HTMLElement;
  focusEnd(): void;
}

/** Presses this close to the right edge belong to the scrollbar. */
const SCROLLBAR_ZONE = 10;

/**
 * The top inset in typewriter mode: the first lines can reach the middle of the area. A share of
 * the window inside the zoomed page divides by the zoom, as the spacer below does.
 */
const TYPEWRITER_TOP = "calc(50vh / var(--page-zoom, 1) - 15px)";

export default function EditorArea({ editor, hidden, typewriter = false }: { editor: EditorHost; hidden: boolean; typewriter?: boolean }) {
  const mount = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    mount.current?.append(editor.element);
  }, [editor]);

  const onMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (editor.editable().contains(event.target as Node)) return;
    const { right } = event.currentTarget.getBoundingClientRect();
    if (event.clientX >= right - SCROLLBAR_ZONE) return;
    event.preventDefault();
    editor.focusEnd();
  };

  // The scrollbar is always there, at no width until it is shown. One that may come and go has
  // the engine lay the content out again after every keystroke to see whether it still overflows:
  // with the scrollbar shown, a long document's keystroke layout took ten times as long.
  return (
    <div
      id="editor-scroll"
      className="min-h-0 grow overflow-y-scroll"
      style={{ display: hidden ? "none" : undefined, background: "var(--bg-editor)", padding: typewriter ? `${TYPEWRITER_TOP} 48px 48px` : 48 }}
      onMouseDown={onMouseDown}
    >
      <div ref={mount} className="reading-column" />
      <div id="editor-spacer" style={{ height: "calc(50vh / var(--page-zoom, 1))" }} />
    </div>
  );
}
