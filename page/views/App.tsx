// The page's root: one editor and one workspace for the page's lifetime, shown by the layout.
import { useEffect } from "react";
import { pathStyle } from "../bridge";
import { createEditor, editorMarkdownParts, getCurrentDir, loadMarkdown, markdownToDisplay, setCurrentDir, setEditorPathStyle } from "../editor";
import "../styles/print.css";
import "../styles/scrollbars.css";
import { FolderActions } from "../sidebar/folder_actions";
import { folderHost } from "../sidebar/folder_host";
import { bridgeImageImport } from "../editor/images/bridge_image_import";
import { setImageImporter } from "../editor/image_importer";
import { bridgeHost } from "../workspace/bridge_host";
import { tiptapDocument } from "../workspace/tiptap_document";
import { Workspace } from "../workspace/workspace";
import type { EditorHost } from "./EditorArea";
import { followEditorModes } from "./editor_modes";
import { KeyboardFocus } from "./keyboard_focus";
import Layout from "./Layout";
import { startPage } from "./page_start";
import { ThemeProvider } from "./ThemeProvider";
import { WorkspaceProvider } from "./workspace_context";

function createSession() {
  const style = pathStyle();
  setEditorPathStyle(style);
  const element = document.createElement("div");
  let workspace: Workspace | null = null;
  const editor = createEditor({ element, onUpdate: () => workspace?.onEditorUpdate() });
  const keyboard = new KeyboardFocus(editor);
  workspace = new Workspace({
    host: bridgeHost,
    editor: tiptapDocument(editor, { markdownToDisplay, editorMarkdownParts, loadMarkdown, setCurrentDir, getCurrentDir }),
    storage: localStorage,
    pathStyle: style,
    keyboard,
  });
  setImageImporter(bridgeImageImport(workspace, editor));
  followEditorModes(workspace, editor);
  const editorHost: EditorHost = {
    element,
    editable: () => editor.view.dom,
    focusEnd: () => editor.commands.focus("end"),
  };
  const folders = new FolderActions(workspace, folderHost);
  return { workspace, editor, editorHost, keyboard, folders };
}

const session = createSession();

export default function App() {
  useEffect(() => {
    startPage(session.workspace, session.editor, bridgeHost, session.folders);
  }, []);
  return (
    <ThemeProvider>
      <WorkspaceProvider workspace={session.workspace}>
        <Layout editor={session.editorHost} tiptap={session.editor} keyboard={session.keyboard} folders={session.folders} />
      </WorkspaceProvider>
    </ThemeProvider>
  );
}
