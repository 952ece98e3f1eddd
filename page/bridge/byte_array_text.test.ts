import { describe, expect, it } from "vitest";
import { base64Length, base64Pieces, ByteArrayTextReader } from "./byte_array_text";

function read(pieces: string[]): Uint8Array {
  const reader = new ByteArrayTextReader();
  for (const piece of pieces) reader.feed(piece);
  return reader.finish();
}

/** The text cut into pieces of the given length, as the host sends a long answer. */
function cut(text: string, length: number): string[] {
  const pieces: string[] = [];
  for (let start = 0; start < text.length; start += length) pieces.push(text.slice(start, start + length));
  return pieces;
}

const sample = (length: number) => Uint8Array.from({ length }, (_, i) => (i * 37) % 256);

describe("bytes on the bridge", () => {
  it("go out as base64 pieces of whole groups that join to the whole text", () => {
    for (const bytes of [new Uint8Array(0), Uint8Array.of(0, 255), sample(12_288), sample(30_001)]) {
      const pieces = [...base64Pieces(bytes)];
      const text = pieces.join("");
      expect(Uint8Array.from(atob(text), (char) => char.charCodeAt(0))).toEqual(bytes);
      expect(base64Length(bytes)).toBe(text.length);
      expect(pieces.every((piece) => piece.length <= 16_384 && (piece === pieces[pieces.length - 1] || !piece.includes("=")))).toBe(true);
    }
  });

  it("come back from the text of their array, however it is cut", () => {
    const bytes = sample(20_011);
    const text = JSON.stringify(Array.from(bytes));
    for (const length of [1, 3, 16_384]) expect(read(cut(text, length))).toEqual(bytes);
    expect(Array.from(read(["[1", "2, 2", "55 ,", "0]"]))).toEqual([12, 255, 0]);
    expect(Array.from(read([" [ ", " ] "]))).toEqual([]);
  });

  it.each([["[256]"], ["[01]"], ["[1,]"], ["[1 2]"], ["[1"], ["1"], ["[-1]"], ["[1.5]"], ["[1]x"], ["[,1]"], [""]])("an answer %j is refused", (text) => {
    expect(() => read([text])).toThrow();
  });
});
