// The sidebar's host, reached through the page's bridge.
import { dialogs, invoke } from "../bridge";
import type { PathInfo } from "../workspace/drop";
import type { DirEntry } from "../workspace/workspace";
import type { FolderHost } from "./folder_actions";

/** Writes to the system clipboard; the older copy command where the clipboard API is refused. */
async function copyText(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // falls through to the copy command
  }
  const field = document.createElement("textarea");
  field.value = text;
  field.style.position = "fixed";
  field.style.opacity = "0";
  const focused = document.activeElement as HTMLElement | null;
  document.body.appendChild(field);
  field.select();
  const copied = document.execCommand("copy");
  field.remove();
  focused?.focus({ preventScroll: true });
  if (!copied) throw new Error("clipboard refused the text");
}

export const folderHost: FolderHost = {
  chooseFolder: async () => (await dialogs.open({ directory: true, multiple: false }))?.[0] ?? null,
  listDir: (path) => invoke<DirEntry[]>("list_dir_files", { path }),
  pathInfo: (path) => invoke<PathInfo>("path_info", { path }),
  createFile: async (path) => {
    await invoke("create_file", { path });
  },
  createDir: async (path) => {
    await invoke("create_dir", { path });
  },
  rename: (path, newName) => invoke<string>("rename_file", { path, newName }),
  trash: async (path) => {
    await invoke("delete_file", { path });
  },
  reveal: async (path) => {
    await invoke("reveal_in_explorer", { path });
  },
  copyText,
  message: (text) => dialogs.message(text),
  ask: (text) => dialogs.ask(text),
};
