// The table of contents at the right edge while a document is shown: the headings of levels 1 to
// 5, the one being read marked, a click jumping to it. Folds into a strip; the fold is remembered.
import type { Editor } from "@tiptap/core";
import { PanelRightClose, PanelRightOpen } from "lucide-react";
import { memo, useCallback, useEffect, useImperativeHandle, useLayoutEffect, useRef, useState, useSyncExternalStore, type Ref, type RefObject } from "react";
import { outlineState, type OutlineItem } from "./outline_entries";
import { CLICK_QUIET, headingAtLine, jumpToHeading, READING_LINE, SWITCH_QUIET } from "./tracking";
import "./outline.css";

export const COLLAPSED_KEY = "outlineCollapsed";
const ROW_HEIGHT = 26;
const LIST_PADDING = 6;
const OVERSCAN = 8;

const scrollerOf = () => document.getElementById("editor-scroll");

function useOutlineItems(editor: Editor): readonly OutlineItem[] {
  const subscribe = useCallback(
    (changed: () => void) => {
      editor.on("transaction", changed);
      return () => void editor.off("transaction", changed);
    },
    [editor],
  );
  return useSyncExternalStore(subscribe, () => outlineState(editor.state).items);
}

export default function OutlinePanel({ editor, currentFile, storage = localStorage }: { editor: Editor; currentFile: string | null; storage?: Storage }) {
  const [collapsed, setCollapsed] = useState(() => storage.getItem(COLLAPSED_KEY) === "1");
  const items = useOutlineItems(editor);
  // The marked entry is kept out of React's state and marked on the drawn rows directly: it
  // moves as the document scrolls, and each commit of the page's tree while the editor holds the
  // caret has React measure the selection by walking the editor's DOM, long in a long document.
  const active = useRef(-1);
  const list = useRef<EntryListHandle>(null);
  const mark = useCallback((index: number) => {
    if (active.current === index) return;
    active.current = index;
    list.current?.mark(index);
  }, []);
  const quiet = useRef({ switchUntil: 0, clickUntil: 0 });

  // A document switch marks its first heading at once and lets tracking rest for a moment.
  useLayoutEffect(() => {
    quiet.current.switchUntil = performance.now() + SWITCH_QUIET;
    mark(outlineState(editor.state).items.length > 0 ? 0 : -1);
  }, [currentFile, editor, mark]);

  // Folded, nothing is marked: tracking rests until the panel opens again.
  const folded = useRef(collapsed);
  folded.current = collapsed;
  const track = useCallback(() => {
    if (folded.current) return;
    const now = performance.now();
    const { switchUntil, clickUntil } = quiet.current;
    if (now < switchUntil || now < clickUntil) return;
    const scroller = scrollerOf();
    if (!scroller || editor.isDestroyed || scroller.getClientRects().length === 0) return;
    const { starts } = outlineState(editor.state);
    const line = scroller.getBoundingClientRect().top + READING_LINE;
    mark(headingAtLine(editor.view, starts, line));
  }, [editor, mark]);

  // At most one tracking run per frame, on the frame after the editor area scrolled, its text
  // moved as it was wrapped anew (the panel opened, the window resized) or laid out, or the list
  // changed.
  const frame = useRef<number | null>(null);
  const schedule = useCallback(() => {
    if (frame.current !== null) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      track();
    });
  }, [track]);
  useEffect(() => {
    const scroller = scrollerOf();
    if (!scroller) return;
    scroller.addEventListener("scroll", schedule, { passive: true });
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(schedule) : null;
    observer?.observe(scroller);
    if (!editor.isDestroyed) observer?.observe(editor.view.dom);
    return () => {
      scroller.removeEventListener("scroll", schedule);
      observer?.disconnect();
    };
  }, [editor, schedule]);
  useEffect(() => schedule(), [items, collapsed, schedule]);
  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      frame.current = null;
    },
    [],
  );

  const fold = (next: boolean) => {
    storage.setItem(COLLAPSED_KEY, next ? "1" : "0");
    setCollapsed(next);
  };

  const jump = (index: number) => {
    const scroller = scrollerOf();
    const start = outlineState(editor.state).starts[index];
    if (!scroller || start === undefined) return;
    mark(index);
    quiet.current.clickUntil = performance.now() + CLICK_QUIET;
    jumpToHeading(editor.view, start + 1, scroller);
  };

  if (collapsed) {
    return (
      <div className="outline-strip print-hidden" data-testid="outline">
        <button type="button" className="outline-button" title="展开目录" onClick={() => fold(false)} onMouseDown={(event) => event.preventDefault()}>
          <PanelRightOpen size={14} />
        </button>
      </div>
    );
  }
  return (
    <div className="outline-panel print-hidden" data-testid="outline">
      <div className="outline-header">
        <span className="outline-title">目录</span>
        <button type="button" className="outline-button" title="收起目录" onClick={() => fold(true)} onMouseDown={(event) => event.preventDefault()}>
          <PanelRightClose size={14} />
        </button>
      </div>
      {items.length === 0 ? <div className="outline-empty">暂无标题</div> : <EntryList ref={list} items={items} active={active} onJump={jump} />}
    </div>
  );
}

interface EntryListHandle {
  /** Marks the entry at `index` (none for -1) and scrolls the list to it. */
  mark(index: number): void;
}

/** The first and last row in view, unpadded; drawn with some rows more on each side. */
type RowsInView = readonly [number, number];

function rowsInView(element: HTMLElement): RowsInView {
  const height = element.clientHeight || 600;
  return [Math.floor((element.scrollTop - LIST_PADDING) / ROW_HEIGHT), Math.ceil((element.scrollTop + height) / ROW_HEIGHT)];
}

/** Scrolls `element` so that the row at `index` is in view. */
function keepInView(element: HTMLElement, index: number) {
  const top = LIST_PADDING + index * ROW_HEIGHT;
  if (top < element.scrollTop) element.scrollTop = top - LIST_PADDING;
  else if (top + ROW_HEIGHT > element.scrollTop + element.clientHeight) element.scrollTop = top + ROW_HEIGHT + LIST_PADDING - element.clientHeight;
}

/** Draws the rows in view, and keeps the marked one in view. */
function EntryList({ items, active, onJump, ref }: { items: readonly OutlineItem[]; active: RefObject<number>; onJump(index: number): void; ref: Ref<EntryListHandle> }) {
  const list = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<RowsInView>([0, Math.ceil(600 / ROW_HEIGHT)]);
  // A scroll within the same rows draws nothing anew.
  const measure = useCallback(() => {
    const element = list.current;
    if (!element) return;
    const next = rowsInView(element);
    setView((shown) => (shown[0] === next[0] && shown[1] === next[1] ? shown : next));
  }, []);
  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    if (active.current >= 0) keepInView(element, active.current);
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(element);
    return () => observer?.disconnect();
  }, [active, measure]);
  useImperativeHandle(
    ref,
    () => ({
      mark(index) {
        const element = list.current;
        if (!element) return;
        element.querySelector(".outline-entry.active")?.classList.remove("active");
        if (index < 0) return;
        element.querySelector(`[data-index="${index}"]`)?.classList.add("active");
        keepInView(element, index);
      },
    }),
    [],
  );
  const first = Math.max(0, view[0] - OVERSCAN);
  const last = Math.min(items.length, view[1] + OVERSCAN);
  const rows = [];
  for (let index = first; index < last; index++) {
    rows.push(<Entry key={index} index={index} item={items[index]} active={index === active.current} onJump={onJump} />);
  }
  return (
    <div ref={list} className="outline-list" onScroll={measure}>
      <div className="relative" style={{ height: items.length * ROW_HEIGHT + 2 * LIST_PADDING }}>
        {rows}
      </div>
    </div>
  );
}

const Entry = memo(function Entry(props: { index: number; item: OutlineItem; active: boolean; onJump(index: number): void }) {
  const { item, index } = props;
  return (
    <button
      type="button"
      className={props.active ? "outline-entry active" : "outline-entry"}
      data-index={index}
      data-level={item.level}
      style={{
        top: LIST_PADDING + index * ROW_HEIGHT,
        paddingLeft: 10 + 12 * (item.level - 1),
        fontSize: item.level === 1 ? 13 : 12,
        fontWeight: item.level <= 2 ? 500 : 400,
      }}
      title={item.text}
      onClick={() => props.onJump(index)}
      // The keyboard stays where it was: the editor does not take it on a jump.
      onMouseDown={(event) => event.preventDefault()}
    >
      {item.text === "" ? <span className="outline-untitled">未命名标题</span> : <span className="truncate">{item.text}</span>}
    </button>
  );
});
