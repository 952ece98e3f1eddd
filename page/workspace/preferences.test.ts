import { beforeEach, describe, expect, it } from "vitest";
import { MemoryStorage } from "./memory_storage";
import { newestRecent, readRecent, withRecent, withRenamedRecent, withoutRecent } from "./recent_files";
import { DEFAULT_SETTINGS, readSettings, writeSettings } from "./settings";
import { otherTheme, readTheme } from "./theme";

let storage: MemoryStorage;
beforeEach(() => { storage = new MemoryStorage(); });

describe("settings", () => {
  it.each([
    ["absent key", null, DEFAULT_SETTINGS],
    ["one field", '{"autoSave":false}', { autoSave: false, autoSaveDelay: 2, autoBackup: true, normalizeMarkdown: false, checkUpdates: true }],
    ["unoffered delay and extra field", '{"autoSaveDelay":3,"x":[1]}', { ...DEFAULT_SETTINGS, autoSaveDelay: 3, x: [1] }],
    ["bad JSON", "{autoSave", DEFAULT_SETTINGS],
    ["not an object", "[1,2]", DEFAULT_SETTINGS],
    ["null", "null", DEFAULT_SETTINGS],
  ])("%s", (_, stored, expected) => {
    if (stored !== null) storage.setItem("tolve_settings", stored);
    expect(readSettings(storage)).toEqual(expected);
  });

  it("writes the whole record, extra fields included", () => {
    writeSettings(storage, { ...DEFAULT_SETTINGS, autoBackup: false, x: 1 });
    expect(JSON.parse(storage.getItem("tolve_settings")!)).toEqual({ autoSave: true, autoSaveDelay: 2, autoBackup: false, normalizeMarkdown: false, checkUpdates: true, x: 1 });
  });
});

describe("theme", () => {
  it.each([[null, "dark"], ["light", "light"], ["dark", "dark"], ["blue", "dark"]])("stored %j reads %s", (stored, theme) => {
    if (stored !== null) storage.setItem("theme", stored);
    expect(readTheme(storage)).toBe(theme);
  });

  it("toggles both ways", () => {
    expect(otherTheme("dark")).toBe("light");
    expect(otherTheme("light")).toBe("dark");
  });
});

describe("recent files", () => {
  it("keeps the last 20, oldest dropping off the front", () => {
    let list: readonly string[] = [];
    for (let i = 1; i <= 21; i++) list = withRecent(list, `/f${i}.md`);
    expect(list).toHaveLength(20);
    expect(list[0]).toBe("/f2.md");
    expect(list[19]).toBe("/f21.md");
  });

  it("shows the newest ten, newest first, without reordering the list", () => {
    const list = Array.from({ length: 20 }, (_, i) => `/f${i + 1}.md`);
    expect(newestRecent(list)).toEqual(Array.from({ length: 10 }, (_, i) => `/f${20 - i}.md`));
    expect(newestRecent(["/a.md", "/b.md"])).toEqual(["/b.md", "/a.md"]);
    expect(newestRecent([])).toEqual([]);
    expect(list[0]).toBe("/f1.md");
  });

  it("does not move an entry that is already listed", () => {
    const list = ["/a.md", "/b.md"];
    expect(withRecent(list, "/a.md")).toBe(list);
    expect(withRecent(list, "/A.md")).toEqual(["/a.md", "/b.md", "/A.md"]);
  });

  it("renames in place and removes every equal entry", () => {
    expect(withRenamedRecent(["/a.md", "/b.md"], "/a.md", "/c.md")).toEqual(["/c.md", "/b.md"]);
    expect(withoutRecent(["/a.md", "/b.md", "/a.md"], "/a.md")).toEqual(["/b.md"]);
  });

  it.each([["absent", null], ["bad JSON", "[oops"], ["not strings", "[1]"], ["object", '{"a":1}']])(
    "starts empty when %s",
    (_, stored) => {
      if (stored !== null) storage.setItem("recentFiles", stored);
      expect(readRecent(storage)).toEqual([]);
    },
  );
});
