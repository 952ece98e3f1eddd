import { fileReader } from "./readers";

/** Markdown text to the display form: HTML in the editor's vocabulary. */
export function markdownToDisplay(markdown: string, currentDir = ""): string {
  return fileReader.render(markdown, { currentDir });
}
