// The image import over the real host and editor: the bridge's commands and dialogs, the
// workspace's shown document, and the editor's insert.
import type { Editor } from "@tiptap/core";
import { dialogs, invoke, invokeBytes } from "../../bridge";
import type { PathStyle } from "../../bridge/path_style";
import { insertNodeInEditor } from "../insert_node";
import { localFileUrl } from "../paths/local_file_url";
import { createImageImport, type ImageImport } from "./image_import";

/** What the import needs of the workspace. */
export interface ShownDocument {
  readonly pathStyle: PathStyle;
  readonly state: { readonly currentFile: string | null; readonly isNewDocument: boolean };
  saveAs(): Promise<void>;
}

export function bridgeImageImport(workspace: ShownDocument, editor: Editor): ImageImport {
  return createImageImport({
    pathStyle: workspace.pathStyle,
    currentFile: () => workspace.state.currentFile,
    isNewDocument: () => workspace.state.isNewDocument,
    saveAs: () => workspace.saveAs(),
    pathExists: async (path) => (await invoke<{ exists: boolean }>("path_info", { path })).exists,
    saveImageFile: async (path, bytes) => {
      await invoke("save_image_file", { path, data: bytes });
    },
    readImageFile: (path) => invokeBytes("read_image_file", { path }),
    insertImage: (path) => {
      if (!insertNodeInEditor(editor, { type: "image", attrs: { src: localFileUrl(path), alt: "" } })) {
        throw new Error("the image cannot stand here");
      }
    },
    message: (text) => dialogs.message(text),
    chooseFiles: (filter) => dialogs.open({ multiple: true, filters: [filter] }),
  });
}
