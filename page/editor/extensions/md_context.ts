import { Extension, type Editor } from "@tiptap/core";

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
});

export function setCurrentDir(editor: Editor, dir: string): void {
  editor.storage.mdContext.currentDir = dir;
}

export function getCurrentDir(editor: Editor): string {
  return editor.storage.mdContext?.currentDir ?? "";
}
