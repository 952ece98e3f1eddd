// A layer over the whole window that holds one centred dialog and takes the keyboard while it
// is shown, so that keys typed meanwhile do not reach the document beneath.
import { useEffect, useRef, type CSSProperties, type ReactNode } from "react";
import "./service_dialogs.css";

/** Stacking: the error report above the other dialogs and the image viewer, the About boxes above all. */
export const LAYER = { dialog: 1000, errorReport: 2500, about: 3000 } as const;

export interface ModalLayerProps {
  label: string;
  zIndex: number;
  shade: number;
  /** A click on the backdrop itself; none when such a click does nothing. */
  onBackdrop?: () => void;
  boxStyle: CSSProperties;
  boxClassName?: string;
  children: ReactNode;
}

export function ModalLayer(props: ModalLayerProps) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!box.current?.contains(document.activeElement)) box.current?.focus({ preventScroll: true });
  }, []);
  return (
    <div
      className="fixed inset-0 flex items-center justify-center"
      style={{ zIndex: props.zIndex, background: `rgba(0,0,0,${props.shade})` }}
      onClick={(event) => {
        if (event.target === event.currentTarget) props.onBackdrop?.();
      }}
    >
      <div
        ref={box}
        role="dialog"
        aria-modal="true"
        aria-label={props.label}
        tabIndex={-1}
        className={props.boxClassName}
        style={{
          background: "var(--bg-editor)",
          border: "1px solid var(--border-color)",
          color: "var(--text-primary)",
          outline: "none",
          ...props.boxStyle,
        }}
      >
        {props.children}
      </div>
    </div>
  );
}
