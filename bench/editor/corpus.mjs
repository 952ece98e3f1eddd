import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

/** Every Markdown file over 1 KB under a folder (README and documentation files of packages). */
function markdownFiles(folder, found = []) {
  for (const name of readdirSync(folder).sort()) {
    const path = join(folder, name);
    const stat = statSync(path, { throwIfNoEntry: false });
    if (!stat) continue;
    if (stat.isDirectory()) markdownFiles(path, found);
    else if (/\.(md|markdown)$/i.test(name) && stat.size > 1024) found.push(path);
  }
  return found;
}

/** Real Markdown, concatenated (and repeated when needed) up to about `bytes` characters. */
export function buildCorpus(nodeModules, bytes) {
  const texts = [...new Set(markdownFiles(nodeModules).map((path) => readFileSync(path, "utf8")))];
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i = (i + 1) % texts.length) {
    parts.push(texts[i]);
    size += texts[i].length + 2;
  }
  return parts.join("\n\n").slice(0, bytes);
}
