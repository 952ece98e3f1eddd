// The window's own title bar: the five menus, an empty stretch that moves the window, and the
// window buttons. Menus and buttons dim while the window is in the background.
import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { appWindow, events } from "../bridge";
import "../styles/titlebar.css";
import { MENUS, type Menu, type MenuScope } from "./menus";

export default function TitleBar({ scope }: { scope: MenuScope }) {
  const [windowFocused, setWindowFocused] = useState(true);
  useEffect(() => events.onFocusChanged(setWindowFocused), []);

  // Presses on the strip itself, the menu group or the stretch move the window; not on a label or button.
  const onMouseDown = (event: MouseEvent) => {
    if (event.button === 0 && isDragRegion(event.target)) void appWindow.startDragging().catch(console.error);
  };
  const onDoubleClick = (event: MouseEvent) => {
    if (isDragRegion(event.target)) void appWindow.toggleMaximize().catch(console.error);
  };

  const dimmed = windowFocused ? "" : " dimmed";
  return (
    <header className="titlebar print-hidden" data-drag-region onMouseDown={onMouseDown} onDoubleClick={onDoubleClick}>
      <nav className={`titlebar-group${dimmed}`} data-drag-region>
        {MENUS.map((menu) => (
          <MenuButton key={menu.label} menu={menu} scope={scope} windowFocused={windowFocused} />
        ))}
      </nav>
      <div className="titlebar-stretch" data-drag-region />
      <div className={`titlebar-group${dimmed}`}>
        <WindowButton title="最小化" onClick={() => appWindow.minimize()}>
          <path d="M3.5 8h9" />
        </WindowButton>
        <WindowButton title="最大化" size={12} onClick={() => appWindow.toggleMaximize()}>
          <rect x="2.5" y="2.5" width="11" height="11" rx="1" />
        </WindowButton>
        <WindowButton title="关闭" size={16} className="close" onClick={() => appWindow.close()}>
          <path d="M3.5 3.5l9 9M12.5 3.5l-9 9" />
        </WindowButton>
      </div>
    </header>
  );
}

function isDragRegion(target: EventTarget): boolean {
  return target instanceof HTMLElement && target.hasAttribute("data-drag-region");
}

function MenuButton({ menu, scope, windowFocused }: { menu: Menu; scope: MenuScope; windowFocused: boolean }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  // While open: a press outside this menu or the window going to the background closes it.
  useEffect(() => {
    if (!open) return;
    const onPress = (event: globalThis.MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const close = () => setOpen(false);
    document.addEventListener("mousedown", onPress, true);
    window.addEventListener("blur", close);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("blur", close);
    };
  }, [open]);
  useEffect(() => {
    if (!windowFocused) setOpen(false);
  }, [windowFocused]);

  return (
    <div className="menu" ref={root}>
      <button
        type="button"
        className={`menu-label${open ? " open" : ""}`}
        // The label never takes the keyboard: it stays where the user was writing, and Space
        // typed there cannot reopen the menu.
        onMouseDown={(event) => event.preventDefault()}
        onClick={() => setOpen(!open)}
      >
        {menu.label}
      </button>
      {open && (
        <div className="menu-list" role="menu" data-menu={menu.label}>
          {menu.entries(scope).map((entry, i) =>
            entry.separator ? (
              <div key={i} className="menu-separator" role="separator" />
            ) : (
              <button
                key={i}
                type="button"
                role="menuitem"
                className="menu-entry"
                disabled={entry.disabled}
                // Keeps the focus (and the selection) where it is while choosing.
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => {
                  setOpen(false);
                  entry.onClick();
                }}
              >
                <span>{entry.label}</span>
                {entry.shortcut && <span className="menu-shortcut">{entry.shortcut}</span>}
              </button>
            ),
          )}
        </div>
      )}
    </div>
  );
}

function WindowButton(props: { title: string; size?: number; className?: string; onClick(): Promise<void>; children: ReactNode }) {
  const size = props.size ?? 15;
  return (
    <button
      type="button"
      title={props.title}
      aria-label={props.title}
      className={`window-button ${props.className ?? ""}`}
      onClick={() => void props.onClick().catch(console.error)}
    >
      <svg width={size} height={size} viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth={1.7 * (16 / size)} strokeLinecap="round">
        {props.children}
      </svg>
    </button>
  );
}
