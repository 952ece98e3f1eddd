import markdownit, { type MarkdownIt, type Token } from "markdown-it";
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
