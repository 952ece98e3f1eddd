import { describe, expect, it } from "vitest";
import { toWire, toWireText } from "./wire_text";

const everyKindOfText = 'line\n"quoted" back\\slash 100% \t\r\b\f\u0001\u001f \u007f /path 中文 é 😀 \ufffd end';

describe("wire text", () => {
  it("needs no JSON escape and keeps all else as it is", () => {
    const wire = toWireText(everyKindOfText);
    expect(wire).toBe("line%0A%22quoted%22 back%5Cslash 100%25 %09%0D%08%0C%01%1F \u007f /path 中文 é 😀 \ufffd end");
    expect(JSON.stringify(wire)).toBe(`"${wire}"`);
    expect(decodeURIComponent(wire)).toBe(everyKindOfText);
  });

  it.each([
    ["\ud800", "\ufffd"],
    ["a\udc00b", "a\ufffdb"],
    ["\ud83d\ude00\ud83d", "😀\ufffd"],
    ["\udc00\ud800", "\ufffd\ufffd"],
  ])("turns the lone surrogate in %j into U+FFFD", (text, wire) => expect(toWireText(text)).toBe(wire));
});

describe("wire values", () => {
  it("encodes what JSON.stringify would send, keys included", () => {
    const args = {
      path: "/a/100%.md",
      "we\"ird": ["x\n", undefined, () => 1, 2, null],
      skipped: undefined,
      when: new Date(0),
      nested: { flag: true, data: [1, 2, 255] },
    };
    const wire = toWire(args);
    expect(JSON.stringify(wire)).not.toContain("\\");
    expect(wire).toEqual({
      path: "/a/100%25.md",
      "we%22ird": ["x%0A", null, null, 2, null],
      when: "1970-01-01T00:00:00.000Z",
      nested: { flag: true, data: [1, 2, 255] },
    });
  });
});
