// Items dropped onto the window, handled strictly one after the other in the order given; each
// fails on its own with its message and the others still go on.
import type { PathStyle } from "../bridge/path_style";
import { baseName, fileExtension } from "./paths";
import { errorText } from "./workspace";

export interface PathInfo {
  exists: boolean;
  is_dir: boolean;
}

export interface DropTargets {
  pathInfo(path: string): Promise<PathInfo>;
  /** Lists a folder in the sidebar; reports its own failures. */
  openFolder(path: string): Promise<void>;
  /** Opens a document as a tab; reports its own failures. */
  openPath(path: string): Promise<void>;
  /** Inserts an image file into the shown document; null while no importer is wired. */
  importImage: ((path: string) => Promise<void>) | null;
  hasDocument(): boolean;
  message(text: string): void;
  pathStyle: PathStyle;
}

const DOCUMENT_EXTENSIONS = new Set(["md", "markdown", "txt"]);
const IMAGE_EXTENSIONS = new Set(["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg", "ico"]);

export async function handleDrop(paths: readonly string[], targets: DropTargets): Promise<void> {
  for (const path of paths) await handleDroppedPath(path, targets);
}

async function handleDroppedPath(path: string, targets: DropTargets): Promise<void> {
  const name = baseName(path, targets.pathStyle);
  let info: PathInfo;
  try {
    info = await targets.pathInfo(path);
  } catch (error) {
    targets.message(`无法读取「${name}」: ${errorText(error)}\n路径: ${path}`);
    return;
  }
  if (!info.exists) return;
  if (info.is_dir) {
    await targets.openFolder(path).catch((error) => console.error(error));
    return;
  }
  const extension = fileExtension(path, targets.pathStyle);
  if (DOCUMENT_EXTENSIONS.has(extension)) {
    try {
      await targets.openPath(path);
    } catch (error) {
      targets.message(`打开「${name}」失败: ${errorText(error)}\n路径: ${path}`);
    }
  } else if (IMAGE_EXTENSIONS.has(extension)) {
    if (!targets.hasDocument()) {
      targets.message("请先打开或新建一个文件，再拖入图片");
      return;
    }
    await targets.importImage?.(path).catch((error) => console.error(error));
  } else {
    targets.message(`不支持的文件类型: ${name}\n路径: ${path}`);
  }
}
