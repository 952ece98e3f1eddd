import { insertReader } from "./readers";

/**
 * Text inserted as Markdown becomes HTML. When it starts with a paragraph, that paragraph's
 * wrapper goes so its content joins the text at the selection (unless the text starts with a
 * blank line); white space around the text stays.
 */
export function insertedMarkdownHtml(text: string): string {
  const html = insertReader.render(text).replace(/\n+$/, "");
  if (text.startsWith("\n\n") || !html.startsWith("<p>")) return html;
  const end = html.indexOf("</p>");
  const leading = /^\s*/.exec(text)![0];
  const rest = html.slice(end + 4).replace(/^\n/, "");
  const trailing = rest ? "" : /\s*$/.exec(text)![0];
  return `${leading}${html.slice(3, end)}${trailing}${rest}`;
}
