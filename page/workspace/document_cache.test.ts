// @vitest-environment jsdom
import { getHTMLFromFragment, getSchema } from "@tiptap/core";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { editorExtensions } from "../editor/create_editor";
import { writeBlockHTML } from "../editor/markdown/display_form_writer";
import { blockMarkdown, docToMarkdown } from "../editor/markdown/to_markdown";
import { documentHTML, prepareDocumentCaches } from "./document_cache";

// The real writers, watched: how often a block is written shows whether a cached piece was used.
vi.mock("../editor/markdown/display_form_writer", async (original) => {
  const real = await original<typeof import("../editor/markdown/display_form_writer")>();
  return { ...real, writeBlockHTML: vi.fn(real.writeBlockHTML) };
});
vi.mock("../editor/markdown/to_markdown", async (original) => {
  const real = await original<typeof import("../editor/markdown/to_markdown")>();
  return { ...real, blockMarkdown: vi.fn(real.blockMarkdown) };
});

const schema = getSchema(editorExtensions());
const threeBlocks = () =>
  schema.nodeFromJSON({
    type: "doc",
    content: ["one", "two", "three"].map((text) => ({ type: "paragraph", content: [{ type: "text", text }] })),
  });

describe("preparing a document's caches ahead", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.mocked(writeBlockHTML).mockClear();
    vi.mocked(blockMarkdown).mockClear();
  });
  afterEach(() => vi.useRealTimers());

  test("works block by block in later slices, after which the whole display form is all cached pieces", () => {
    const doc = threeBlocks();
    const onDone = vi.fn();
    prepareDocumentCaches(doc, schema, "/docs", { sliceMs: 0, onDone });
    expect(writeBlockHTML).not.toHaveBeenCalled();
    vi.advanceTimersToNextTimer();
    expect(writeBlockHTML).toHaveBeenCalledTimes(1);
    expect(onDone).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(writeBlockHTML).toHaveBeenCalledTimes(3);
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(vi.mocked(blockMarkdown).mock.calls.map(([, index, dir]) => [index, dir])).toEqual([[0, "/docs"], [1, "/docs"], [2, "/docs"]]);

    expect(documentHTML(doc, schema)).toBe("<p>one</p><p>two</p><p>three</p>");
    expect(docToMarkdown(doc, "/docs")).toBe("one\n\ntwo\n\nthree");
    expect(writeBlockHTML).toHaveBeenCalledTimes(3);
  });

  test("writes a long block a few children per slice, and leaves its Markdown to the save", () => {
    const item = (i: number) => ({ type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: `item ${i} & ${"words ".repeat(60)}` }] }] });
    const doc = schema.nodeFromJSON({
      type: "doc",
      content: [{ type: "paragraph", content: [{ type: "text", text: "before" }] }, { type: "bulletList", content: Array.from({ length: 200 }, (_, i) => item(i)) }],
    });
    expect(doc.child(1).nodeSize).toBeGreaterThan(64 * 1024);
    const onDone = vi.fn();
    prepareDocumentCaches(doc, schema, "/docs", { sliceMs: 0, onDone });
    let slices = 0;
    for (; !onDone.mock.calls.length && slices < 1000; slices++) vi.advanceTimersToNextTimer();
    expect(slices).toBeGreaterThan(200 / 16);
    expect(vi.mocked(blockMarkdown).mock.calls.map(([, index]) => index)).toEqual([0]);
    expect(documentHTML(doc, schema)).toBe(getHTMLFromFragment(doc.content, schema));
  });

  test("stops when called off", () => {
    const cancel = prepareDocumentCaches(threeBlocks(), schema, "/docs", { sliceMs: 0 });
    vi.advanceTimersToNextTimer();
    cancel();
    vi.runAllTimers();
    expect(writeBlockHTML).toHaveBeenCalledTimes(1);
  });
});
