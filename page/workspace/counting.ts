// The word and line counts of the status bar.

const IDEOGRAPH = /[\u4E00-\u9FFF\u3400-\u4DBF]/g;

/** Each CJK ideograph is a word; so is every white-space separated run of anything else. */
export function countWords(text: string): number {
  const ideographs = text.match(IDEOGRAPH)?.length ?? 0;
  let pieces = 0;
  // \s in JavaScript is the full Unicode white-space set (U+3000 and U+00A0 included).
  for (const piece of text.replace(IDEOGRAPH, " ").split(/\s+/)) if (piece !== "") pieces++;
  return ideographs + pieces;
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
