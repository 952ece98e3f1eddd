// A 5 MB document through the real program's bridge: invoke("write_file_content") (argument
// transport, decoding, write and flush) and invoke("read_file_content") (read and the answer's way
// back), timed inside the page from the call to the settled promise, against `cp` + `sync` of the
// same bytes. Prints, never asserts.
// Usage (from the repository root, after a build and `npm ci` in tests/e2e):
//   node bench/host/bridge_roundtrip.mjs [--runs 15]
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { buildCorpus } from "../editor/corpus.mjs";
import { cleanUp, startApp, startDisplay, tempDir } from "../../tests/e2e/harness.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const at = process.argv.indexOf("--runs");
const runs = at > 0 ? Number(process.argv[at + 1]) : 15;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Medians, and the fastest runs, which show best what the work costs on a busy machine.
function report(scenario, times, reference, referenceTimes) {
  const [ms, referenceMs] = [median(times), median(referenceTimes)];
  const [best, referenceBest] = [Math.min(...times), Math.min(...referenceTimes)];
  console.log(
    `${scenario.padEnd(36)} median ${ms.toFixed(1).padStart(7)} ms (best ${best.toFixed(1)})   ` +
      `${reference} ${referenceMs.toFixed(1)} ms (best ${referenceBest.toFixed(1)})   ratio ${(ms / referenceMs).toFixed(2)}`,
  );
}

const text = buildCorpus(join(repoRoot, "page/node_modules"), 5_000_000);
const dir = tempDir("tolve-bench-");
const source = join(dir, "source.md");
const copy = join(dir, "copy.md");
const document = join(dir, "document.md");
writeFileSync(source, text);
writeFileSync(document, "old");

const copyTimes = [];
for (let i = 0; i <= runs; i++) {
  const start = performance.now();
  execFileSync("sh", ["-c", `cp '${source}' '${copy}' && sync '${copy}'`]);
  if (i > 0) copyTimes.push(performance.now() - start);
}

try {
  const app = await startApp({ display: await startDisplay() });
  // The text is made in the page once, so that only the bridge is timed.
  await app.evaluate((content) => void (window.__benchText = content), text);
  const timed = (command, args) =>
    app.evaluate(
      async (name, a, count) => {
        if ("content" in a) a.content = window.__benchText;
        const times = [];
        for (let i = 0; i <= count; i++) {
          const start = performance.now();
          const result = await window.tolve.invoke(name, a);
          if (i > 0) times.push(performance.now() - start);
          if (name === "read_file_content" && result.length !== window.__benchText.length) throw new Error("short read");
        }
        return times;
      },
      command,
      args,
      runs,
    );
  const saveTimes = await timed("write_file_content", { path: document, content: "" });
  if (readFileSync(document, "utf8") !== text) throw new Error("the saved file differs from the document");
  const readTimes = await timed("read_file_content", { path: document });
  console.log(`document: ${Buffer.byteLength(text)} bytes, ${text.split("\n").length} lines, ${runs} runs`);
  report("save through the bridge (flushed)", saveTimes, "cp + sync", copyTimes);
  report("read through the bridge", readTimes, "cp + sync", copyTimes);
} finally {
  await cleanUp();
}
