// Corpora of several shapes for the big-document benchmark, built from real Markdown and source
// on the machine (README and documentation files under page/node_modules and /usr/share/doc,
// JavaScript under page/node_modules); the one-block shapes are generated around real text.
// Each corpus carries marker words at the places the benchmark puts the caret: the marker is the
// last word of its text, so that text typed after it follows it.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { gunzipSync } from "node:zlib";

/** The marker word of a place; typed text follows it in the same text. */
export const marker = (place) => `zqmark${place.replace(/[^a-z0-9]/gi, "")}`;

function filesUnder(folder, pattern, found = []) {
  let names;
  try {
    names = readdirSync(folder).sort();
  } catch {
    return found;
  }
  for (const name of names) {
    const path = join(folder, name);
    const stat = statSync(path, { throwIfNoEntry: false });
    if (!stat) continue;
    if (stat.isDirectory()) filesUnder(path, pattern, found);
    else if (pattern.test(name) && stat.size > 1024) found.push(path);
  }
  return found;
}

const readText = (path) => (path.endsWith(".gz") ? gunzipSync(readFileSync(path)).toString("utf8") : readFileSync(path, "utf8"));

/** Whether a Markdown text closes every fence it opens, so that what follows it stays outside. */
function fencesClosed(text) {
  return (text.match(/^ {0,3}(```|~~~)/gm) ?? []).length % 2 === 0 && !/<!--(?![\s\S]*-->)/.test(text);
}

let markdownCache = null;
/** Real Markdown files, each once, that close their fences (and comments). */
function markdownTexts(nodeModules) {
  if (markdownCache) return markdownCache;
  const paths = [...filesUnder(nodeModules, /\.(md|markdown)$/i), ...filesUnder("/usr/share/doc", /\.(md|markdown)(\.gz)?$/i)];
  const texts = new Set();
  for (const path of paths) {
    try {
      const text = readText(path).replace(/\r\n?/g, "\n").trim();
      if (text.length > 1000 && fencesClosed(text)) texts.add(text);
    } catch {
      // unreadable: left out
    }
  }
  markdownCache = [...texts];
  return markdownCache;
}

let sentenceCache = null;
/** Lines of plain prose from the Markdown files, without Markdown's own signs. */
function sentences(nodeModules) {
  if (sentenceCache) return sentenceCache;
  const found = new Set();
  for (const text of markdownTexts(nodeModules)) {
    let inFence = false;
    for (const line of text.split("\n")) {
      if (/^ {0,3}(```|~~~)/.test(line)) inFence = !inFence;
      if (inFence || !/^[A-Za-z]/.test(line)) continue;
      const plain = line.replace(/[|`*_<>[\]\\$#]/g, "").trim();
      if (plain.length >= 30 && plain.length <= 160) found.add(plain);
    }
  }
  sentenceCache = [...found];
  return sentenceCache;
}

let codeCache = null;
/** Lines of real JavaScript, without fences or tabs. */
function codeLines(nodeModules) {
  if (codeCache) return codeCache;
  const sources = ["markdown-it/dist/markdown-it.js", "prosemirror-view/dist/index.js", "prosemirror-model/dist/index.js", "katex/dist/katex.js"];
  codeCache = sources
    .flatMap((source) => {
      try {
        return readFileSync(join(nodeModules, source), "utf8").split("\n");
      } catch {
        return [];
      }
    })
    .map((line) => line.replace(/\t/g, "  ").trimEnd())
    .filter((line) => line.length > 0 && line.length < 200 && !/```|~~~/.test(line));
  return codeCache;
}

/** An endless walk over `items`, from `start`. */
function cycle(items, start = 0) {
  let index = start;
  return () => items[index++ % items.length];
}

/**
 * Parts joined with blank lines until `bytes`: `next()` gives each part; `middle()` is put in
 * once the text reaches half its size.
 */
function fill(bytes, next, middle, separator = "\n\n") {
  const parts = [];
  let size = 0;
  let middleDone = false;
  while (size < bytes) {
    if (!middleDone && size >= bytes / 2) {
      parts.push(middle());
      middleDone = true;
    }
    const part = next();
    parts.push(part);
    size += part.length + separator.length;
  }
  if (!middleDone) parts.push(middle());
  return parts.join(separator);
}

const formula = "The relation $E = mc^2 + \\sum_{i=1}^{n} x_i^2$ holds here";

/** Many small top-level blocks: README files one after another. */
function blocks(nodeModules, bytes) {
  const next = cycle(markdownTexts(nodeModules));
  const middle = () =>
    [`## Middle heading ${marker("heading")}`, `A paragraph in the middle of the document ${marker("middle")}`, `${formula} ${marker("formula")}`].join("\n\n");
  return fill(bytes, next, middle);
}

/** One fenced code block of real JavaScript. */
function code(nodeModules, bytes) {
  const next = cycle(codeLines(nodeModules));
  const body = fill(bytes, next, () => `const middleLine = 1; // ${marker("code")}`, "\n");
  return "```javascript\n" + body + "\n```";
}

const cell = (text) => text.slice(0, 60).trim();

/** One table of four columns, its cells from real prose. */
function table(nodeModules, bytes) {
  const say = cycle(sentences(nodeModules));
  let row = 0;
  const next = () => {
    row++;
    const words = say().split(/\s+/);
    return `| ${row} | ${words[0]} | ${cell(say())} | ${words.length} |`;
  };
  const middle = () => `| ${row} | middle | the middle row ${marker("cell")} | 0 |`;
  return "| # | word | text | words |\n| --- | --- | --- | --- |\n" + fill(bytes, next, middle, "\n");
}

/** One bullet list of real prose; every seventh item has children, some of them children too. */
function list(nodeModules, bytes) {
  const say = cycle(sentences(nodeModules));
  let item = 0;
  const next = () => {
    item++;
    let text = `- ${say()}`;
    if (item % 7 === 0) text += `\n  - ${say()}\n  - ${say()}`;
    if (item % 21 === 0) text += `\n    - ${say()}`;
    return text;
  };
  const middle = () => `- an item in the middle ${marker("item1")}\n  - a child item\n    - a grandchild item ${marker("item3")}`;
  return fill(bytes, next, middle, "\n");
}

/** One block quote holding README files. */
function quote(nodeModules, bytes) {
  const next = cycle(markdownTexts(nodeModules));
  const middle = () => `A quoted paragraph in the middle ${marker("quote")}`;
  return fill(bytes, next, middle)
    .split("\n")
    .map((line) => (line ? `> ${line}` : ">"))
    .join("\n");
}

/** Pages of reference documentation: per function a heading, prose, a table, nested lists, an example, a note. */
function reference(nodeModules, bytes) {
  const say = cycle(sentences(nodeModules));
  const lines = cycle(codeLines(nodeModules), 7919);
  let section = 0;
  const page = (places = {}) => {
    section++;
    const at = (place) => (places[place] ? ` ${marker(place)}` : "");
    const name = `function${section}`;
    const rows = Array.from({ length: 4 }, (_, i) => `| \`arg${i}\` | ${i % 2 ? "string" : "number"} | ${cell(say())}${i === 2 ? at("cell") : ""} |`);
    const example = Array.from({ length: 8 }, (_, i) => (i === 4 && places.code ? `${lines()} // ${marker("code")}` : lines()));
    return [
      `## ${name}(arg0, arg1)${at("heading")}`,
      `${say()}${at("middle")}`,
      "| name | type | description |\n| --- | --- | --- |\n" + rows.join("\n"),
      `- ${say()}${at("item1")}\n- ${say()}\n  - ${say()}\n    - ${say()}${at("item3")}\n- ${say()}`,
      "```js\n" + example.join("\n") + "\n```",
      `> ${say()}${at("quote")}`,
      section % 5 === 0 || places.formula ? `${formula}${at("formula")}` : say(),
    ].join("\n\n");
  };
  const all = { cell: 1, code: 1, heading: 1, middle: 1, item1: 1, item3: 1, quote: 1, formula: 1 };
  return fill(bytes, () => page(), () => page(all));
}

/** Corpus builders by shape, and the places of each (besides top and end, which every corpus has). */
export const shapes = {
  blocks: { build: blocks, places: ["middle", "heading", "formula"] },
  code: { build: code, places: ["code"] },
  table: { build: table, places: ["cell"] },
  list: { build: list, places: ["item1", "item3"] },
  quote: { build: quote, places: ["quote"] },
  reference: { build: reference, places: ["middle", "item1", "item3", "cell", "quote", "heading", "code", "formula"] },
};

/**
 * The whole file of a shape at about `bytes`: a heading that tells when the document is shown,
 * a first paragraph, the body and a last paragraph, the two holding the top and end markers.
 */
export function corpusText(shape, nodeModules, bytes, heading) {
  const body = shapes[shape].build(nodeModules, bytes);
  return `# ${heading}\n\nThe first paragraph of the document ${marker("top")}\n\n${body}\n\nThe last paragraph of the document ${marker("end")}\n`;
}
