// One context menu at a time, at the mouse and kept inside the window. It closes on a press
// outside it, on Escape, when the window loses focus and after an item ran.
import { useEffect, useRef } from "react";
import { events } from "../bridge";
import { MENU_WIDTH, menuPlacement, type ContextEntry } from "./context_menu";

export default function ContextMenu(props: { x: number; y: number; entries: ContextEntry[]; onClose(): void }) {
  const menu = useRef<HTMLDivElement>(null);
  const { onClose } = props;
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (!menu.current?.contains(event.target as Node)) onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("mousedown", onPress, true);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("blur", onClose);
    const stopFocus = events.onFocusChanged((focused) => focused || onClose());
    return () => {
      window.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("blur", onClose);
      stopFocus();
    };
  }, [onClose]);

  const { left, top } = menuPlacement(props.x, props.y, props.entries.length, window.innerWidth, window.innerHeight);
  return (
    <div
      ref={menu}
      role="menu"
      className="sidebar-menu print-hidden"
      style={{ left, top, width: MENU_WIDTH }}
      onContextMenu={(event) => event.preventDefault()}
      // A press on an item leaves the keyboard where it was.
      onMouseDown={(event) => event.preventDefault()}
    >
      {props.entries.map((entry, index) =>
        entry.separator ? (
          <div key={index} className="sidebar-menu-separator" role="separator" />
        ) : (
          <button
            key={index}
            type="button"
            role="menuitem"
            className={entry.danger ? "sidebar-menu-item danger" : "sidebar-menu-item"}
            onClick={() => {
              entry.run();
              onClose();
            }}
          >
            {entry.label}
          </button>
        ),
      )}
    </div>
  );
}
