// A change to React DOM's published client module, made while the page is bundled. Before each
// commit React notes where the selection is in the focused element, to put it back should the
// commit move the focus; in an editable element it counts the characters of every text node in
// it to do so. The focused element is mostly the editor, whose DOM React does not render: with a
// long document, every render of the status bar or the tabs walked hundreds of thousands of
// nodes. Only text fields have their selection noted now; the editor keeps its own selection,
// and still gets the focus back. A version whose code differs fails the build.
import type { Plugin } from "vite";
import { modulePatchPlugin, replaceOnce } from "./module_patches";

const FIND = "  root = getActiveElementDeep(root);\n  if (hasSelectionCapabilities(root)) {\n    if (\"selectionStart\" in root)";
const REPLACE = "  root = getActiveElementDeep(root);\n  if (hasSelectionCapabilities(root) && \"selectionStart\" in root) {\n    if (\"selectionStart\" in root)";

export function applyReactDomPatches(code: string): string {
  return replaceOnce(code, FIND, REPLACE, "React DOM has changed: the selection noted before a commit is not where the change was made for");
}

const MODULE_FILE = /[\\/]react-dom[\\/]cjs[\\/]react-dom-client\.production\.js$/;

export function reactDomPatches(): Plugin {
  return modulePatchPlugin("react-dom-patches", MODULE_FILE, applyReactDomPatches);
}
