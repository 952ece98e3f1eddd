import { expect, test } from "vitest";
import { textDifference } from "./long_code_view";

const long = Array.from({ length: 3000 }, (_, i) => `line ${i}`).join("\n");

test.each<[string, string, string]>([
  ["equal texts", "same", "same"],
  ["a character typed mid-text", "abcdef", "abcXdef"],
  ["typed at the start", long, `X${long}`],
  ["typed at the end", long, `${long}X`],
  ["typed deep in a long text", long, long.slice(0, 12345) + "typed" + long.slice(12345)],
  ["deleted across many steps", long, long.slice(0, 100) + long.slice(9000)],
  ["a repeated character added", "aaaa", "aaaaa"],
  ["replaced by the same length", long, long.slice(0, 5000) + "#" + long.slice(5001)],
  ["all replaced", "old text", "new"],
  ["emptied", long, ""],
])("the difference of two texts, %s, turns the old one into the new one", (_name, old, text) => {
  const { from, oldTo, newTo } = textDifference(old, text);
  expect(from).toBeLessThanOrEqual(oldTo);
  expect(from).toBeLessThanOrEqual(newTo);
  expect(old.slice(0, from) + text.slice(from, newTo) + old.slice(oldTo)).toBe(text);
  // the smallest such stretch: nothing shared is inside it
  if (from < oldTo && from < newTo) expect(old[from]).not.toBe(text[from]);
  if (from < oldTo && from < newTo) expect(old[oldTo - 1]).not.toBe(text[newTo - 1]);
});
