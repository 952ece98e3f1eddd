// What every benchmark of the real program shares: its options, its statistics, phases that give
// up after a time limit, and rows of figures with their ratios to the goals.

/** The value after `--name` on the command line, or the fallback. */
export function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
export const percentile = (values, p) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil((p / 100) * values.length) - 1)];
export const settle = (ms) => new Promise((done) => setTimeout(done, ms));

/** Runs a phase, giving up after `timeout` ms: its result, or null when it failed or gave up. */
export async function phase(what, work, timeout) {
  let timer;
  try {
    const running = work();
    running.catch(() => {}); // a phase given up on may still fail later
    return await Promise.race([running, new Promise((_, fail) => (timer = setTimeout(() => fail(new Error("timeout")), timeout)))]);
  } catch (error) {
    const text = String(error?.message ?? error).split("\n")[0];
    // a timeout shows in the figure's own row; anything else is said here
    if (!/timeout|timed out|exceeded/i.test(text)) console.log(`  ${what} failed: ${text}`);
    return null;
  } finally {
    clearTimeout(timer);
  }
}

/** Prints one figure, with its ratio to the goal when there is one; a missing figure timed out. */
export function row(label, value, unit, goal, note = "", width = 44) {
  const tail = note ? `   ${note}` : "";
  if (value === null || value === undefined) return console.log(`  ${label.padEnd(width)} ${"timeout".padStart(9)}${tail}`);
  const ratio = goal ? `   goal ${goal} ${unit}   ratio ${(value / goal).toFixed(2)}` : "";
  console.log(`  ${label.padEnd(width)} ${value.toFixed(1).padStart(9)} ${unit}${ratio}${tail}`);
}
