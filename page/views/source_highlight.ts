// Markdown highlighting of the source text by the lines on screen. Parsing a text of megabytes
// from its start to wherever the caret is costs seconds, and a keystroke anywhere would pay for
// the text above it; here only the lines in view are parsed, together with the lines above them
// up to the start of their block, so a keystroke or a jump costs the same anywhere in the text.
// Fenced code is the one construct whose reach the nearby lines do not tell: the fence lines of
// the whole text are kept (a change scans only the lines it touched), and lines inside a fence
// are parsed behind its opening line. Rows deep inside a long table are parsed behind the
// table's header and delimiter row, kept the same way.
import { markdownLanguage } from "@codemirror/lang-markdown";
import { DocInput, type HighlightStyle } from "@codemirror/language";
import { RangeSetBuilder, StateField, type ChangeSet, type Extension, type Text } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { highlightTree } from "@lezer/highlight";

/** How far above the first line in view the start of its block is looked for, in lines. */
const BLOCK_SEARCH_LINES = 400;

/**
 * A line that opens or closes fenced code (up to three spaces, then three or more ` or ~), or a
 * table's delimiter row.
 */
export interface FenceLine {
  /** Length of the line. */
  length: number;
  /** "`" or "~" for a fence, "|" for a delimiter row. */
  mark: string;
  /** Length of the run of marks. */
  run: number;
  /** May open a fence (a backtick fence's info text holds no backtick). */
  opens: boolean;
  /** May close a fence (nothing but blanks after the marks). */
  closes: boolean;
}

const FENCE = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const DELIMITER_ROW = /^ {0,3}(?:\|[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?|:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)+\|?)[ \t]*$/;

export function fenceLine(text: string): FenceLine | null {
  // Most lines are passed over on their first character.
  const first = text.charCodeAt(0);
  if (first !== 32 && first !== 96 && first !== 126 && first !== 124 && first !== 58 && first !== 45) return null;
  const match = FENCE.exec(text);
  if (!match) return DELIMITER_ROW.test(text) ? { length: text.length, mark: "|", run: 0, opens: false, closes: false } : null;
  const mark = match[1][0];
  const rest = match[2];
  return { length: text.length, mark, run: match[1].length, opens: mark === "~" || !rest.includes("`"), closes: /^[ \t]*$/.test(rest) };
}

/** The fence lines of a text, in order: each line's start, and what it holds. */
export class FenceLines {
  private constructor(
    readonly starts: readonly number[],
    readonly lines: readonly FenceLine[],
  ) {}

  static of(doc: Text): FenceLines {
    const starts: number[] = [];
    const lines: FenceLine[] = [];
    let pos = 0;
    for (const iter = doc.iterLines(); !iter.next().done; ) {
      const line = fenceLine(iter.value);
      if (line) {
        starts.push(pos);
        lines.push(line);
      }
      pos += iter.value.length + 1;
    }
    return new FenceLines(starts, lines);
  }

  /** The fence lines after `changes`: those on lines the changes touched are found again in `doc`. */
  map(changes: ChangeSet, doc: Text): FenceLines {
    const starts: number[] = [];
    const lines: FenceLine[] = [];
    const push = (start: number, line: FenceLine) => {
      if (starts.length > 0 && starts[starts.length - 1] >= start) return;
      starts.push(start);
      lines.push(line);
    };
    let i = 0;
    let shift = 0;
    changes.iterChangedRanges((fromA, toA, fromB, toB) => {
      for (; i < this.starts.length && this.starts[i] + this.lines[i].length < fromA; i++) push(this.starts[i] + shift, this.lines[i]);
      while (i < this.starts.length && this.starts[i] <= toA) i++;
      for (let line = doc.lineAt(fromB); ; line = doc.line(line.number + 1)) {
        const fence = fenceLine(line.text);
        if (fence) push(line.from, fence);
        if (line.to >= toB) break;
      }
      shift = toB - toA;
    });
    for (; i < this.starts.length; i++) push(this.starts[i] + shift, this.lines[i]);
    return new FenceLines(starts, lines);
  }

  /** The index of the fence line that opened the fenced code holding `pos`, or -1 outside any. */
  openAt(pos: number): number {
    let open = -1;
    for (let i = 0; i < this.starts.length && this.starts[i] < pos; i++) {
      const line = this.lines[i];
      if (line.mark === "|") continue;
      if (open < 0) {
        if (line.opens) open = i;
      } else {
        const opener = this.lines[open];
        if (line.closes && line.mark === opener.mark && line.run >= opener.run) open = -1;
      }
    }
    return open;
  }

  /** The index of the last delimiter row starting before `pos`, or -1. */
  delimiterBefore(pos: number): number {
    for (let i = this.starts.length - 1; i >= 0; i--) if (this.starts[i] < pos && this.lines[i].mark === "|") return i;
    return -1;
  }
}

export const fenceLines = StateField.define<FenceLines>({
  create: (state) => FenceLines.of(state.doc),
  update: (fences, tr) => (tr.docChanged ? fences.map(tr.changes, tr.newDoc) : fences),
});

const blank = (text: string) => /^[ \t]*$/.test(text);
const unindented = (text: string) => text.length > 0 && text[0] !== " " && text[0] !== "\t";

/**
 * Where parsing starts for the lines from `pos` on: the nearest unindented line above that
 * follows a blank line (a block starts there whatever came before), else the nearest unindented
 * line, else the furthest line looked at.
 */
export function blockStart(doc: Text, pos: number): number {
  const first = doc.lineAt(pos).number;
  const last = Math.max(1, first - BLOCK_SEARCH_LINES);
  let nearest = -1;
  for (let n = first; n >= last; n--) {
    const line = doc.line(n);
    if (!unindented(line.text)) continue;
    if (n === 1 || blank(doc.line(n - 1).text)) return line.from;
    if (nearest < 0) nearest = line.from;
  }
  return nearest >= 0 ? nearest : doc.line(last).from;
}

/** Whether the line at `pos` and every line of the search above it are table rows. */
function deepInTable(doc: Text, pos: number): boolean {
  const first = doc.lineAt(pos).number;
  if (first <= BLOCK_SEARCH_LINES) return false;
  for (let n = first; n >= first - BLOCK_SEARCH_LINES; n--) if (!doc.line(n).text.trimStart().startsWith("|")) return false;
  return true;
}

/** The ranges of the text to parse for the lines from `from` to `to`. */
export function parsedRanges(doc: Text, fences: FenceLines, from: number, to: number): { from: number; to: number }[] {
  const start = blockStart(doc, from);
  const end = doc.lineAt(to).to;
  const open = fences.openAt(start);
  // Inside fenced code: its opening line first; deep in a table: its header and delimiter row.
  let prefix: { from: number; to: number } | null = null;
  if (open >= 0) {
    prefix = { from: fences.starts[open], to: fences.starts[open] + fences.lines[open].length + 1 };
  } else if (deepInTable(doc, start)) {
    const delimiter = fences.delimiterBefore(start);
    if (delimiter >= 0 && fences.starts[delimiter] > 0) {
      prefix = { from: doc.lineAt(fences.starts[delimiter] - 1).from, to: fences.starts[delimiter] + fences.lines[delimiter].length + 1 };
    }
  }
  if (!prefix) return [{ from: start, to: end }];
  return prefix.to >= start ? [{ from: prefix.from, to: end }] : [prefix, { from: start, to: end }];
}

/** Highlighting of the lines in view with `style`, parsed as Markdown. */
export function windowHighlighting(style: HighlightStyle): Extension {
  const marks = new Map<string, Decoration>();
  const mark = (classes: string) => {
    let decoration = marks.get(classes);
    if (!decoration) marks.set(classes, (decoration = Decoration.mark({ class: classes })));
    return decoration;
  };

  function highlight(view: EditorView): DecorationSet {
    const { doc } = view.state;
    const { from, to } = view.viewport;
    if (doc.length === 0) return Decoration.none;
    const ranges = parsedRanges(doc, view.state.field(fenceLines), from, to);
    const end = ranges[ranges.length - 1].to;
    if (end <= ranges[0].from) return Decoration.none;
    const tree = markdownLanguage.parser.parse(new DocInput(doc), [], ranges);
    // The tree's positions count from the start of its first range.
    const offset = ranges[0].from;
    const builder = new RangeSetBuilder<Decoration>();
    highlightTree(tree, style, (start, stop, classes) => builder.add(start + offset, stop + offset, mark(classes)), Math.max(0, from - offset), end - offset);
    return builder.finish();
  }

  const plugin = ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      constructor(view: EditorView) {
        this.decorations = highlight(view);
      }
      update(update: ViewUpdate) {
        if (update.docChanged || update.viewportChanged) this.decorations = highlight(update.view);
      }
    },
    { decorations: (value) => value.decorations },
  );
  return [fenceLines, plugin, style.module ? EditorView.styleModule.of(style.module) : []];
}
