import { describe, expect, it } from "vitest";
import { handleDrop, type DropTargets, type PathInfo } from "./drop";

function targets(infos: Record<string, PathInfo | Error>, patch: Partial<DropTargets> = {}) {
  const log: string[] = [];
  const t: DropTargets = {
    pathStyle: "posix",
    pathInfo: async (path) => {
      log.push(`info ${path}`);
      const info = infos[path];
      if (info instanceof Error) throw info;
      return info ?? { exists: false, is_dir: false };
    },
    openFolder: async (path) => void log.push(`folder ${path}`),
    openPath: async (path) => {
      await Promise.resolve();
      log.push(`open ${path}`);
    },
    importImage: async (path) => void log.push(`image ${path}`),
    hasDocument: () => true,
    message: (text) => void log.push(`message ${text}`),
    ...patch,
  };
  return { t, log };
}

const file = { exists: true, is_dir: false };

describe("dropped items", () => {
  it("are handled one after the other in the order given, each failing on its own", async () => {
    const { t, log } = targets({
      "/d": { exists: true, is_dir: true },
      "/d/a.md": file,
      "/broken.md": new Error("denied"),
      "/d/x.zip": file,
      "/d/p.PNG": file,
      "/d/b.txt": file,
    });
    await handleDrop(["/d", "/d/a.md", "/broken.md", "/gone.md", "/d/x.zip", "/d/p.PNG", "/d/b.txt"], t);
    expect(log).toEqual([
      "info /d", "folder /d",
      "info /d/a.md", "open /d/a.md",
      "info /broken.md", "message 无法读取「broken.md」: denied\n路径: /broken.md",
      "info /gone.md",
      "info /d/x.zip", "message 不支持的文件类型: x.zip\n路径: /d/x.zip",
      "info /d/p.PNG", "image /d/p.PNG",
      "info /d/b.txt", "open /d/b.txt",
    ]);
  });

  it("ask for a document before an image, and report an opening that throws", async () => {
    const { t, log } = targets(
      { "/p.jpg": file, "/a.markdown": file },
      { hasDocument: () => false, openPath: async () => Promise.reject(new Error("boom")) },
    );
    await handleDrop(["/p.jpg", "/a.markdown"], t);
    expect(log.filter((line) => line.startsWith("message"))).toEqual([
      "message 请先打开或新建一个文件，再拖入图片",
      "message 打开「a.markdown」失败: boom\n路径: /a.markdown",
    ]);
  });
});
