// The sidebar's three context menus as data, and where a menu opens so that it stays inside the
// window.
import type { CreateKind } from "./folder_actions";

export type ContextEntry = { separator: true } | { separator?: false; label: string; danger?: boolean; run: () => void };

/** An open menu: window coordinates and what was clicked (no path for the blank area). */
export interface ContextTarget {
  x: number;
  y: number;
  path?: string;
  isDir: boolean;
  inRecent: boolean;
  place: "tree" | "recent";
}

export interface ContextActions {
  startCreate(dir: string, kind: CreateKind): void;
  startRename(path: string, place: "tree" | "recent"): void;
  open(path: string): void;
  copy(text: string): void;
  reveal(path: string): void;
  delete(path: string): void;
  removeFromRecent(path: string): void;
  baseName(path: string): string;
}

export const MENU_WIDTH = 200;
const ENTRY_HEIGHT = 28;

const separator: ContextEntry = { separator: true };

export function contextEntries(target: ContextTarget, openedDir: string | null, act: ContextActions): ContextEntry[] {
  const { path } = target;
  if (path === undefined) {
    if (openedDir === null) return [];
    return [
      { label: "新建文件", run: () => act.startCreate(openedDir, "file") },
      { label: "新建文件夹", run: () => act.startCreate(openedDir, "dir") },
    ];
  }
  if (target.isDir) {
    return [
      { label: "新建文件", run: () => act.startCreate(path, "file") },
      { label: "新建文件夹", run: () => act.startCreate(path, "dir") },
      separator,
      { label: "重命名", run: () => act.startRename(path, target.place) },
      { label: "复制路径", run: () => act.copy(path) },
      { label: "在文件资源管理器中显示", run: () => act.reveal(path) },
      separator,
      { label: "删除", danger: true, run: () => act.delete(path) },
    ];
  }
  return [
    { label: "打开", run: () => act.open(path) },
    { label: "在文件资源管理器中显示", run: () => act.reveal(path) },
    { label: "复制路径", run: () => act.copy(path) },
    { label: "复制文件名", run: () => act.copy(act.baseName(path)) },
    separator,
    { label: "重命名", run: () => act.startRename(path, target.place) },
    ...(target.inRecent ? [{ label: "从最近列表中移除", run: () => act.removeFromRecent(path) }] : []),
    separator,
    { label: "删除", danger: true, run: () => act.delete(path) },
  ];
}

/** The menu's top left corner: at the mouse, moved left and up as far as the window's edges ask. */
export function menuPlacement(x: number, y: number, entries: number, windowWidth: number, windowHeight: number): { left: number; top: number } {
  const height = entries * ENTRY_HEIGHT + 16;
  return {
    left: Math.max(0, Math.min(x, windowWidth - MENU_WIDTH - 4)),
    top: Math.max(0, Math.min(y, windowHeight - height - 4)),
  };
}
