import type { MarkdownIt, StateBlock, StateInline } from "markdown-it";
import texmath from "markdown-it-texmath";

type BlockRule = (state: StateBlock, startLine: number, endLine: number, silent: boolean) => boolean;
type InlineRule = (state: StateInline, silent: boolean) => boolean;

function escapeSource(source: string): string {
  return source.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

/**
 * The four dollar forms. Formulas are not typeset while reading: the display form holds the TeX
 * source in `eq` (inline, both single and double dollars) and `section > eqn` (display) elements.
 */
export function useFormulaRules(md: MarkdownIt): void {
  md.use(texmath, { engine: { renderToString: () => "" }, delimiters: "dollars" });
  const rules = md.renderer.rules;
  rules.math_inline = (tokens, idx) => `<eq>${escapeSource(tokens[idx].content)}</eq>`;
  rules.math_inline_double = rules.math_inline;
  rules.math_block = (tokens, idx) => `<section><eqn>${escapeSource(tokens[idx].content)}</eqn></section>\n`;
  rules.math_block_eqno = (tokens, idx) =>
    `<section class="eqno"><eqn>${escapeSource(tokens[idx].content)}</eqn>` +
    `<span>(${escapeSource(tokens[idx].info)})</span></section>\n`;
  for (const name of ["math_block_eqno", "math_block"]) repairDisplayRule(md, name);
  for (const name of ["math_inline_double", "math_inline"]) keepOutOfCodeSpans(md, name);
}

/**
 * The inline dollar rules run before code spans are read, so a "$" inside a later code span could
 * close a formula that began outside it, and the code span would be torn apart. A formula is
 * refused when a backtick run inside it opens a code span that closes at or after the formula's
 * end; a code span wholly inside the formula is left to the formula.
 */
function keepOutOfCodeSpans(md: MarkdownIt, name: string): void {
  const ruler = md.inline.ruler as unknown as { __rules__: { name: string; fn: InlineRule }[] };
  const original = ruler.__rules__.find((rule) => rule.name === name)!.fn;
  const delimiter = name === "math_inline_double" ? 2 : 1;
  const wrapped: InlineRule = (state, silent) => {
    const start = state.pos;
    // Tried silently first: a refused formula leaves no token, and the text before it stays pending.
    if (!original(state, true)) return false;
    const end = state.pos;
    state.pos = start;
    if (opensCodeSpanPast(state.src, start + delimiter, end - delimiter, state.posMax)) return false;
    return original(state, silent);
  };
  md.inline.ruler.at(name, wrapped as never);
}

/** Whether a code span opened between `from` and `to` closes at or after `to` (before `max`). */
function opensCodeSpanPast(src: string, from: number, to: number, max: number): boolean {
  let i = from;
  while (i < to) {
    const char = src[i];
    if (char === "\\") {
      i += 2;
      continue;
    }
    if (char !== "`") {
      i++;
      continue;
    }
    let runEnd = i;
    while (runEnd < max && src[runEnd] === "`") runEnd++;
    const close = closingRun(src, runEnd, runEnd - i, max);
    if (close < 0) {
      i = runEnd;
      continue;
    }
    if (close + (runEnd - i) > to) return true;
    i = close + (runEnd - i);
  }
  return false;
}

/** Where the next run of exactly `length` backticks from `from` begins, or -1. */
function closingRun(src: string, from: number, length: number, max: number): number {
  let i = src.indexOf("`", from);
  while (i >= 0 && i < max) {
    let end = i;
    while (end < max && src[end] === "`") end++;
    if (end - i === length) return i;
    i = src.indexOf("`", end);
  }
  return -1;
}

/**
 * Two repairs of the display rule. Its source comes from the raw text, quote markers and list
 * indentation included (and inside quotes it also drops the line breaks): rebuild it from the
 * container's lines instead, less the line break after the opening and before the closing "$$",
 * which belong to the delimiters. And it skips whatever follows the closing "$$" on its line:
 * rather than lose that text, the line is handed back to the block parser right after the
 * formula; a one-line formula with text after it is left to the paragraph rule instead.
 */
function repairDisplayRule(md: MarkdownIt, name: string): void {
  const ruler = md.block.ruler as unknown as { __rules__: { name: string; fn: BlockRule }[] };
  const original = ruler.__rules__.find((rule) => rule.name === name)!.fn;
  const wrapped: BlockRule = (state, startLine, endLine, silent) => {
    const tokenCount = state.tokens.length;
    if (!original(state, startLine, endLine, silent)) return false;
    if (silent || state.tokens.length === tokenCount) return true;
    const token = state.tokens[state.tokens.length - 1];
    const lastLine = state.line - 1;
    const lines = state.getLines(startLine, lastLine + 1, state.blkIndent, false);
    const opening = lines.indexOf("$$");
    token.content = lines
      .slice(opening + 2, lines.indexOf("$$", opening + 2))
      .replace(/^\n/, "")
      .replace(/\n$/, "");

    const open = state.bMarks[startLine] + state.tShift[startLine];
    const lineStart = lastLine === startLine ? open + 2 : state.bMarks[lastLine];
    let end = state.src.indexOf("$$", lineStart) + 2;
    if (name === "math_block_eqno") end += /^\s*?\([^)\s]+?\)/.exec(state.src.slice(end, state.eMarks[lastLine]))![0].length;
    const rest = state.src.slice(end, state.eMarks[lastLine]);
    if (rest.trim() === "") return true;
    if (lastLine === startLine) {
      state.tokens.length = tokenCount;
      state.line = startLine;
      return false;
    }
    const indent = rest.length - rest.trimStart().length;
    state.bMarks[lastLine] = end;
    state.tShift[lastLine] = indent;
    state.sCount[lastLine] = indent + state.blkIndent;
    state.line = lastLine;
    token.map = [startLine, lastLine];
    return true;
  };
  md.block.ruler.at(name, wrapped as never);
}
