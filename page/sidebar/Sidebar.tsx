// The fixed column at the window's left: the opened folder's tree and the recent files. Only the
// rows in view are drawn, so a folder of tens of thousands of entries scrolls as a short one.
import { ChevronDown, ChevronRight, ChevronsDownUp, FilePlus, FolderPlus, RefreshCw } from "lucide-react";
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from "react";
import { baseName, documentBadge } from "../workspace/paths";
import { useWorkspace, useWorkspaceState } from "../views/workspace_context";
import ContextMenu from "./ContextMenu";
import { contextEntries, type ContextActions, type ContextTarget } from "./context_menu";
import type { CreateKind, FolderActions } from "./folder_actions";
import NameInput from "./NameInput";
import { isInputRow, sidebarRows, type PendingCreate, type PendingRename, type Row } from "./rows";
import { buildTree, directoryPaths } from "./tree";
import "./sidebar.css";

export const ROW_HEIGHT = 24;
/** Rows drawn beyond each edge of the view, so that a quick scroll shows no gap. */
const OVERSCAN = 10;
const RECENT_INDENT = 18;

const dirIndent = (depth: number) => 4 + 12 * depth;
const fileIndent = (depth: number) => 8 + 12 * depth;

export interface SidebarProps {
  actions: FolderActions;
  lendKeyboard?: () => () => void;
}

export default function Sidebar({ actions, lendKeyboard }: SidebarProps) {
  const workspace = useWorkspace();
  const style = workspace.pathStyle;
  const openedDir = useWorkspaceState((s) => s.openedDir);
  const dirFiles = useWorkspaceState((s) => s.dirFiles);
  const recentFiles = useWorkspaceState((s) => s.recentFiles);
  const currentFile = useWorkspaceState((s) => s.currentFile);
  const tabs = useWorkspaceState((s) => s.tabs);
  const modifiedPaths = useMemo(() => new Set(tabs.filter((tab) => tab.isModified).map((tab) => tab.path)), [tabs]);

  const tree = useMemo(() => (openedDir === null ? null : buildTree(openedDir, dirFiles, style)), [openedDir, dirFiles, style]);
  // A newly opened folder opens whole; a listing of the same folder again keeps what was open.
  const [expansion, setExpansion] = useState<{ dir: string | null; paths: ReadonlySet<string> }>({ dir: null, paths: new Set() });
  let expanded = expansion.paths;
  if (expansion.dir !== openedDir && tree) {
    expanded = new Set(directoryPaths(tree));
    setExpansion({ dir: openedDir, paths: expanded });
  }
  const setExpanded = useCallback((change: (paths: Set<string>) => void) => {
    setExpansion((current) => {
      const paths = new Set(current.paths);
      change(paths);
      return { ...current, paths };
    });
  }, []);

  const [create, setCreate] = useState<PendingCreate | null>(null);
  const [rename, setRename] = useState<PendingRename | null>(null);
  const [recentCollapsed, setRecentCollapsed] = useState(false);
  const [menu, setMenu] = useState<ContextTarget | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);

  const rows = useMemo(
    () => sidebarRows({ tree, expanded, create, rename, recentFiles, recentCollapsed, baseName: (path) => baseName(path, style) }),
    [tree, expanded, create, rename, recentFiles, recentCollapsed, style],
  );

  const startCreate = useCallback(
    (dir: string, kind: CreateKind) => {
      setExpanded((paths) => paths.add(dir));
      setCreate((current) => ({ dir, kind, nonce: (current?.nonce ?? 0) + 1 }));
    },
    [setExpanded],
  );

  const commitCreate = async (pending: PendingCreate, name: string) => {
    if (name === "") return setCreate(null);
    const created = await actions.create(pending.kind, pending.dir, name);
    // A failed attempt gives a fresh, empty input in the same place.
    setCreate((current) => (current !== pending ? current : created ? null : { ...pending, nonce: pending.nonce + 1 }));
  };

  const commitRename = (path: string, name: string) => {
    setRename(null);
    if (name === "" || name === baseName(path, style)) return;
    void actions.rename(path, name).then((newPath) => {
      if (newPath === null) return;
      // What was open below a renamed folder stays open under its new path.
      setExpanded((paths) => {
        for (const old of [...paths]) {
          if (old === path || old.startsWith(path + (style === "windows" ? "\\" : "/"))) {
            paths.delete(old);
            paths.add(newPath + old.slice(path.length));
          }
        }
      });
    });
  };

  const menuActions: ContextActions = {
    startCreate,
    startRename: (path, place) => setRename({ path, place }),
    open: (path) => void workspace.openPath(path),
    copy: (text) => actions.copy(text),
    reveal: (path) => void actions.reveal(path),
    delete: (path) => void actions.delete(path),
    removeFromRecent: (path) => actions.removeFromRecent(path),
    baseName: (path) => baseName(path, style),
  };

  const openMenu = (event: ReactMouseEvent, target: Omit<ContextTarget, "x" | "y" | "inRecent">) => {
    event.preventDefault();
    event.stopPropagation();
    const inRecent = target.path !== undefined && recentFiles.includes(target.path);
    setMenu({ ...target, x: event.clientX, y: event.clientY, inRecent });
  };

  const drawRow = (row: Row): ReactNode => {
    switch (row.kind) {
      case "dir":
        return (
          <div
            className="sidebar-row sidebar-dir"
            style={{ paddingLeft: dirIndent(row.depth) }}
            title={row.node.path}
            onClick={() => setExpanded((paths) => (paths.has(row.node.path) ? paths.delete(row.node.path) : paths.add(row.node.path)))}
            onContextMenu={(event) => openMenu(event, { path: row.node.path, isDir: true, place: "tree" })}
          >
            {row.expanded ? <ChevronDown size={12} className="shrink-0" /> : <ChevronRight size={12} className="shrink-0" />}
            <span className="truncate">{row.node.name}</span>
          </div>
        );
      case "file": {
        const current = row.path === currentFile;
        const badge = documentBadge(row.path, style);
        return (
          <div
            className={current ? "sidebar-row sidebar-file current" : "sidebar-row sidebar-file"}
            style={{ paddingLeft: row.place === "recent" ? RECENT_INDENT : fileIndent(row.depth) }}
            title={row.path}
            data-path={row.path}
            onClick={() => void workspace.openPath(row.path)}
            onContextMenu={(event) => openMenu(event, { path: row.path, isDir: false, place: row.place })}
          >
            {modifiedPaths.has(row.path) && <span className="sidebar-modified">*</span>}
            {badge && <span className="sidebar-badge">{badge}</span>}
            <span className="truncate">{row.name}</span>
          </div>
        );
      }
      case "create":
        return (
          <NameInput
            key={`create-${row.dir}-${row.nonce}`}
            initial=""
            indent={fileIndent(row.depth)}
            placeholder={row.createKind === "file" ? "新建文件名" : "新建文件夹名"}
            badge={row.createKind === "file" ? "M" : undefined}
            lendKeyboard={lendKeyboard}
            onCommit={(name) => void commitCreate(create!, name)}
            onCancel={() => setCreate(null)}
          />
        );
      case "rename":
        return (
          <NameInput
            key={`rename-${row.path}`}
            initial={row.name}
            indent={row.place === "recent" ? RECENT_INDENT : row.isDir ? dirIndent(row.depth) : fileIndent(row.depth)}
            badge={row.isDir ? undefined : documentBadge(row.path, style) || undefined}
            lendKeyboard={lendKeyboard}
            onCommit={(name) => commitRename(row.path, name)}
            onCancel={() => setRename(null)}
          />
        );
      case "empty":
        return <div className="sidebar-empty">空目录</div>;
      case "recent-header":
        return (
          <div className="sidebar-row sidebar-recent-header" onClick={() => setRecentCollapsed(!recentCollapsed)}>
            {row.collapsed ? <ChevronRight size={12} className="shrink-0" /> : <ChevronDown size={12} className="shrink-0" />}
            <span>最近打开</span>
          </div>
        );
    }
  };

  return (
    <aside className="sidebar print-hidden" data-testid="sidebar">
      <div className="sidebar-header">
        {openedDir === null ? (
          <span className="sidebar-title">资源管理器</span>
        ) : (
          <>
            <HeaderButton title="新建文件" onClick={() => startCreate(openedDir, "file")}>
              <FilePlus size={14} />
            </HeaderButton>
            <HeaderButton title="新建文件夹" onClick={() => startCreate(openedDir, "dir")}>
              <FolderPlus size={14} />
            </HeaderButton>
            <div className="grow" />
            <HeaderButton title="刷新" onClick={() => void actions.refresh()}>
              <RefreshCw size={14} />
            </HeaderButton>
            <HeaderButton title="折叠全部" onClick={() => setExpanded((paths) => paths.clear())}>
              <ChevronsDownUp size={14} />
            </HeaderButton>
          </>
        )}
      </div>
      <RowList rows={rows} drawRow={drawRow} onBlankMenu={(event) => (openedDir === null ? undefined : openMenu(event, { isDir: true, place: "tree" }))} />
      {menu && <ContextMenu x={menu.x} y={menu.y} entries={contextEntries(menu, openedDir, menuActions)} onClose={closeMenu} />}
    </aside>
  );
}

function HeaderButton(props: { title: string; onClick(): void; children: ReactNode }) {
  return (
    <button type="button" className="sidebar-header-button" title={props.title} onClick={props.onClick} onMouseDown={(event) => event.preventDefault()}>
      {props.children}
    </button>
  );
}

/** The first and last row in view; drawn with some rows more on each side. */
type RowsInView = readonly [number, number];

/** The scrolling list; draws the rows in view and the rows holding an input, wherever they are. */
function RowList(props: { rows: Row[]; drawRow(row: Row): ReactNode; onBlankMenu(event: ReactMouseEvent): void }) {
  const list = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<RowsInView>([0, Math.ceil(800 / ROW_HEIGHT)]);
  // A scroll within the same rows draws nothing anew.
  const measure = useCallback(() => {
    const element = list.current;
    if (!element) return;
    const height = element.clientHeight || 800;
    const next: RowsInView = [Math.floor(element.scrollTop / ROW_HEIGHT), Math.ceil((element.scrollTop + height) / ROW_HEIGHT)];
    setView((shown) => (shown[0] === next[0] && shown[1] === next[1] ? shown : next));
  }, []);
  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(element);
    return () => observer?.disconnect();
  }, [measure]);
  const { rows } = props;
  const inputRows = useMemo(() => rows.flatMap((row, index) => (isInputRow(row) ? [index] : [])), [rows]);
  const first = Math.max(0, view[0] - OVERSCAN);
  const last = Math.min(rows.length, view[1] + OVERSCAN);
  const drawn = inputRows.filter((index) => index < first || index >= last);
  for (let index = first; index < last; index++) drawn.push(index);
  return (
    <div
      ref={list}
      className="sidebar-list"
      onScroll={measure}
      onContextMenu={(event) => {
        event.preventDefault();
        props.onBlankMenu(event);
      }}
    >
      <div className="relative" style={{ height: rows.length * ROW_HEIGHT }}>
        {drawn.map((index) => (
          <div key={rowKey(rows[index], index)} className="sidebar-slot" style={{ top: index * ROW_HEIGHT, height: ROW_HEIGHT }}>
            {props.drawRow(rows[index])}
          </div>
        ))}
      </div>
    </div>
  );
}

function rowKey(row: Row, index: number): string {
  switch (row.kind) {
    case "dir":
      return `d:${row.node.path}`;
    case "file":
      return `${row.place}:${row.path}`;
    case "create":
      return `c:${row.dir}:${row.nonce}`;
    case "rename":
      return `r:${row.place}:${row.path}`;
    default:
      return `${row.kind}:${index}`;
  }
}
