// The word and line counts of the status bar.

/** CJK ideographs: U+4E00 to U+9FFF and U+3400 to U+4DBF. */
const isIdeograph = (code: number) => (code >= 0x4e00 && code <= 0x9fff) || (code >= 0x3400 && code <= 0x4dbf);

/** JavaScript's white space (`\s`): the full Unicode set, U+3000 and U+00A0 included. */
function isSpace(code: number): boolean {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0xa0) return false;
  return (
    code === 0xa0 || code === 0x1680 || (code >= 0x2000 && code <= 0x200a) || code === 0x2028 || code === 0x2029 ||
    code === 0x202f || code === 0x205f || code === 0x3000 || code === 0xfeff
  );
}

/**
 * Each CJK ideograph is a word; so is every white-space separated run of anything else (an
 * ideograph ends a run too). One pass over the text, with no copies: megabytes take milliseconds.
 */
export function countWords(text: string): number {
  let words = 0;
  let inRun = false;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (isIdeograph(code)) {
      words++;
      inRun = false;
    } else if (isSpace(code)) {
      inRun = false;
    } else if (!inRun) {
      words++;
      inRun = true;
    }
  }
  return words;
}

/** Lines of a Markdown text; a blank line between paragraphs does not count as a line. */
export function countTextLines(text: string): number {
  const normalised = text.replace(/\r\n/g, "\n");
  let lines = 1;
  let previousCounted = false;
  for (let i = 0; i < normalised.length; i++) {
    if (normalised.charCodeAt(i) !== 10) {
      previousCounted = false;
    } else if (previousCounted) {
      previousCounted = false;
    } else {
      lines++;
      previousCounted = true;
    }
  }
  return lines;
}

/**
 * Distinct rounded tops of the line fragments of the text under `root`. One Range is reused,
 * because every live Range is updated by each later DOM change.
 */
export function lineTopsUnder(root: Node, range: Range): number {
  const tops = new Set<number>();
  const walker = root.ownerDocument!.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.nodeValue) continue;
    range.selectNodeContents(node);
    const rects = range.getClientRects();
    for (let i = 0; i < rects.length; i++) tops.add(Math.round(rects[i].top));
  }
  return tops.size;
}

/** Rendered lines of the editor's content: the distinct tops of its text's line fragments. */
export function countVisualLines(root: Element): number {
  const range = root.ownerDocument.createRange();
  const lines = lineTopsUnder(root, range);
  range.detach();
  return Math.max(lines, 1);
}
