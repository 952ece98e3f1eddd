import markdownit, { type MarkdownIt, type StateCore, type Token } from "markdown-it";
import { resolveImageSource } from "../paths/image_paths";
import { useFormulaRules } from "./formula_rules";

export interface ReaderEnv {
  currentDir?: string;
  [key: string | symbol]: unknown;
}

/** A token attribute as text (the typings also allow numbers). */
export function tokenAttr(token: Token, name: string): string | null {
  const value = token.attrGet(name);
  return value === null ? null : String(value);
}

/** markdown-it with the dialect's options: raw HTML, no linkify, soft breaks, tables, strike. */
function baseReader(): MarkdownIt {
  return markdownit({ html: true, linkify: false, breaks: false, typographer: false, langPrefix: "language-" });
}

/** The reader of files: formulas and image sources resolved against the document folder. */
export const fileReader: MarkdownIt = (() => {
  const md = baseReader();
  useFormulaRules(md);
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
