import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeWorkspace } from "./fakes";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("saving a file writes it back in its own form", () => {
  it("keeps a byte order mark and CR LF line ends, and shows neither", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/d/a.md", "\uFEFF# A\r\nb");
    await workspace.openPath("/d/a.md");
    expect(editor.doc).toBe("<p># A\r\nb</p>");
    await workspace.save();
    const written = host.files.get("/d/a.md")!;
    expect(written.startsWith("\uFEFFmd:")).toBe(true);
    expect(written.replace(/\r\n/g, "")).not.toContain("\n");
  });

  it("writes a file without them as the editor gives it", async () => {
    const { workspace, host } = makeWorkspace();
    host.files.set("/d/a.md", "a\nb");
    await workspace.openPath("/d/a.md");
    await workspace.save();
    expect(host.files.get("/d/a.md")).toBe("md:<p>a\nb</p>");
  });

  it("asks the editor for its own spelling of every block only when the settings say so", async () => {
    const { workspace, host, editor } = makeWorkspace();
    host.files.set("/d/a.md", "a");
    await workspace.openPath("/d/a.md");
    await workspace.save();
    expect(editor.markdownOptions).toEqual({ normalise: false });
    workspace.saveSettings({ ...workspace.state.settings, normalizeMarkdown: true });
    await workspace.save();
    expect(editor.markdownOptions).toEqual({ normalise: true });
  });
});
