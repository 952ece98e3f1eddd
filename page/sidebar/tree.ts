// The folder tree built from a listing: entries matched below the opened folder without regard to
// letter case, directories first, names in Chinese collation order.
import { separatorOf, type PathStyle } from "../bridge/path_style";
import { baseName } from "../workspace/paths";
import type { DirEntry } from "../workspace/workspace";

export interface TreeNode {
  name: string;
  path: string;
  isDir: boolean;
  children: TreeNode[];
}

const collator = new Intl.Collator("zh-CN");

/** Trailing separators a folder path may be written with; "/" counts in both styles. */
const TRAILING = /[\\/]+$/;

/** The separators a listed path is split at: both in Windows style, "/" alone in POSIX style. */
const splitter = (style: PathStyle) => (style === "windows" ? /[\\/]/ : /\//);

export function buildTree(openedDir: string, entries: readonly DirEntry[], style: PathStyle = "windows"): TreeNode {
  const separator = separatorOf(style);
  const root: TreeNode = { name: baseName(openedDir, style), path: openedDir, isDir: true, children: [] };
  const prefix = (openedDir.replace(TRAILING, "") + separator).toLowerCase();
  const split = splitter(style);
  // Children by lower-cased name, so that a listing of thousands of entries finds them at once.
  const index = new Map<TreeNode, Map<string, TreeNode>>();
  const childrenOf = (node: TreeNode) => {
    let found = index.get(node);
    if (!found) index.set(node, (found = new Map()));
    return found;
  };
  for (const entry of entries) {
    if (!entry.path.toLowerCase().startsWith(prefix)) continue;
    const segments = entry.path.slice(prefix.length).split(split);
    let node = root;
    segments.forEach((segment, at) => {
      const last = at === segments.length - 1;
      const key = segment.toLowerCase();
      const known = childrenOf(node);
      let child = known.get(key);
      if (!child) {
        child = { name: segment, path: node.path.replace(TRAILING, "") + separator + segment, isDir: false, children: [] };
        known.set(key, child);
        node.children.push(child);
      }
      if (!last || entry.is_dir) child.isDir = true;
      node = child;
    });
  }
  sortTree(root);
  return root;
}

function sortTree(node: TreeNode): void {
  node.children.sort((a, b) => (a.isDir === b.isDir ? collator.compare(a.name, b.name) : a.isDir ? -1 : 1));
  for (const child of node.children) if (child.children.length > 0) sortTree(child);
}

/** The paths of every directory of the tree, the root included. */
export function directoryPaths(root: TreeNode): string[] {
  const paths: string[] = [];
  const walk = (node: TreeNode) => {
    if (!node.isDir) return;
    paths.push(node.path);
    node.children.forEach(walk);
  };
  walk(root);
  return paths;
}
