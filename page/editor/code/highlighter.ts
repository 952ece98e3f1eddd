// The code highlighter: highlight.js with the common language set, giving flat token lists
// instead of a tree, and telling whether the highlighted text ends at the language's top level,
// which is what lets a long block be highlighted a few lines at a time.
import HighlightJs from "highlight.js/lib/core";
import { common } from "lowlight";

/** Class prefix of the token classes. */
const PREFIX = "hljs-";

/** A token: its start and end in the highlighted text, and its classes. */
export type Token = [from: number, to: number, classes: string];

/** The classes of each scope name. */
const classNames = new Map<string, string>();

/**
 * Collects tokens as highlight.js emits them, in document order, an enclosing token before those
 * inside it. Class names are formed as lowlight forms them: "title.function" gives
 * "hljs-title function_"; embedded code in another language is one token of that language's name.
 */
class TokenEmitter {
  tokens: Token[] = [];
  length = 0;
  private readonly open: number[] = [];

  addText(text: string): void {
    this.length += text.length;
  }

  startScope(name: string): void {
    this.openNode(name);
  }

  endScope(): void {
    this.closeNode();
  }

  openNode(name: string): void {
    let classes = classNames.get(name);
    if (classes === undefined) {
      classes = String(name)
        .split(".")
        .map((part, i) => (i ? part + "_".repeat(i) : PREFIX + part))
        .join(" ");
      classNames.set(name, classes);
    }
    this.open.push(this.tokens.length);
    this.tokens.push([this.length, this.length, classes]);
  }

  closeNode(): void {
    const index = this.open.pop();
    if (index === undefined) return;
    const token = this.tokens[index];
    if (this.length > token[0]) token[1] = this.length;
    else this.tokens.splice(index, 1); // nothing inside: no token (nothing was added after it)
  }

  __addSublanguage(other: TokenEmitter, name: string): void {
    const start = this.length;
    if (name && other.length > 0) this.tokens.push([start, start + other.length, name]);
    for (const [from, to, classes] of other.tokens) this.tokens.push([start + from, start + to, classes]);
    this.length += other.length;
  }

  finalize(): void {}

  toHTML(): string {
    return "";
  }
}

const hljs = HighlightJs.newInstance();
for (const [name, grammar] of Object.entries(common)) hljs.registerLanguage(name, grammar);
hljs.configure({ __emitter: TokenEmitter, classPrefix: PREFIX } as Parameters<typeof hljs.configure>[0]);

/** Whether the highlighter knows `language`, by name or alias. */
export function isKnownLanguage(language: string | null | undefined): language is string {
  return !!language && !!hljs.getLanguage(language);
}

export interface Highlighted {
  tokens: Token[];
  /** Whether the text ends outside every construct of the language (a comment, a string, ...). */
  endsAtTop: boolean;
  relevance: number;
}

/** Highlights `text` in `language` (a known one), starting at the language's top level. */
export function highlightCode(language: string, text: string): Highlighted {
  const result = hljs.highlight(text, { language, ignoreIllegals: true }) as ReturnType<typeof hljs.highlight> & {
    _emitter: TokenEmitter;
    _top?: unknown;
  };
  return {
    tokens: result._emitter.tokens,
    endsAtTop: result._top === undefined || result._top === hljs.getLanguage(language),
    relevance: result.relevance ?? 0,
  };
}

/** Automatic detection reads only this much of a block: detection over big blocks is slow. */
export const DETECTION_SAMPLE = 2000;

/**
 * The language a block is shown in: its own when known, otherwise the one of the whole set that
 * rates its start most relevant (the first of equals, in the set's order); null for none.
 */
export function highlightLanguage(language: string | null | undefined, text: string): string | null {
  if (isKnownLanguage(language)) return language;
  const sample = text.slice(0, DETECTION_SAMPLE);
  let best: string | null = null;
  let bestRelevance = 0;
  for (const name of hljs.listLanguages()) {
    const { relevance } = highlightCode(name, sample);
    if (relevance > bestRelevance) {
      bestRelevance = relevance;
      best = name;
    }
  }
  return best && best !== "plaintext" ? best : null;
}
