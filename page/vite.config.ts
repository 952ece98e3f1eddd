import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { markdownItPatches } from "./tools/markdown_it_patches.ts";
import { prosemirrorPatches } from "./tools/prosemirror_patches.ts";
import { reactDomPatches } from "./tools/react_dom_patches.ts";

// The page runs in Qt WebEngine 6.4, which is Chromium 102.
export default defineConfig({
  plugins: [react(), tailwindcss(), prosemirrorPatches(), markdownItPatches(), reactDomPatches()],
  base: "/",
  build: {
    target: "chrome102",
    cssTarget: "chrome102",
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 8192,
  },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
    // Tests run ProseMirror's view and markdown-it with the build's changes; TipTap and ProseMirror
    // go through Vite together, so that there is one copy of each module.
    server: { deps: { inline: [/prosemirror-/, /@tiptap[\\/]/, /[\\/]markdown-it[\\/]/] } },
  },
});
