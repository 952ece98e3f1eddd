// Builds the bench page with the page's Vite; no imports, this folder has no Vite of its own.
const here = new URL("./", import.meta.url).pathname;

export default {
  root: here,
  base: "./",
  logLevel: "warn",
  resolve: {
    alias: {
      "markdown-it": `${here}../../../page/node_modules/markdown-it`,
      "@tiptap/core": `${here}../../../page/node_modules/@tiptap/core`,
      "@tiptap/pm": `${here}../../../page/node_modules/@tiptap/pm`,
    },
  },
  build: { outDir: `${here}dist`, emptyOutDir: true, target: "chrome102", chunkSizeWarningLimit: 8192 },
};
