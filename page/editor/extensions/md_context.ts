import { Extension, type Editor } from "@tiptap/core";
import { keptSourcePlugin } from "../markdown/kept_source";

export interface MdContextStorage {
  /** Folder of the shown document, used when image paths are written back. */
  currentDir: string;
}

declare module "@tiptap/core" {
  interface Storage {
    mdContext: MdContextStorage;
  }
}

export const MdContext = Extension.create<Record<string, never>, MdContextStorage>({
  name: "mdContext",
  addStorage: () => ({ currentDir: "" }),
  // The text the shown document was read from travels with its editor state.
  addProseMirrorPlugins: () => [keptSourcePlugin()],
});

export function setCurrentDir(editor: Editor, dir: string): void {
  editor.storage.mdContext.currentDir = dir;
}

export function getCurrentDir(editor: Editor): string {
  return editor.storage.mdContext?.currentDir ?? "";
}
