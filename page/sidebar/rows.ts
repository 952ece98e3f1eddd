// The sidebar's list as a flat run of rows, so that only the rows in view need to be drawn: the
// tree depth first (children of expanded directories, then a pending create's input), then the
// recent section.
import type { CreateKind } from "./folder_actions";
import type { TreeNode } from "./tree";

export interface PendingCreate {
  dir: string;
  kind: CreateKind;
  /** Renews the input after a failed attempt. */
  nonce: number;
}

/** The item whose row is an input; `place` tells whether the rename began in the tree or the recent list. */
export interface PendingRename {
  path: string;
  place: "tree" | "recent";
}

export type Row =
  | { kind: "dir"; node: TreeNode; depth: number; expanded: boolean }
  | { kind: "file"; path: string; name: string; depth: number; place: "tree" | "recent" }
  | { kind: "create"; dir: string; createKind: CreateKind; nonce: number; depth: number }
  | { kind: "rename"; path: string; name: string; isDir: boolean; depth: number; place: "tree" | "recent" }
  | { kind: "empty" }
  | { kind: "recent-header"; collapsed: boolean };

export interface RowInputs {
  tree: TreeNode | null;
  expanded: ReadonlySet<string>;
  create: PendingCreate | null;
  rename: PendingRename | null;
  recentFiles: readonly string[];
  recentCollapsed: boolean;
  baseName(path: string): string;
}

export function sidebarRows(inputs: RowInputs): Row[] {
  const { tree, expanded, create, rename } = inputs;
  const rows: Row[] = [];
  const renaming = (path: string, place: "tree" | "recent") => rename !== null && rename.place === place && rename.path === path;
  const walk = (node: TreeNode, depth: number) => {
    if (renaming(node.path, "tree")) {
      rows.push({ kind: "rename", path: node.path, name: node.name, isDir: node.isDir, depth, place: "tree" });
    } else if (!node.isDir) {
      rows.push({ kind: "file", path: node.path, name: node.name, depth, place: "tree" });
    } else {
      rows.push({ kind: "dir", node, depth, expanded: expanded.has(node.path) });
    }
    if (depth === 0 && node.children.length === 0) rows.push({ kind: "empty" });
    if (!node.isDir || !expanded.has(node.path)) return;
    for (const child of node.children) walk(child, depth + 1);
    if (create !== null && create.dir === node.path) {
      rows.push({ kind: "create", dir: node.path, createKind: create.kind, nonce: create.nonce, depth: depth + 1 });
    }
  };
  if (tree) walk(tree, 0);
  if (inputs.recentFiles.length > 0) {
    rows.push({ kind: "recent-header", collapsed: inputs.recentCollapsed });
    if (!inputs.recentCollapsed) {
      for (const path of inputs.recentFiles) {
        const name = inputs.baseName(path);
        rows.push(
          renaming(path, "recent")
            ? { kind: "rename", path, name, isDir: false, depth: 0, place: "recent" }
            : { kind: "file", path, name, depth: 0, place: "recent" },
        );
      }
    }
  }
  return rows;
}

export function isInputRow(row: Row): boolean {
  return row.kind === "create" || row.kind === "rename";
}
