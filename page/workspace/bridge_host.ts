// The workspace's host, reached through the page's bridge.
import { dialogs, events, invoke, TextParts } from "../bridge";
import type { FileStamp, Host } from "./ports";

export const bridgeHost: Host = {
  readFile: (path) => invoke<string>("read_file_content", { path }),
  writeFile: async (path, content) => {
    await invoke("write_file_content", { path, content: typeof content === "string" ? content : new TextParts(content) });
  },
  readBackup: async () => (await invoke<string | null>("read_backup_file", {})) ?? null,
  writeBackup: async (content) => {
    await invoke("write_backup_file", { content });
  },
  message: (text) => dialogs.message(text),
  ask: (text, choices) =>
    dialogs.ask(text, choices ? { okLabel: choices.ok, cancelLabel: choices.cancel, defaultButton: "cancel" } : {}),
  fileStamp: (path) => invoke<FileStamp | null>("file_stamp", { path }),
  watchFiles: async (paths) => {
    await invoke("watch_files", { paths });
  },
  onFileChanged: (listener) => events.onFileChanged(listener),
  openDialog: async (filters) => (await dialogs.open({ multiple: false, filters }))?.[0] ?? null,
  saveDialog: (filters, defaultPath) => dialogs.save({ filters, defaultPath }),
  launchFile: async () => (await invoke<string | null>("get_launch_file", {})) || null,
};
