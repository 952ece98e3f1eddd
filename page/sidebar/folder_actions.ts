// The workspace's operations behind the sidebar: opening and listing a folder, creating, renaming
// and deleting in it, each a host command whose failure reaches the user as a message.
import { separatorOf } from "../bridge/path_style";
import type { PathInfo } from "../workspace/drop";
import { baseName } from "../workspace/paths";
import { errorText, type DirEntry, type Workspace } from "../workspace/workspace";

/** The host commands and native dialogs the sidebar's operations use. */
export interface FolderHost {
  chooseFolder(): Promise<string | null>;
  listDir(path: string): Promise<DirEntry[]>;
  pathInfo(path: string): Promise<PathInfo>;
  createFile(path: string): Promise<void>;
  createDir(path: string): Promise<void>;
  /** Renames within the same folder; yields the new full path. */
  rename(path: string, newName: string): Promise<string>;
  /** Moves to the recycle bin. */
  trash(path: string): Promise<void>;
  reveal(path: string): Promise<void>;
  copyText(text: string): Promise<void>;
  message(text: string): void;
  ask(text: string): Promise<boolean>;
}

export type CreateKind = "file" | "dir";

export class FolderActions {
  /** Counts listings, so that only the newest one asked for lands. */
  private listings = 0;

  constructor(
    private readonly workspace: Workspace,
    private readonly host: FolderHost,
  ) {}

  async openFolder(): Promise<void> {
    const path = await this.host.chooseFolder();
    if (path !== null) await this.listFolder(path);
  }

  async listFolder(path: string): Promise<void> {
    const listing = ++this.listings;
    let entries: DirEntry[];
    try {
      entries = await this.host.listDir(path);
    } catch (error) {
      this.host.message(`无法读取目录: ${errorText(error)}`);
      return;
    }
    if (listing === this.listings) this.workspace.setListing(path, entries);
  }

  async refresh(): Promise<void> {
    const { openedDir } = this.workspace.state;
    if (openedDir !== null) await this.listFolder(openedDir);
  }

  /** Creates a file or folder named exactly `name` in `dir`; true when it was created. */
  async create(kind: CreateKind, dir: string, name: string): Promise<boolean> {
    const path = dir.replace(/[\\/]+$/, "") + separatorOf(this.workspace.pathStyle) + name;
    try {
      if ((await this.host.pathInfo(path)).exists) {
        this.host.message(`「${name}」已存在`);
        return false;
      }
      await (kind === "file" ? this.host.createFile(path) : this.host.createDir(path));
    } catch (error) {
      this.host.message(`${kind === "file" ? "创建文件失败" : "创建文件夹失败"}: ${errorText(error)}`);
      return false;
    }
    await this.refresh();
    return true;
  }

  /** Yields the new path, or null when the rename failed. */
  async rename(path: string, newName: string): Promise<string | null> {
    let newPath: string;
    try {
      newPath = await this.host.rename(path, newName);
    } catch (error) {
      this.host.message(`重命名失败: ${errorText(error)}`);
      return null;
    }
    this.workspace.renamePath(path, newPath);
    return newPath;
  }

  async delete(path: string): Promise<void> {
    if (!(await this.host.ask(`确定删除「${baseName(path, this.workspace.pathStyle)}」吗？文件将移到回收站。`))) return;
    try {
      await this.host.trash(path);
    } catch (error) {
      this.host.message(`删除失败: ${errorText(error)}`);
      return;
    }
    this.workspace.deletePath(path);
  }

  async reveal(path: string): Promise<void> {
    try {
      await this.host.reveal(path);
    } catch (error) {
      this.host.message(`操作失败: ${errorText(error)}`);
    }
  }

  copy(text: string): void {
    this.host.copyText(text).catch((error) => console.error(error));
  }

  removeFromRecent(path: string): void {
    this.workspace.removeRecent(path);
  }
}
