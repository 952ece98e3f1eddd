// One tab per open document, above the document; a click shows it, its button closes it.
import { X } from "lucide-react";
import { useLayoutEffect, useRef, useState, type WheelEvent } from "react";
import { baseName } from "../workspace/paths";
import type { DocumentTab } from "../workspace/workspace";
import { useWorkspace, useWorkspaceState } from "./workspace_context";

export default function TabBar() {
  const tabs = useWorkspaceState((s) => s.tabs);
  const currentFile = useWorkspaceState((s) => s.currentFile);
  const strip = useRef<HTMLDivElement>(null);
  // The shown tab is always in view, however many tabs there are.
  useLayoutEffect(() => {
    const shown = strip.current?.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]');
    if (strip.current && shown) scrollIntoStrip(strip.current, shown);
  }, [currentFile, tabs.length]);
  if (tabs.length === 0) return null;

  // The vertical wheel scrolls the strip sideways.
  const onWheel = (event: WheelEvent<HTMLDivElement>) => {
    event.currentTarget.scrollLeft += event.deltaY;
  };

  return (
    <div
      ref={strip}
      role="tablist"
      className="tab-strip print-hidden relative flex h-9 shrink-0 items-end overflow-x-auto overflow-y-hidden"
      style={{ background: "var(--bg-secondary)" }}
      onWheel={onWheel}
      // A press on a tab or its close button leaves the keyboard with the document.
      onMouseDown={(event) => event.preventDefault()}
    >
      {tabs.map((tab) => (
        <Tab key={tab.path} tab={tab} active={tab.path === currentFile} />
      ))}
      <div className="h-full grow" style={{ borderBottom: "1px solid var(--border-color)" }} />
    </div>
  );
}

/** Scrolls the strip sideways, as little as it takes, so that the whole tab shows. */
export function scrollIntoStrip(strip: HTMLElement, tab: HTMLElement): void {
  const start = tab.offsetLeft;
  const end = start + tab.offsetWidth;
  if (start < strip.scrollLeft) strip.scrollLeft = start;
  else if (end > strip.scrollLeft + strip.clientWidth) strip.scrollLeft = end - strip.clientWidth;
}

function Tab({ tab, active }: { tab: DocumentTab; active: boolean }) {
  const workspace = useWorkspace();
  const [hovered, setHovered] = useState(false);
  return (
    <div
      role="tab"
      aria-selected={active}
      title={tab.path}
      data-path={tab.path}
      className="flex h-full shrink-0 cursor-pointer items-center"
      style={{
        minWidth: 90,
        maxWidth: 160,
        fontSize: 12,
        padding: "0 8px 0 12px",
        gap: 6,
        color: active ? "var(--text-primary)" : "var(--text-tertiary)",
        background: active ? "var(--bg-editor)" : hovered ? "var(--bg-hover)" : "transparent",
        borderBottom: active ? "none" : "1px solid var(--border-color)",
      }}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onClick={() => workspace.switchTab(tab.path)}
    >
      <span className="min-w-0 grow truncate">{baseName(tab.path, workspace.pathStyle)}</span>
      <button
        type="button"
        title="关闭"
        aria-label="关闭"
        className="flex h-4 w-4 shrink-0 items-center justify-center"
        onClick={(event) => {
          event.stopPropagation();
          void workspace.closeTab(tab.path);
        }}
      >
        {hovered ? (
          <X size={12} />
        ) : (
          // Always there and only shown when modified: the first keystroke in a document then
          // repaints the tab instead of laying the window out again.
          <span
            className="modified-mark"
            style={{ color: "#DC2626", fontSize: 12, fontWeight: 700, visibility: tab.isModified ? "visible" : "hidden" }}
          >
            *
          </span>
        )}
      </button>
    </div>
  );
}
