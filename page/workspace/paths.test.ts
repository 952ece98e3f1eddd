import { describe, expect, it } from "vitest";
import { baseName, documentBadge, fileExtension, parentDir } from "./paths";

describe("path helpers", () => {
  it.each([
    ["C:\\docs\\a.md", "windows", "a.md", "md", "C:\\docs"],
    ["C:/docs/a.md", "windows", "a.md", "md", "C:\\docs"],
    ["C:\\docs/sub\\A.MD", "windows", "A.MD", "md", "C:\\docs\\sub"],
    ["README", "windows", "README", "", ""],
    ["x.tar.gz", "windows", "x.tar.gz", "gz", ""],
    ["C:\\docs\\", "windows", "C:\\docs\\", "", "C:\\docs"],
    ["note.", "windows", "note.", "", ""],
    ["/home/u/a.md", "posix", "a.md", "md", "/home/u"],
    ["/a.txt", "posix", "a.txt", "txt", "/"],
    ["/home/u/we\\ird.md", "posix", "we\\ird.md", "md", "/home/u"],
    ["未命名1.md", "posix", "未命名1.md", "md", ""],
  ] as const)("%s (%s)", (path, style, base, ext, dir) => {
    expect(baseName(path, style)).toBe(base);
    expect(fileExtension(path, style)).toBe(ext);
    expect(parentDir(path, style)).toBe(dir);
  });

  it.each([
    ["a.md", "M"],
    ["a.Markdown", "M"],
    ["a.txt", "T"],
    ["a.rst", ""],
  ])("badge of %s is %j", (path, badge) => expect(documentBadge(path)).toBe(badge));
});
