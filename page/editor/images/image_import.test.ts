import { describe, expect, it } from "vitest";
import { createImageImport, SAVE_FIRST_MESSAGE, type ImageImportPorts } from "./image_import";

/** A host with a file system of names, a shown document and a log of what the user sees. */
function fakeHost(options: { document?: string | null; untitled?: boolean; files?: string[] } = {}) {
  const files = new Map<string, Uint8Array>((options.files ?? []).map((path) => [path, Uint8Array.of(1)]));
  const log: string[] = [];
  const state = { document: options.document === undefined ? "/docs/a.md" : options.document, untitled: options.untitled ?? false };
  let saveAsAnswer: string | null = null;
  const ports: ImageImportPorts = {
    pathStyle: "posix",
    currentFile: () => state.document,
    isNewDocument: () => state.untitled,
    saveAs: async () => {
      log.push("save dialog");
      if (saveAsAnswer !== null) Object.assign(state, { document: saveAsAnswer, untitled: false });
    },
    // Each check waits a turn, so that imports running side by side would interleave.
    pathExists: async (path) => {
      await new Promise((resolve) => setTimeout(resolve, 1));
      if (path.includes("unreadable")) throw "拒绝访问";
      return files.has(path);
    },
    saveImageFile: async (path, bytes) => {
      if (path.includes("readonly")) throw "只读";
      files.set(path, bytes);
    },
    readImageFile: async (path) => {
      const bytes = files.get(path);
      if (!bytes) throw "文件不存在";
      return bytes;
    },
    insertImage: (path) => void log.push(`insert ${path}`),
    message: (text) => void log.push(`message ${text}`),
    chooseFiles: async () => null,
  };
  return { ports, files, log, state, answerSaveAs: (path: string) => (saveAsAnswer = path) };
}

const file = (name: string, type = "", bytes = Uint8Array.of(7, 8)) => new File([bytes], name, { type });

describe("importing images", () => {
  it("stores each import under the next free name, also imports started side by side", async () => {
    const host = fakeHost({ files: ["/docs/assets/image.png"] });
    const images = createImageImport(host.ports);
    await Promise.all([images.importImageFile(file("image.png")), images.importImageFile(file("image.png")), images.importImageFile(file("photo.JPEG"))]);
    expect(host.log).toEqual(["insert /docs/assets/image-1.png", "insert /docs/assets/image-2.png", "insert /docs/assets/photo.jpg"]);
    expect(Array.from(host.files.get("/docs/assets/image-2.png")!)).toEqual([7, 8]);
  });

  it("asks for a place for an untitled document first, and stops with a message when none is given", async () => {
    const host = fakeHost({ document: "未命名.md", untitled: true });
    const images = createImageImport(host.ports);
    await images.importImageFile(file("a.png"));
    await images.importImageFile(file("b.png"));
    expect(host.log).toEqual(["save dialog", `message ${SAVE_FIRST_MESSAGE}`, "save dialog", `message ${SAVE_FIRST_MESSAGE}`]);
    expect(host.files.size).toBe(0);

    host.answerSaveAs("/chosen/new.md");
    await images.importImageFile(file("a.png"));
    expect(host.log.slice(4)).toEqual(["save dialog", "insert /chosen/assets/a.png"]);

    const nothingShown = fakeHost({ document: null });
    await createImageImport(nothingShown.ports).importImageFile(file("a.png"));
    expect(nothingShown.log).toEqual(["save dialog", `message ${SAVE_FIRST_MESSAGE}`]);
  });

  it("reads an image from a path and stores it with its name and the MIME type of its extension", async () => {
    const host = fakeHost({ files: ["/pictures/README", "/pictures/Shot.JPEG"] });
    const images = createImageImport(host.ports);
    await images.importImageFromPath("/pictures/README");
    await images.importImageFromPath("/pictures/Shot.JPEG");
    expect(host.log).toEqual(["insert /docs/assets/README.png", "insert /docs/assets/Shot.jpg"]);
  });

  it("reports each failure with its own message and inserts nothing", async () => {
    const readonly = fakeHost({ document: "/readonly/a.md", files: ["/x/p.png"] });
    await createImageImport(readonly.ports).importImageFromPath("/x/p.png");
    expect(readonly.log).toEqual(["message 图片保存失败: 只读"]);

    const missing = fakeHost();
    await createImageImport(missing.ports).importImageFromPath("/x/gone.png");
    expect(missing.log).toEqual(["message 读取图片失败: 文件不存在"]);

    // A failed name check ends the import without the save message: a path's import reports it,
    // a paste's caller gets the failure.
    const unreadable = fakeHost({ document: "/unreadable/a.md", files: ["/x/p.png"] });
    const images = createImageImport(unreadable.ports);
    await images.importImageFromPath("/x/p.png");
    await expect(images.importImageFile(file("q.png"))).rejects.toBe("拒绝访问");
    expect(unreadable.log).toEqual(["message 读取图片失败: 拒绝访问"]);
    expect(unreadable.files.size).toBe(1);

    // An import after a failed one still runs.
    unreadable.state.document = "/docs/a.md";
    await images.importImageFile(file("q.png"));
    expect(unreadable.log[unreadable.log.length - 1]).toBe("insert /docs/assets/q.png");
  });

  it("imports the chosen files one after another in the order given", async () => {
    const host = fakeHost({ files: ["/p/b.gif", "/p/a.png"] });
    const chosen: string[][] = [];
    const images = createImageImport({
      ...host.ports,
      chooseFiles: async (filter) => {
        chosen.push(filter.extensions);
        return chosen.length === 1 ? ["/p/b.gif", "/p/a.png"] : null;
      },
    });
    await images.insertLocalImages();
    await images.insertLocalImages();
    expect(chosen[0]).toEqual(["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg"]);
    expect(host.log).toEqual(["insert /docs/assets/b.gif", "insert /docs/assets/a.png"]);
  });
});
