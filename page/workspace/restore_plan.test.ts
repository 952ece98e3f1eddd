import { describe, expect, it } from "vitest";
import { planRestore, recoveryName, restoreChoice, type BackedUpTab, type FileOnDisk } from "./restore_plan";
import { textPrint } from "./text_print";

const base = "saved text";
const typed = "saved text, then typed";
const tab = (fields: Partial<BackedUpTab>): BackedUpTab => ({
  path: "/d/a.md",
  content: "<p>backed up</p>",
  isModified: true,
  isNew: false,
  basePrint: textPrint(base),
  textPrint: textPrint(typed),
  ...fields,
});

describe("what a restore makes of a backed-up tab", () => {
  it.each<[string, BackedUpTab, FileOnDisk, ReturnType<typeof restoreChoice>]>([
    ["the file is still the text the backup started from", tab({}), { text: base }, "backup"],
    ["the file holds the backup's text (a save landed after the backup)", tab({}), { text: typed }, "file"],
    ["the file moved on past the backup", tab({}), { text: `${typed} and saved again` }, "file-and-recovery"],
    ["the file was changed by another program", tab({}), { text: "other" }, "file-and-recovery"],
    ["the file is missing", tab({}), "missing", "backup"],
    ["the file cannot be read", tab({}), "unreadable", "recovery"],
    ["an unmodified tab whose file moved on", tab({ isModified: false, textPrint: undefined }), { text: "newer" }, "file"],
    ["an unmodified tab whose file cannot be read", tab({ isModified: false }), "unreadable", "backup"],
    ["an untitled tab", tab({ path: "未命名.md", isNew: true }), "missing", "backup"],
    ["a backup without fingerprints, file unchanged", tab({ basePrint: undefined, textPrint: undefined }), { text: base }, "file-and-recovery"],
    ["a backup without fingerprints, unmodified", tab({ isModified: false, basePrint: undefined, textPrint: undefined }), { text: base }, "file"],
    ["the shown tab of long source text (no base known)", tab({ basePrint: undefined, textPrint: undefined }), { text: typed }, "file-and-recovery"],
  ])("%s", (_, backedUp, file, choice) => {
    expect(restoreChoice(backedUp, file)).toBe(choice);
  });

  it("the fingerprint tells texts apart that differ by one character, and tells pieces as their whole", () => {
    expect(textPrint("abc")).not.toBe(textPrint("abd"));
    expect(textPrint("\uFEFFabc")).not.toBe(textPrint("abc"));
    expect(textPrint(["a", "", "bc"])).toBe(textPrint("abc"));
  });
});

describe("the restored tab list", () => {
  it("keeps the order, puts each recovered text behind its file's tab, and names it after the file", () => {
    const backedUp = [
      tab({ path: "/d/a.md" }),
      tab({ path: "「a.md」的恢复版本", isNew: true, content: "<p>an earlier recovery</p>" }),
      tab({ path: "/e/a.md", content: "<p>other a</p>" }),
      tab({ path: "/d/b.md" }),
      tab({ path: "/d/c.md", isModified: false }),
    ];
    const files = new Map<string, FileOnDisk>([
      ["/d/a.md", { text: "newer a" }],
      ["/e/a.md", "unreadable"],
      ["/d/b.md", { text: base }],
      ["/d/c.md", { text: "c on disk" }],
    ]);
    const plan = planRestore(backedUp, files, "posix");
    expect(plan.tabs.map(({ path, isModified, isNew, content }) => [path, isModified, isNew, content])).toEqual([
      ["/d/a.md", false, false, "<p>backed up</p>"],
      ["「a.md」的恢复版本2", true, true, "<p>backed up</p>"],
      ["「a.md」的恢复版本", true, true, "<p>an earlier recovery</p>"],
      ["「a.md」的恢复版本3", true, true, "<p>other a</p>"],
      ["/d/b.md", true, false, "<p>backed up</p>"],
      ["/d/c.md", false, false, "<p>backed up</p>"],
    ]);
    expect([...plan.fileTexts]).toEqual([
      ["/d/a.md", "newer a"],
      ["/d/c.md", "c on disk"],
    ]);
    expect([...plan.bases]).toEqual([["/d/b.md", textPrint(base)]]);
  });

  it("numbers a recovery name only when it is taken", () => {
    expect(recoveryName("a.md", new Set())).toBe("「a.md」的恢复版本");
    expect(recoveryName("a.md", new Set(["「a.md」的恢复版本", "「a.md」的恢复版本2"]))).toBe("「a.md」的恢复版本3");
  });
});
