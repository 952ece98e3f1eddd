import type { Editor } from "@tiptap/core";
import { insertNodeInEditor } from "../insert_node";

export const BLOCK_FORMULA_PROMPT = "输入 LaTeX 公式，例如: E = mc^2";
export const INLINE_FORMULA_PROMPT = "输入 LaTeX 公式，例如: x^2 + y^2";

type Ask = (message: string) => string | null;
const askUser: Ask = (message) => window.prompt(message);

/** Asks for TeX and inserts a display formula at the selection, caret after it; nothing on empty or cancel. */
export function insertMathBlock(editor: Editor, ask: Ask = askUser): boolean {
  const latex = ask(BLOCK_FORMULA_PROMPT);
  if (!latex) return false;
  return insertNodeInEditor(editor, { type: "mathBlock", attrs: { latex } });
}

/** Asks for TeX and inserts an inline formula at the selection, caret after it; nothing on empty or cancel. */
export function insertInlineMath(editor: Editor, ask: Ask = askUser): boolean {
  const latex = ask(INLINE_FORMULA_PROMPT);
  if (!latex) return false;
  return insertNodeInEditor(editor, { type: "inlineMath", attrs: { latex } });
}
