// Reading the text of a source box back into a block.

export type ParsedBlock =
  | { kind: "heading"; level: number; text: string }
  | { kind: "paragraph"; text: string }
  | { kind: "codeBlock"; language: string; text: string };

/** One to six "#", white space (line breaks included), then the rest on one line. */
const HEADING = /^(#{1,6})\s+([^\r\n]*)$/;
/** An opening fence line: three or more backticks or tildes, then the info text. */
const OPENING_FENCE = /^(`{3,}|~{3,})[ \t]*([^\r\n]*)$/;

/**
 * The block a box's text stands for. A heading's box (`from` "heading", the default) knows the
 * heading form only: anything else is a paragraph of the whole text, line breaks included. A
 * code block's box (`from` "codeBlock") reads a fenced block back into a code block, its
 * language the first word after the opening fence and its text the lines between the fences (a
 * missing closing fence runs to the end, as in Markdown); any other text is a paragraph.
 */
export function parseBlockSource(text: string, from: "heading" | "codeBlock" = "heading"): ParsedBlock {
  if (from === "codeBlock") return parseFenced(text) ?? { kind: "paragraph", text };
  const heading = HEADING.exec(text);
  if (heading) return { kind: "heading", level: heading[1].length, text: heading[2] };
  return { kind: "paragraph", text };
}

function parseFenced(text: string): ParsedBlock | null {
  const lines = text.split(/\r?\n/);
  const opening = OPENING_FENCE.exec(lines[0]);
  if (!opening) return null;
  const fence = opening[1];
  const info = opening[2].trim();
  // A backtick fence's info text holds no backtick, as in Markdown.
  if (fence[0] === "`" && info.includes("`")) return null;
  const closing = new RegExp(`^ {0,3}${fence[0] === "`" ? "`" : "~"}{${fence.length},}[ \\t]*$`);
  const body = lines.slice(1);
  if (body.length > 0 && closing.test(body[body.length - 1])) body.pop();
  return { kind: "codeBlock", language: info.split(/\s+/)[0] ?? "", text: body.join("\n") };
}
