import { Fragment, type Node as PMNode } from "@tiptap/pm/model";

const WHITESPACE = /\s/u;
const PUNCTUATION = /[\p{P}\p{S}]/u;
const SPAN_MARKS = ["bold", "italic", "strike"];

/** The character a node shows at its start or end when written; none (start of line) is white space. */
function edgeChar(node: PMNode | undefined, atEnd: boolean): string {
  if (!node) return " ";
  if (isCode(node)) return "`";
  if (node.isText) {
    const chars = Array.from(node.text!);
    return atEnd ? chars[chars.length - 1] : chars[0];
  }
  if (node.type.name === "hardBreak") return "\n";
  return "$";
}

const isSpace = (char: string) => WHITESPACE.test(char);
const isPunct = (char: string) => PUNCTUATION.test(char);

/** CommonMark's flanking rules for a delimiter between `before` and `after`. */
const canOpen = (before: string, after: string) => !isSpace(after) && (!isPunct(after) || isSpace(before) || isPunct(before));
const canClose = (before: string, after: string) => !isSpace(before) && (!isPunct(before) || isSpace(after) || isPunct(after));

const isCode = (node: PMNode) => node.marks.some((mark) => mark.type.name === "code");

/**
 * Takes the span's mark off the first or last character of a child, splitting a text node; a code
 * span, whose edge is its backtick fence, loses the mark as a whole rather than be split in two.
 */
function unmarkEdge(children: PMNode[], index: number, markName: string, atEnd: boolean): void {
  const node = children[index];
  const without = node.marks.filter((mark) => mark.type.name !== markName);
  if (!node.isText || isCode(node)) {
    children[index] = node.mark(without);
    return;
  }
  const chars = Array.from(node.text!);
  if (chars.length === 1) {
    children[index] = node.mark(without);
    return;
  }
  const edge = atEnd ? chars.pop()! : chars.shift()!;
  const schema = node.type.schema;
  const moved = schema.text(edge, without);
  const kept = schema.text(chars.join(""), node.marks);
  children.splice(index, 1, ...(atEnd ? [kept, moved] : [moved, kept]));
}

function hasMark(node: PMNode | undefined, markName: string): boolean {
  return !!node && node.marks.some((mark) => mark.type.name === markName);
}

/**
 * Bold, italic and strike spans whose delimiters could not open or close where they stand (a span
 * beginning with punctuation right after a letter, say) lose their mark on those edge characters,
 * so that the delimiters move inward and the span reads back as emphasis.
 */
export function fitEmphasisEdges(block: PMNode): PMNode {
  let marked = false;
  block.forEach((child) => (marked ||= child.marks.some((mark) => SPAN_MARKS.includes(mark.type.name))));
  if (!marked) return block;
  const children: PMNode[] = [];
  block.forEach((child) => children.push(child));
  let changed = false;
  for (const markName of SPAN_MARKS) {
    for (let start = 0; start < children.length; start++) {
      if (!hasMark(children[start], markName)) continue;
      let end = start;
      while (hasMark(children[end + 1], markName)) end++;
      // Opening edge: white space inside is moved out by the writer, so only a visible character counts.
      while (start <= end) {
        const inside = edgeChar(children[start], false);
        if (isSpace(inside) || canOpen(edgeChar(children[start - 1], true), inside)) break;
        const before = children.length;
        unmarkEdge(children, start, markName, false);
        if (children.length > before) end++;
        if (!hasMark(children[start], markName)) start++;
        changed = true;
      }
      while (start <= end) {
        const inside = edgeChar(children[end], true);
        if (isSpace(inside) || canClose(inside, edgeChar(children[end + 1], false))) break;
        const before = children.length;
        unmarkEdge(children, end, markName, true);
        if (children.length === before) end--;
        changed = true;
      }
      start = Math.max(start, end);
    }
  }
  return changed ? block.copy(Fragment.fromArray(children)) : block;
}
