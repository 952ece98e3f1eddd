import type { PathStyle } from "../../bridge/path_style";

// The platform's path style, set once at page start from the bridge. Windows by default, which
// is also what the unit tests assume unless they switch it.
let currentStyle: PathStyle = "windows";

export function setEditorPathStyle(style: PathStyle): void {
  currentStyle = style;
}

export function editorPathStyle(): PathStyle {
  return currentStyle;
}
