import { MarkdownSerializerState, type MarkdownSerializer } from "prosemirror-markdown";
import type { Node as PMNode } from "@tiptap/pm/model";

type StateOptions = MarkdownSerializerState["options"];
/** The state's constructor, which its typings leave out. */
const SerializerState = MarkdownSerializerState as unknown as new (
  nodes: MarkdownSerializer["nodes"],
  marks: MarkdownSerializer["marks"],
  options: StateOptions,
) => MarkdownSerializerState;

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

  text(text: string, escape = true): void {
    const lines = text.split("\n");
    for (let i = 0; i < lines.length; i++) {
      this.write();
      // An exclamation mark right before a link's bracket would turn the link into an image.
      if (!escape && lines[i][0] === "[" && /(^|[^\\])!$/.test(this.tail)) {
        this.internals.out = `${this.internals.out.slice(0, -1)}\\!`;
        this.tail = this.tail.slice(0, -1) + "!";
      }
      this.append(escape ? this.esc(lines[i], this.internals.atBlockStart) : lines[i]);
      if (i !== lines.length - 1) this.append("\n");
    }
  }

  /** Angle brackets become entities first, then Markdown's special characters get a backslash. */
  esc(text: string, startOfLine = false): string {
    return super.esc(text.replace(/</g, "&lt;").replace(/>/g, "&gt;"), startOfLine);
  }

  output(): string {
    return this.internals.out;
  }
}
