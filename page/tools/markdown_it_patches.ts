// A change to markdown-it's published module, made while the page is bundled (and in tests).
// Its build compiles each class field into a call of a helper that turns the name into a
// property key and asks whether the object already has it, every time an object is made: a
// quarter of a long document's reading went to the eight fields of each token. The fields are
// set as plain assignments instead, which is what the helper ends in for a new object whose
// class has no member of the field's name (none of markdown-it's has). A version whose code
// differs fails the build rather than go on without it.
import type { Plugin } from "vite";
import { modulePatchPlugin } from "./module_patches";

/** The helper as the pinned version defines it: an own field is only defined over a member of the same name. */
const HELPER = `function _defineProperty(e, r, t) {
	return (r = toPropertyKey(r)) in e ? Object.defineProperty(e, r, {
		value: t,
		enumerable: !0,
		configurable: !0,
		writable: !0
	}) : e[r] = t, e;
}`;

/** A field of the object being made: the name, its doc comment aside, and the first value. */
const FIELD = /_defineProperty\(\s*this,\s*(?:\/\*\*[\s\S]*?\*\/\s*)?"([A-Za-z_$][\w$]*)",\s*([^;]*?)\s*\);/g;

/** The fields of each object a reading makes many of, which must all be found. */
const HOT_FIELDS = ["map", "level", "children", "content", "markup", "info", "block", "hidden", "bMarks", "pending", "backticks", "tokens", "inlineMode"];

export function applyMarkdownItPatches(code: string): string {
  if (code.indexOf(HELPER) < 0) throw new Error("markdown-it has changed: its field helper is not the one the change was made for");
  const set = new Set<string>();
  const patched = code.replace(FIELD, (_, name: string, value: string) => {
    set.add(name);
    return `this.${name} = ${value};`;
  });
  const missed = HOT_FIELDS.filter((name) => !set.has(name));
  if (missed.length > 0 || /_defineProperty\(\s*this\b/.test(patched)) {
    throw new Error(`markdown-it has changed: fields left to the helper (${missed.join(", ") || "some"})`);
  }
  return patched;
}

const MODULE_FILE = /[\\/]markdown-it[\\/]dist[\\/]markdown-it\.mjs$/;

export function markdownItPatches(): Plugin {
  return modulePatchPlugin("markdown-it-patches", MODULE_FILE, applyMarkdownItPatches);
}
