import { fileReader, MAX_NESTING, readTooDeep, type ReaderEnv } from "./readers";

/**
 * A line that opens blocks nested as deep as the reader's limit begins with that many container
 * markers or more: one ">" or list marker and space per level, or indentation, where a tab stands
 * for at most four columns, two columns per list. So no shorter run of such markers at the start
 * of a line can reach the limit, and most texts need no parse to tell: a line of dashes or
 * digits is no run of markers.
 */
const DEEP_LINE_START = new RegExp(`^(?:[ \\t>]|[*+\\-][ \\t]|\\d{1,9}[.)][ \\t]){${Math.floor((MAX_NESTING - 2) / 4)},}`, "m");

/**
 * Why the editor cannot show a Markdown text as it stands, or null when it can. A text whose
 * blocks nest deeper than the reader's limit reads the deepest of them as plain code: the
 * workspace opens such a text as source instead, so that a save writes back what was read.
 */
export function unrepresentable(markdown: string): string | null {
  if (!DEEP_LINE_START.test(markdown)) return null;
  const env: ReaderEnv = {};
  fileReader.block.parse(markdown.replace(/\r\n?/g, "\n"), fileReader, env, []);
  return readTooDeep(env) ? "文档的嵌套层级过深，编辑器无法完整显示" : null;
}
