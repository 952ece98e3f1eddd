import type { MarkdownIt, StateBlock } from "markdown-it";
import texmath from "markdown-it-texmath";

type BlockRule = (state: StateBlock, startLine: number, endLine: number, silent: boolean) => boolean;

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
