// Compresses every file of the page's build output with Brotli and writes a C++ source holding
// them, so the program serves the page from its own binary.
// Usage: node embed_assets.mjs <dist folder> <output .cpp>
import { readdirSync, readFileSync, writeFileSync, renameSync } from "node:fs";
import { join, relative, sep } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const [distDir, outFile] = process.argv.slice(2);

function* walk(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
    const full = join(dir, entry.name);
    if (entry.isDirectory()) yield* walk(full);
    else yield full;
  }
}

const files = [...walk(distDir)];
if (!files.some((f) => relative(distDir, f) === "index.html")) {
  console.error(`embed_assets: no index.html in ${distDir}`);
  process.exit(1);
}

const lines = ['#include "builtin_assets.h"', "", "namespace tolve {", "namespace {"];
const entries = [];
files.forEach((file, i) => {
  const raw = readFileSync(file);
  const packed = brotliCompressSync(raw, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
  });
  const bytes = [];
  for (let at = 0; at < packed.length; at += 40) bytes.push(Array.from(packed.subarray(at, at + 40)).join(","));
  lines.push(`const unsigned char kData${i}[] = {`, bytes.join(",\n"), "};");
  const urlPath = "/" + relative(distDir, file).split(sep).join("/");
  entries.push(`    {${JSON.stringify(urlPath)}, kData${i}, sizeof kData${i}, ${raw.length}u},`);
});
lines.push("}  // namespace", "", "const BuiltinAsset kBuiltinAssets[] = {", ...entries, "};");
lines.push(`const std::size_t kBuiltinAssetCount = ${files.length};`, "", "}  // namespace tolve", "");

writeFileSync(outFile + ".part", lines.join("\n"));
renameSync(outFile + ".part", outFile);
