import { describe, expect, it } from "vitest";
import { buildTree, directoryPaths, type TreeNode } from "./tree";

const file = (path: string) => ({ path, is_dir: false });
const dir = (path: string) => ({ path, is_dir: true });

/** The tree as indented lines: "name/" for directories. */
function outline(node: TreeNode, depth = 0): string[] {
  return [`${"  ".repeat(depth)}${node.name}${node.isDir ? "/" : ""}`, ...node.children.flatMap((child) => outline(child, depth + 1))];
}

describe("building the folder tree", () => {
  it("puts entries of any letter case below the root and merges names that differ only in case", () => {
    const root = buildTree("C:\\Notes", [file("c:\\notes\\A.md"), file("C:\\Notes\\a.MD"), dir("C:\\NOTES\\sub"), file("C:\\Notes\\SUB\\b.md"), file("D:\\other\\x.md")]);
    expect(outline(root)).toEqual(["Notes/", "  sub/", "    b.md", "  A.md"]);
    // The first spelling names the node; paths are built from the root's own spelling.
    expect(root.children[0].path).toBe("C:\\Notes\\sub");
    expect(root.children[0].children[0].path).toBe("C:\\Notes\\sub\\b.md");
  });

  it("sorts directories first, then by Chinese collation, at every level", () => {
    const names = ["zoo.md", "章节.md", "Banana.md", "apple.md", "阿.md"];
    const root = buildTree("/n", [...names.map((name) => file(`/n/${name}`)), dir("/n/Zeta"), file("/n/beta/Y.md"), file("/n/beta/x.md")], "posix");
    const order = root.children.map((child) => child.name);
    expect(order.slice(0, 2)).toEqual(["beta", "Zeta"]);
    // Letter case does not split the Latin names, and Chinese names go by their reading.
    const latin = order.filter((name) => /^[a-z]/i.test(name) && name.endsWith(".md"));
    expect(latin).toEqual(["apple.md", "Banana.md", "zoo.md"]);
    expect(order.indexOf("阿.md")).toBeLessThan(order.indexOf("章节.md"));
    expect(root.children[0].children.map((child) => child.name)).toEqual(["x.md", "Y.md"]);
  });

  it.each([
    ["C:\\Notes\\", "C:\\Notes\\a.md", "Notes\\"],
    ["C:\\Notes\\/", "C:\\Notes\\a.md", "C:\\Notes\\/"],
    ["C:\\", "C:\\a.md", "C:\\"],
  ])("strips trailing separators from %j to match the listing", (opened, listed, name) => {
    const root = buildTree(opened, [file(listed)]);
    expect(root.path).toBe(opened);
    expect(root.children.map((child) => child.path)).toEqual([listed]);
    // The root's name is its base name, or the whole path when that is empty.
    expect(root.name).toBe(name === "Notes\\" ? opened : name);
  });

  it("makes every folder on the way a directory, and a listed empty folder one without children", () => {
    const root = buildTree("/n", [file("/n/a/b/c.md"), dir("/n/empty")], "posix");
    expect(outline(root)).toEqual(["n/", "  a/", "    b/", "      c.md", "  empty/"]);
    expect(directoryPaths(root)).toEqual(["/n", "/n/a", "/n/a/b", "/n/empty"]);
  });

  it("an empty listing gives the root alone, named by the whole path when it has no base name", () => {
    expect(buildTree("/", [], "posix")).toEqual({ name: "/", path: "/", isDir: true, children: [] });
  });

  it("keeps a backslash as a name character in POSIX paths", () => {
    const root = buildTree("/n", [file("/n/a\\b.md")], "posix");
    expect(outline(root)).toEqual(["n/", "  a\\b.md"]);
  });
});
