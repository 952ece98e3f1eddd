// The inline name field of a create or rename: focused when shown, its text selected. Enter or
// losing the focus within the page commits the trimmed text, Escape cancels; only the first of these counts.
import { useEffect, useRef } from "react";

export interface NameInputProps {
  initial: string;
  placeholder?: string;
  badge?: string;
  indent: number;
  onCommit(name: string): void;
  onCancel(): void;
  /** Takes the keyboard while the field is shown; the function returned gives it back. */
  lendKeyboard?: () => () => void;
}

export default function NameInput(props: NameInputProps) {
  const field = useRef<HTMLInputElement>(null);
  const settled = useRef(false);
  const { lendKeyboard } = props;
  useEffect(() => {
    const giveBack = lendKeyboard?.();
    field.current?.focus({ preventScroll: true });
    return () => giveBack?.();
  }, [lendKeyboard]);

  const settle = (commit: boolean) => {
    if (settled.current) return;
    settled.current = true;
    if (commit) props.onCommit((field.current?.value ?? "").trim());
    else props.onCancel();
  };

  return (
    <div className="flex h-full items-center gap-1" style={{ paddingLeft: props.indent, paddingRight: 6 }}>
      {props.badge && <span className="sidebar-badge">{props.badge}</span>}
      <input
        ref={field}
        className="sidebar-name-input min-w-0 grow"
        defaultValue={props.initial}
        placeholder={props.placeholder}
        spellCheck={false}
        onFocus={(event) => event.currentTarget.select()}
        // The window losing the focus (a message box, another program) is no click elsewhere: the
        // field gets the focus back with the window.
        onBlur={() => document.hasFocus() && settle(true)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            settle(true);
          } else if (event.key === "Escape") {
            event.preventDefault();
            settle(false);
          }
        }}
        // The tree's own clicks and menus stay off the field.
        onMouseDown={(event) => event.stopPropagation()}
        onContextMenu={(event) => event.stopPropagation()}
      />
    </div>
  );
}
