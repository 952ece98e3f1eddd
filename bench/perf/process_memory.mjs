// Memory of a process and every process it started (the web engine's helpers), from /proc.
import { readFileSync, readdirSync } from "node:fs";

function processTree(pid) {
  let children = [];
  try {
    children = readdirSync(`/proc/${pid}/task`).flatMap((task) =>
      readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ").filter(Boolean).map(Number),
    );
  } catch {
    return []; // the process ended while we walked the tree
  }
  return [pid, ...children.flatMap(processTree)];
}

/** Proportional and resident set sizes in MiB, summed over the tree: {pss, rss, processes}. */
export function treeMemory(pid) {
  let pss = 0;
  let rss = 0;
  const members = processTree(pid);
  for (const member of members) {
    try {
      const rollup = readFileSync(`/proc/${member}/smaps_rollup`, "utf8");
      pss += Number(rollup.match(/^Pss:\s+(\d+)/m)[1]);
      rss += Number(rollup.match(/^Rss:\s+(\d+)/m)[1]);
    } catch {
      // gone meanwhile: it holds no memory any more
    }
  }
  return { pss: pss / 1024, rss: rss / 1024, processes: members.length };
}
