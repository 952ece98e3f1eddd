import markdownit, { type MarkdownIt, type StateCore, type Token } from "markdown-it";
import { resolveImageSource } from "../paths/image_paths";
import { useFormulaRules } from "./formula_rules";
import { useTaskItems } from "./task_items";

export interface ReaderEnv {
  currentDir?: string;
  [key: string | symbol]: unknown;
}

/** A token attribute as text (the typings also allow numbers). */
export function tokenAttr(token: Token, name: string): string | null {
  const value = token.attrGet(name);
  return value === null ? null : String(value);
}

/**
 * How deep blocks may nest: a block quote is one level, a list and its item two. markdown-it's
 * own limit (100) dropped whatever stood deeper, silently; the builder, the writer and the view
 * all recurse once or a few times per level, and this depth leaves them room on the stack (they
 * failed between 800 and 1600 levels).
 */
export const MAX_NESTING = 400;

/** markdown-it with the dialect's options: raw HTML, no linkify, soft breaks, tables, strike. */
function baseReader(): MarkdownIt {
  const md = markdownit({ html: true, linkify: false, breaks: false, typographer: false, langPrefix: "language-", maxNesting: MAX_NESTING });
  // At the limit the block parser skips the lines left in the container. They are kept instead,
  // as they stand, in a code block, and the reading records that it met such lines.
  const tokenize = md.block.tokenize;
  md.block.tokenize = function (state, startLine, endLine) {
    if (state.level >= state.md.options.maxNesting) {
      const line = state.skipEmptyLines(startLine);
      if (line < endLine && state.sCount[line] >= state.blkIndent) {
        (state.env as ReaderEnv)[TOO_DEEP] = true;
        const token = state.push("code_block", "code", 0);
        token.content = state.getLines(line, endLine, state.blkIndent, true);
        token.map = [line, endLine];
        state.line = endLine;
        return;
      }
    }
    tokenize.call(this, state, startLine, endLine);
  };
  return md;
}

const TOO_DEEP = Symbol("too deep");

/** Whether a reading with `env` met blocks nested deeper than the reader takes. */
export function readTooDeep(env: ReaderEnv): boolean {
  return env[TOO_DEEP] === true;
}

/** The reader of files: formulas and image sources resolved against the document folder. */
export const fileReader: MarkdownIt = (() => {
  const md = baseReader();
  useFormulaRules(md);
  useTaskItems(md);
  const renderImage = md.renderer.rules.image!;
  md.renderer.rules.image = (tokens, idx, options, env, self) => {
    const token = tokens[idx];
    token.attrSet("src", resolveImageSource(tokenAttr(token, "src") ?? "", (env as ReaderEnv | undefined)?.currentDir));
    return renderImage(tokens, idx, options, env, self);
  };
  return md;
})();

/** The reader of text inserted as Markdown: plain CommonMark, no formulas, sources unchanged. */
export const insertReader: MarkdownIt = baseReader();

interface CoreRule {
  name: string;
  enabled: boolean;
  fn: (state: StateCore) => void;
}

/** Tokens of a text whose inline content is read on demand, block by block. */
export interface StagedTokens {
  tokens: Token[];
  /** Reads the inline content of the tokens before `end` that are not read yet. */
  readInlineUpTo(end: number): void;
}

/**
 * Parses `src` as `md.parse` does, but leaves the inline content of each block for
 * `readInlineUpTo`. The link references the blocks define go to `blockEnv`; the inline content
 * is read with `env`'s. The block structure and the link references come from the whole text at
 * once; the rules after them work token by token, so reading them in stretches gives the same
 * tokens as one parse. Most of a parse is the inline content: a long document's first blocks
 * can be shown before the rest is read.
 */
export function parseInStages(md: MarkdownIt, src: string, env: ReaderEnv, blockEnv: ReaderEnv = env): StagedTokens {
  const rules = (md.core.ruler as unknown as { __rules__: CoreRule[] }).__rules__.filter((rule) => rule.enabled);
  const split = rules.findIndex((rule) => rule.name === "inline");
  if (split < 0) throw new Error("the reader has no inline rule");
  const state = new md.core.State(src, md, blockEnv);
  for (const rule of rules.slice(0, split)) rule.fn(state);
  const tokens = state.tokens;
  let read = 0;
  return {
    tokens,
    readInlineUpTo(end: number) {
      if (end <= read) return;
      const stretch = new md.core.State("", md, env);
      stretch.tokens = tokens.slice(read, end);
      for (const rule of rules.slice(split)) rule.fn(stretch);
      read = end;
    },
  };
}
