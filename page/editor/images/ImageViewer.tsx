// The full-window image viewer, opened by the page-wide lightbox event: wheel to zoom, drag to
// pan, double-click to reset, Escape or a click beside the picture to close.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { LIGHTBOX_EVENT } from "./lightbox_event";
import { wheelScale } from "./viewer_zoom";

interface Offset {
  x: number;
  y: number;
}

interface DragStart {
  pointerX: number;
  pointerY: number;
  offset: Offset;
}

export const VIEWER_HINT = "滚轮缩放 · 拖动平移 · 双击还原 · Esc 关闭";

export default function ImageViewer() {
  const [source, setSource] = useState<string | null>(null);
  const [scale, setScale] = useState(1);
  const [offset, setOffset] = useState<Offset>({ x: 0, y: 0 });
  const [dragging, setDragging] = useState(false);
  const dragStart = useRef<DragStart | null>(null);
  const picture = useRef<HTMLImageElement>(null);

  useEffect(() => {
    const open = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (typeof detail !== "string" || detail === "") return;
      setSource(detail);
      setScale(1);
      setOffset({ x: 0, y: 0 });
      setDragging(false);
      dragStart.current = null;
    };
    window.addEventListener(LIGHTBOX_EVENT, open);
    return () => window.removeEventListener(LIGHTBOX_EVENT, open);
  }, []);

  useEffect(() => {
    if (source === null) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      setSource(null);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [source]);

  // The wheel listener is not passive, so that the page behind does not scroll as well.
  useEffect(() => {
    const element = picture.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      setScale((old) => wheelScale(old, event.deltaY));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [source]);

  if (source === null) return null;

  const startDrag = (event: ReactPointerEvent<HTMLImageElement>) => {
    event.currentTarget.setPointerCapture(event.pointerId);
    dragStart.current = { pointerX: event.clientX, pointerY: event.clientY, offset };
    setDragging(true);
  };
  const moveDrag = (event: ReactPointerEvent<HTMLImageElement>) => {
    const start = dragStart.current;
    if (!start) return;
    setOffset({ x: start.offset.x + event.clientX - start.pointerX, y: start.offset.y + event.clientY - start.pointerY });
  };
  const endDrag = () => {
    dragStart.current = null;
    setDragging(false);
  };

  return (
    <div className="image-viewer" role="dialog" aria-modal="true" onClick={(event) => event.target === event.currentTarget && setSource(null)}>
      <img
        ref={picture}
        className="image-viewer-picture"
        src={source}
        alt=""
        draggable={false}
        style={{
          transform: `translate(${offset.x}px, ${offset.y}px) scale(${scale})`,
          cursor: dragging ? "grabbing" : "grab",
        }}
        onDoubleClick={() => {
          setScale(1);
          setOffset({ x: 0, y: 0 });
        }}
        onPointerDown={startDrag}
        onPointerMove={moveDrag}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
      />
      <div className="image-viewer-hint">{VIEWER_HINT}</div>
    </div>
  );
}
