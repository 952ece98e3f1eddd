import { MarkdownSerializerState, type MarkdownSerializer } from "prosemirror-markdown";
import type { Node as PMNode } from "@tiptap/pm/model";

type StateOptions = MarkdownSerializerState["options"];
/** The state's constructor, which its typings leave out. */
const SerializerState = MarkdownSerializerState as unknown as new (
  nodes: MarkdownSerializer["nodes"],
  marks: MarkdownSerializer["marks"],
  options: StateOptions,
) => MarkdownSerializerState;

const ALPHANUMERIC = /[A-Za-z0-9]/;

const SPECIAL = /[`*\\~[\]_&<>]/;
const SPECIALS = /[`*\\~[\]]|_+|&(?=#[0-9]{1,7};|#[xX][0-9a-fA-F]{1,6};|[A-Za-z][A-Za-z0-9]{1,31};)|[<>]/g;

function escapeSpecial(found: string, at: number, whole: string): string {
  switch (found[0]) {
    case "<":
      return "&lt;";
    case ">":
      return "&gt;";
    case "_":
      return at > 0 && ALPHANUMERIC.test(whole[at - 1]) && ALPHANUMERIC.test(whole[at + found.length] ?? "") ? found : found.replace(/_/g, "\\_");
    default:
      return `\\${found}`;
  }
}

/** A run of number signs after a space (or alone) at the end of a heading's text. */
const CLOSING_SEQUENCE = /(^|[ \t])(#+[ \t]*)$/;

const ENTITY_START = /&(?=#[0-9]{1,7};|#[xX][0-9a-fA-F]{1,6};|[A-Za-z][A-Za-z0-9]{1,31};)/g;

/** An "&" that would read as the start of a character reference gets a backslash. */
export function escapeEntityStarts(text: string): string {
  return text.includes("&") ? text.replace(ENTITY_START, "\\&") : text;
}

/** Fields of the serializer state that its typings keep internal. */
export interface StateInternals {
  out: string;
  delim: string;
  closed: PMNode | null;
  atBlockStart: boolean;
  inAutolink: boolean | undefined;
}

/**
 * prosemirror-markdown's state reads the last character of its growing output after every
 * append; V8 then flattens the whole string each time, which makes big documents quadratic.
 * This state remembers the last characters itself and never reads the output back.
 */
export class LinearState extends SerializerState {
  /** The last two characters written. */
  private tail = "";
  /** Set while a pipe table cell is written. */
  inTableCell = false;
  /** Set while the last text of a heading is written. */
  endsHeading = false;

  private get internals(): StateInternals {
    return this as unknown as StateInternals;
  }

  private append(text: string): void {
    if (!text) return;
    this.internals.out += text;
    this.tail = text.length >= 2 ? text.slice(-2) : this.tail.slice(-1) + text;
  }

  atBlank(): boolean {
    return this.internals.out.length === 0 || this.tail.endsWith("\n");
  }

  ensureNewLine(): void {
    if (!this.atBlank()) this.append("\n");
  }

  flushClose(size = 2): void {
    const state = this.internals;
    if (!state.closed) return;
    if (!this.atBlank()) this.append("\n");
    if (size > 1) {
      const delim = state.delim.replace(/\s+$/, "");
      for (let i = 1; i < size; i++) this.append(`${delim}\n`);
    }
    state.closed = null;
  }

  write(content?: string): void {
    this.flushClose();
    if (this.internals.delim && this.atBlank()) this.append(this.internals.delim);
    if (content) this.append(content);
  }

  /** An empty line: the container's prefix without its trailing white space. */
  blankLine(): void {
    this.flushClose();
    this.append(`${this.internals.delim.replace(/\s+$/, "")}\n`);
  }

  text(text: string, escape = true): void {
    const lines = text.split("\n");
    for (let i = 0; i < lines.length; i++) {
      // A line of text after a hard break starts a line of the file as the block's first one does.
      const lineStart = this.internals.atBlockStart || this.atBlank();
      this.write();
      // An exclamation mark right before a link's bracket would turn the link into an image.
      if (!escape && lines[i][0] === "[" && /(^|[^\\])!$/.test(this.tail)) {
        this.internals.out = `${this.internals.out.slice(0, -1)}\\!`;
        this.tail = this.tail.slice(0, -1) + "!";
      }
      let line = escape ? this.esc(lines[i], lineStart) : lines[i];
      if (escape && this.endsHeading && i === lines.length - 1) line = line.replace(CLOSING_SEQUENCE, "$1\\$2");
      this.append(line);
      if (i !== lines.length - 1) this.append("\n");
    }
  }

  /**
   * Markdown's special characters get a backslash, as does an "&" that would start a character
   * reference; then angle brackets become entities. Underscores stay bare only in a run with an
   * ASCII letter or digit on both sides, where they can neither open nor close emphasis: an edge
   * of a run left bare next to an escaped one would ("\__proto_\_" reads as emphasis).
   * At the start of a line, text that would begin a block is escaped too.
   */
  esc(text: string, startOfLine = false): string {
    let str = SPECIAL.test(text) ? text.replace(SPECIALS, escapeSpecial) : text;
    if (startOfLine) {
      str = str
        .replace(/^(?:\+(?=[ \t]|$)|[-*])/, "\\$&")
        .replace(/^(\s*)(#{1,6})(\s|$)/, "$1\\$2$3")
        .replace(/^(\s*\d+)([.)])(?=[ \t]|$)/, "$1\\$2")
        .replace(/^(\s*)(=+\s*)$/, "$1\\$2");
    }
    return str;
  }

  output(): string {
    return this.internals.out;
  }
}
