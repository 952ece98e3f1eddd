// What the build-time changes to published modules share: a literal replacement that must find
// its text exactly once, and the Vite plugin that applies a change to the modules it is for.
import type { Plugin } from "vite";

/** `code` with `find`, which stands in it exactly once, replaced; otherwise fails with `changed`. */
export function replaceOnce(code: string, find: string, replace: string, changed: string): string {
  const at = code.indexOf(find);
  if (at < 0 || code.indexOf(find, at + 1) >= 0) throw new Error(changed);
  return code.slice(0, at) + replace + code.slice(at + find.length);
}

/** A plugin that changes, while the page is bundled, each module whose file matches `file`. */
export function modulePatchPlugin(name: string, file: RegExp, apply: (code: string, match: RegExpExecArray) => string): Plugin {
  return {
    name,
    enforce: "pre",
    transform(code, id) {
      if (id.includes("?")) return null; // "?raw" and the like are not the module
      const match = file.exec(id);
      return match ? { code: apply(code, match), map: null } : null;
    },
  };
}
