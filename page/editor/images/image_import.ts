// Bringing image files into the shown document: each is stored in the "assets" folder beside
// the document under a free name and inserted at the caret as its local-file URL.
import type { PathStyle } from "../../bridge/path_style";
import { baseName, parentDir } from "../../workspace/paths";
import type { ImageImporter } from "../image_importer";
import { candidateName, imageMimeType, importedBaseName, importedExtension } from "./image_names";

export const SAVE_FIRST_MESSAGE = "图片需保存到文档所在目录，请先保存当前文件（Ctrl+S）后再插入图片";
export const CHOOSE_FILTER = { name: "图片", extensions: ["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg"] };

/** An image to import: what a File offers, so that bytes read from a path need no copy into one. */
export interface ImageFile {
  name: string;
  type: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export interface ImageImportPorts {
  pathStyle: PathStyle;
  /** The shown document's path, and whether it is untitled. */
  currentFile(): string | null;
  isNewDocument(): boolean;
  saveAs(): Promise<void>;
  pathExists(path: string): Promise<boolean>;
  saveImageFile(path: string, bytes: Uint8Array): Promise<void>;
  readImageFile(path: string): Promise<Uint8Array>;
  /** Focuses the editor and inserts an image of the stored file at the selection. */
  insertImage(path: string): void;
  message(text: string): void;
  chooseFiles(filter: typeof CHOOSE_FILTER): Promise<string[] | null>;
}

export interface ImageImport extends ImageImporter {
  importImageFile(file: ImageFile): Promise<void>;
  insertLocalImages(): Promise<void>;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The bytes' buffer, copied only when they are part of a larger one. */
function wholeBuffer(bytes: Uint8Array): ArrayBuffer {
  const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength;
  return (whole ? bytes.buffer : bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)) as ArrayBuffer;
}

/** A failure of a name check: it ends an import without the save failure's message. */
class NameCheckFailure {
  constructor(readonly cause: unknown) {}
}

export function createImageImport(ports: ImageImportPorts): ImageImport {
  // Imports run one at a time, also those started independently (a paste during a multi-file
  // insertion): each then finds the files stored before it when it picks a name.
  let queue: Promise<unknown> = Promise.resolve();
  const oneAtATime = <T>(work: () => Promise<T>): Promise<T> => {
    const done = queue.then(work);
    queue = done.catch(() => {});
    return done;
  };

  const separator = ports.pathStyle === "windows" ? "\\" : "/";

  async function documentPath(): Promise<string | null> {
    const untitled = () => ports.currentFile() === null || ports.isNewDocument();
    if (untitled()) await ports.saveAs();
    return untitled() ? null : ports.currentFile();
  }

  async function freeTarget(assets: string, file: ImageFile): Promise<string> {
    const base = importedBaseName(file.name);
    const extension = importedExtension(file.name, file.type);
    for (let attempt = 0; ; attempt++) {
      const target = assets + separator + candidateName(base, extension, attempt);
      let taken: boolean;
      try {
        taken = await ports.pathExists(target);
      } catch (error) {
        throw new NameCheckFailure(error);
      }
      if (!taken) return target;
    }
  }

  async function store(file: ImageFile): Promise<void> {
    const documentFile = await documentPath();
    if (documentFile === null) {
      ports.message(SAVE_FIRST_MESSAGE);
      return;
    }
    const target = await freeTarget(parentDir(documentFile, ports.pathStyle) + separator + "assets", file);
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      await ports.saveImageFile(target, bytes);
      if (ports.currentFile() !== documentFile) {
        // The user moved to another document meanwhile: its folder is not where the file went.
        console.warn(`image stored as ${target}; its document is no longer shown`);
        return;
      }
      ports.insertImage(target);
    } catch (error) {
      ports.message(`图片保存失败: ${errorText(error)}`);
    }
  }

  async function importImageFile(file: ImageFile): Promise<void> {
    try {
      await oneAtATime(() => store(file));
    } catch (error) {
      // Only a failed name check gets here; the caller reports it.
      throw error instanceof NameCheckFailure ? error.cause : error;
    }
  }

  async function importImageFromPath(path: string): Promise<void> {
    try {
      const bytes = await ports.readImageFile(path);
      const dot = path.lastIndexOf(".");
      const extension = (dot < 0 ? path : path.slice(dot + 1)).toLowerCase();
      await importImageFile({
        name: baseName(path, ports.pathStyle),
        type: imageMimeType(extension),
        arrayBuffer: async () => wholeBuffer(bytes),
      });
    } catch (error) {
      ports.message(`读取图片失败: ${errorText(error)}`);
    }
  }

  async function insertLocalImages(): Promise<void> {
    const paths = await ports.chooseFiles(CHOOSE_FILTER);
    if (!paths) return;
    for (const path of paths) await importImageFromPath(path);
  }

  return { importImageFile, importImageFromPath, insertLocalImages };
}
