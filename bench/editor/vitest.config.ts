// Runs the editor benchmarks with the page's packages (see bench/README.md). No imports: this
// folder has no node_modules of its own.
const page = new URL("../../page/", import.meta.url).pathname;

export default {
  root: page,
  resolve: { alias: { "markdown-it": `${page}node_modules/markdown-it` } },
  test: {
    include: [new URL("./*.bench.ts", import.meta.url).pathname],
    testTimeout: 1_800_000,
  },
};
