// Start-up and idle memory of `tolve`, against a bare Qt widget window as the reference.
// Usage: node bench/startup/startup.mjs [starts=5]   (needs the build and tests/e2e's packages)
//
// Start: from spawning the process to the page's first paint (the page's own paint timing),
// and the part of it before the page's navigation starts (the shell's own start).
// Memory: the proportional set size (PSS) and the resident set (RSS) summed over the program and
// its web engine processes, 3 seconds after the page is up.
import { readFileSync, readdirSync } from "node:fs";
import {
  cleanUp,
  dragSourceBinary,
  startApp,
  startDisplay,
  startHelper,
  waitFor,
} from "../../tests/e2e/harness.mjs";

const starts = Number(process.argv[2] ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const settle = (ms) => new Promise((done) => setTimeout(done, ms));

function processTree(pid) {
  const children = readdirSync(`/proc/${pid}/task`).flatMap((task) =>
    readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ").filter(Boolean).map(Number),
  );
  return [pid, ...children.flatMap(processTree)];
}

/** Memory of a process and all its descendants in MiB: {pss, rss}. */
function treeMemory(pid) {
  let pss = 0;
  let rss = 0;
  for (const member of processTree(pid)) {
    const rollup = readFileSync(`/proc/${member}/smaps_rollup`, "utf8");
    pss += Number(rollup.match(/^Pss:\s+(\d+)/m)[1]);
    rss += Number(rollup.match(/^Rss:\s+(\d+)/m)[1]);
  }
  return { pss: pss / 1024, rss: rss / 1024 };
}

const display = await startDisplay();
const tolve = { start: [], shell: [], pss: [], rss: [] };
const bare = { start: [], pss: [], rss: [] };

for (let run = 0; run < starts; run++) {
  const spawnedAt = Date.now();
  const app = await startApp({ display });
  const paint = await app.page.waitForFunction(() => {
    const firstPaint = performance.getEntriesByName("first-paint")[0];
    return firstPaint && { origin: performance.timeOrigin, at: performance.timeOrigin + firstPaint.startTime };
  });
  const { origin, at } = await paint.jsonValue();
  tolve.start.push(at - spawnedAt);
  tolve.shell.push(origin - spawnedAt);
  await settle(3000);
  const memory = treeMemory(app.pid);
  tolve.pss.push(memory.pss);
  tolve.rss.push(memory.rss);
  await app.stop();

  const reference = startHelper(dragSourceBinary, [], display);
  const referenceSpawnedAt = Date.now();
  await waitFor(() => reference.stdout().includes("ready"), { interval: 2 });
  bare.start.push(Date.now() - referenceSpawnedAt);
  await settle(3000);
  const referenceMemory = treeMemory(reference.child.pid);
  bare.pss.push(referenceMemory.pss);
  bare.rss.push(referenceMemory.rss);
  reference.child.kill();
}
await cleanUp();

const row = (label, unit, key) =>
  console.log(
    `${label.padEnd(28)} tolve ${median(tolve[key]).toFixed(0).padStart(6)} ${unit}   ` +
      `bare Qt window ${median(bare[key]).toFixed(0).padStart(5)} ${unit}   ratio ${(median(tolve[key]) / median(bare[key])).toFixed(1)}`,
  );
console.log(`medians of ${starts} starts`);
row("start to first paint", "ms", "start");
console.log(`  of which until the page starts loading: ${median(tolve.shell).toFixed(0)} ms`);
row("idle memory, PSS of all", "MiB", "pss");
row("idle memory, RSS of all", "MiB", "rss");
