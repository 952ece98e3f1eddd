// Strings on the bridge travel in "wire form": every character JSON would escape (`"`, `\`,
// U+0000..U+001F) and `%` itself is written as %XX, everything else (Chinese included) as it is.
// The page sends its arguments' strings so: a document then needs no escape in the web channel's
// own JSON message, which Qt's JSON reader takes many times longer over when a string holds
// escapes (and every line of Markdown has one). The host's wire_text.h reads it back.

const PERCENT: Record<string, string> = { "%": "%25", '"': "%22", "\\": "%5C" };
for (let code = 0; code < 0x20; code++) {
  PERCENT[String.fromCharCode(code)] = `%${code.toString(16).toUpperCase().padStart(2, "0")}`;
}

// Lone UTF-16 surrogates, which no UTF-8 text can hold.
const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
// What needs %XX, and lone surrogates.
const NOT_WIRE_SAFE = new RegExp(`${/[%"\\\u0000-\u001f]/.source}|${LONE_SURROGATE.source}`, "g");

/** The wire form of a string; a lone surrogate becomes U+FFFD. */
export function toWireText(text: string): string {
  return text.replace(NOT_WIRE_SAFE, (found) => PERCENT[found] ?? "\ufffd");
}

/** The string with every lone surrogate made U+FFFD, as its UTF-8 form would hold it. */
export function wellFormed(text: string): string {
  return /[\ud800-\udfff]/.test(text) ? text.replace(LONE_SURROGATE, "\ufffd") : text;
}

/**
 * A value as JSON.stringify would see it, with every string (keys included) in wire form:
 * toJSON is called, undefined and functions are left out of objects and are null in arrays.
 */
export function toWire(value: unknown, key = ""): unknown {
  if (typeof (value as { toJSON?: unknown } | null)?.toJSON === "function") {
    value = (value as { toJSON(key: string): unknown }).toJSON(key);
  }
  if (typeof value === "string") return toWireText(value);
  if (typeof value === "function" || typeof value === "symbol") return undefined;
  if (Array.isArray(value)) {
    return Array.from(value, (element, index) => toWire(element, String(index)) ?? null);
  }
  if (value !== null && typeof value === "object") {
    const wire: Record<string, unknown> = {};
    for (const [name, member] of Object.entries(value)) {
      const encoded = toWire(member, name);
      if (encoded !== undefined) wire[toWireText(name)] = encoded;
    }
    return wire;
  }
  return value;
}
