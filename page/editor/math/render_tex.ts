import katex from "katex";

function escapeText(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

/**
 * TeX to HTML. KaTeX shows a source it cannot parse in its error colour; any other failure
 * shows the source as plain text, never as markup.
 */
export function renderTex(source: string, display: boolean): string {
  try {
    return katex.renderToString(source, { displayMode: display, throwOnError: false });
  } catch {
    return escapeText(source);
  }
}
