import { describe, expect, test } from "vitest";
import { stagedPieces, TextParts } from "./staged_text";

describe("staged pieces", () => {
  test("a string up to the piece length goes in the call", () => {
    expect(stagedPieces("abcd", 4)).toBeNull();
  });

  test("pieces join back to the string, none longer than asked", () => {
    const text = 'line "one"\n\\ 100% 中文\tend'.repeat(50);
    const pieces = stagedPieces(text, 64)!;
    expect(pieces.join("")).toBe(text);
    expect(Math.max(...pieces.map((piece) => piece.length))).toBeLessThanOrEqual(64);
  });

  test("no piece ends between the halves of a surrogate pair", () => {
    for (const offset of [0, 1, 2, 3]) {
      const text = "x".repeat(offset) + "😀".repeat(20);
      const pieces = stagedPieces(text, 4)!;
      expect(pieces.join("")).toBe(text);
      for (const piece of pieces) expect(piece).toMatch(/^(?:[^\ud800-\udfff]|[\ud800-\udbff][\udc00-\udfff])+$/);
    }
  });

  test("parts are cut into the pieces of their joined text, a pair split across parts kept whole", () => {
    const parts = ["# 标题", "\n\n", "a".repeat(9), "\ud83d", "\ude00", "b".repeat(30), "", "end"];
    const pieces = stagedPieces(new TextParts(parts), 8)!;
    expect(pieces.join("")).toBe(parts.join(""));
    expect(Math.max(...pieces.map((piece) => piece.length))).toBeLessThanOrEqual(8);
    expect(pieces.join("")).not.toContain("\ufffd");
    expect(stagedPieces(new TextParts(["ab", "cd"]), 4)).toBeNull();
    expect(JSON.stringify({ content: new TextParts(parts) })).toBe(JSON.stringify({ content: parts.join("") }));
  });

  test("a lone surrogate becomes U+FFFD, as in wire form", () => {
    const lone = `ab${String.fromCharCode(0xdc00)}cd${String.fromCharCode(0xd800)}`;
    expect(stagedPieces(lone, 2)!.join("")).toBe("ab\ufffdcd\ufffd");
  });
});
