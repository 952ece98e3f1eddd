// The table of contents at the right edge while a document is shown: the headings of levels 1 to
// 5, the one being read marked, a click jumping to it. Folds into a strip; the fold is remembered.
import type { Editor } from "@tiptap/core";
import { PanelRightClose, PanelRightOpen } from "lucide-react";
import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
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
  const [active, setActive] = useState(-1);
  const quiet = useRef({ switchUntil: 0, clickUntil: 0 });

  // A document switch marks its first heading at once and lets tracking rest for a moment.
  const seenFile = useRef<string | null | undefined>(undefined);
  if (seenFile.current !== currentFile) {
    seenFile.current = currentFile;
    quiet.current.switchUntil = performance.now() + SWITCH_QUIET;
    const first = items.length > 0 ? 0 : -1;
    if (active !== first) setActive(first);
  }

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
    setActive(headingAtLine(editor.view, starts, line));
  }, [editor]);

  // At most one tracking run per frame while the editor area scrolls.
  useEffect(() => {
    const scroller = scrollerOf();
    if (!scroller) return;
    let frame: number | null = null;
    const onScroll = () => {
      if (frame !== null) cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        frame = null;
        track();
      });
    };
    scroller.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      scroller.removeEventListener("scroll", onScroll);
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [track]);

  // A changed list, or the panel opened again, is tracked once it is drawn.
  useEffect(() => {
    const frame = requestAnimationFrame(track);
    return () => cancelAnimationFrame(frame);
  }, [items, track, collapsed]);

  const fold = (next: boolean) => {
    storage.setItem(COLLAPSED_KEY, next ? "1" : "0");
    setCollapsed(next);
  };

  const jump = (index: number) => {
    const scroller = scrollerOf();
    const start = outlineState(editor.state).starts[index];
    if (!scroller || start === undefined) return;
    setActive(index);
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
      {items.length === 0 ? <div className="outline-empty">暂无标题</div> : <EntryList items={items} active={active} onJump={jump} />}
    </div>
  );
}

/** Draws the rows in view, and keeps the marked one in view. */
function EntryList({ items, active, onJump }: { items: readonly OutlineItem[]; active: number; onJump(index: number): void }) {
  const list = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 600 });
  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    const measure = () => setView({ top: element.scrollTop, height: element.clientHeight || 600 });
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(element);
    return () => observer?.disconnect();
  }, []);
  useLayoutEffect(() => {
    const element = list.current;
    if (!element || active < 0) return;
    const top = LIST_PADDING + active * ROW_HEIGHT;
    if (top < element.scrollTop) element.scrollTop = top - LIST_PADDING;
    else if (top + ROW_HEIGHT > element.scrollTop + element.clientHeight) element.scrollTop = top + ROW_HEIGHT + LIST_PADDING - element.clientHeight;
  }, [active]);
  const first = Math.max(0, Math.floor((view.top - LIST_PADDING) / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(items.length, Math.ceil((view.top + view.height) / ROW_HEIGHT) + OVERSCAN);
  const rows = [];
  for (let index = first; index < last; index++) {
    rows.push(<Entry key={index} index={index} item={items[index]} active={index === active} onJump={onJump} />);
  }
  return (
    <div ref={list} className="outline-list" onScroll={(event) => setView({ top: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight || 600 })}>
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
