import "./editor.css";

export { createEditor, editorExtensions, EDITOR_CLASS, type CreateEditorOptions } from "./create_editor";
export { markdownToDisplay } from "./markdown/markdown_to_display";
export { editorToMarkdown, editorMarkdownParts } from "./editor_to_markdown";
export { docToMarkdown } from "./markdown/to_markdown";
export { loadMarkdown } from "./load_markdown";
export { setCurrentDir, getCurrentDir } from "./extensions/md_context";
export { setImageImporter, type ImageImporter } from "./image_importer";
export { renderTex } from "./math/render_tex";
export { insertNode, insertNodeInEditor } from "./insert_node";
export { insertMathBlock, insertInlineMath, BLOCK_FORMULA_PROMPT, INLINE_FORMULA_PROMPT } from "./math/insert_formula";
export { PLACEHOLDER_TEXT } from "./extensions/placeholder";
export { isSafeLinkHref } from "./extensions/safe_link";
export {
  resolveImageSource,
  localPathFromUrl,
  relativeToDir,
  isAbsolutePath,
  isLocalFileUrl,
  encodeImagePath,
  localPathOfSource,
  isImageExtension,
  IMAGE_EXTENSIONS,
} from "./paths/image_paths";
export { setEditorPathStyle, editorPathStyle } from "./paths/path_setting";
export { localFileUrl } from "./paths/local_file_url";
