// The export's host: the page's bridge to the program's dialogs and file commands.
import { invokeBytes } from "../bridge";
import { bridgeHost } from "../workspace/bridge_host";
import type { ExportHost } from "./export_html";

/** An image file's bytes through the host. */
export const readImageBytes = (path: string): Promise<Uint8Array> => invokeBytes("read_image_file", { path });

export const bridgeExportHost: ExportHost = {
  saveDialog: (filters, defaultPath) => bridgeHost.saveDialog(filters, defaultPath),
  writeFile: (path, content) => bridgeHost.writeFile(path, content),
  readImage: readImageBytes,
  message: (text) => bridgeHost.message(text),
};
