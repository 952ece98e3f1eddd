import { describe, expect, test } from "vitest";
import { fileFrameOf, framedText } from "./file_frame";
import { wholeText } from "./ports";

describe("a file's frame is taken off on reading and put back on writing", () => {
  // [name, file text, text shown]
  const cases: [string, string, string][] = [
    ["plain", "# T\n\nbody\n", "# T\n\nbody\n"],
    ["byte order mark", "\uFEFF# T\n", "# T\n"],
    ["CR LF line ends", "# T\r\n\r\nbody\r\n", "# T\r\n\r\nbody\r\n"],
    ["byte order mark and CR LF", "\uFEFFa\r\nb", "a\r\nb"],
    ["mixed line ends stay as they are", "a\r\nb\nc", "a\r\nb\nc"],
    ["empty", "", ""],
    ["only a byte order mark", "\uFEFF", ""],
  ];
  test.each(cases)("%s", (_name, file, shown) => {
    const { text, frame } = fileFrameOf(file);
    expect(text).toBe(shown);
    // The editor works with line feeds; the frame brings the file's own back.
    expect(wholeText(framedText(frame.crlf ? text.replace(/\r\n/g, "\n") : text, frame))).toBe(file);
  });

  test("text typed with line feeds gets the file's line ends", () => {
    const { frame } = fileFrameOf("\uFEFFa\r\nb\r\n");
    expect(wholeText(framedText(["a\n", "new\n", "b\n"], frame))).toBe("\uFEFFa\r\nnew\r\nb\r\n");
  });
});
