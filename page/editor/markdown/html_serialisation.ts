// How this engine's innerHTML writes text and attribute values, so that HTML built as text reads
// exactly like HTML the engine serialises. Engines differ on one point: newer ones also escape
// < and > inside attribute values. The rules are read off the engine once, by serialising a probe.

export interface HtmlEscaping {
  text(value: string): string;
  attribute(value: string): string;
}

const TEXT_SPECIAL = /[&<>\u00a0]/;
const TEXT_SPECIALS = /[&<>\u00a0]/g;
const ATTRIBUTE_SPECIAL = /[&"\u00a0]/;
const ATTRIBUTE_SPECIALS = /[&"\u00a0]/g;
const ATTRIBUTE_SPECIAL_WITH_ANGLES = /[&"<>\u00a0]/;
const ATTRIBUTE_SPECIALS_WITH_ANGLES = /[&"<>\u00a0]/g;

const ENTITIES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "\u00a0": "&nbsp;" };
const entity = (character: string) => ENTITIES[character];

function escapeText(value: string): string {
  return TEXT_SPECIAL.test(value) ? value.replace(TEXT_SPECIALS, entity) : value;
}

function escapeAttribute(value: string): string {
  return ATTRIBUTE_SPECIAL.test(value) ? value.replace(ATTRIBUTE_SPECIALS, entity) : value;
}

function escapeAttributeWithAngles(value: string): string {
  return ATTRIBUTE_SPECIAL_WITH_ANGLES.test(value) ? value.replace(ATTRIBUTE_SPECIALS_WITH_ANGLES, entity) : value;
}

const PROBE = '&"<>\u00a0x';

let probed: HtmlEscaping | null | undefined;

/** The engine's escaping, or null when it follows neither known rule (then only the DOM will do). */
export function engineEscaping(): HtmlEscaping | null {
  if (probed !== undefined) return probed;
  const element = document.implementation.createHTMLDocument("").createElement("div");
  element.setAttribute("title", PROBE);
  element.textContent = PROBE;
  const written = element.outerHTML;
  const textPart = `>${escapeText(PROBE)}</div>`;
  if (written === `<div title="${escapeAttribute(PROBE)}"${textPart}`) probed = { text: escapeText, attribute: escapeAttribute };
  else if (written === `<div title="${escapeAttributeWithAngles(PROBE)}"${textPart}`) probed = { text: escapeText, attribute: escapeAttributeWithAngles };
  else probed = null;
  return probed;
}

const styles = new Map<string, string | null>();

/**
 * The style attribute an element ends up with after `style.cssText = value`: the engine rewrites
 * the declarations in its own form. Null when no attribute results. Few distinct values occur in
 * a document (column widths, alignments), so each is worked out once on a scratch element.
 */
export function normalisedStyle(value: string): string | null {
  let style = styles.get(value);
  if (style === undefined) {
    const element = document.createElement("div");
    element.style.cssText = value;
    style = element.getAttribute("style");
    if (styles.size >= 4096) styles.clear();
    styles.set(value, style);
  }
  return style;
}
