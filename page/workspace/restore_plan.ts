// What a restore makes of each backed-up tab, given what its file holds now. A backup is written a
// moment after the changes it records, so the file may have moved on since (a save that landed
// just before the program was ended): the tab's text then never takes the file's place unasked.
import type { PathStyle } from "../bridge/path_style";
import { baseName } from "./paths";
import { textPrint } from "./text_print";
import type { DocumentTab } from "./workspace";

/** A tab as the backup holds it. */
export interface BackedUpTab extends DocumentTab {
  /** Fingerprint of the file text the tab's content started from: its file as last read or saved. */
  basePrint?: string;
  /** Fingerprint of the file text that saving the tab's content writes, where it was known. */
  textPrint?: string;
}

/** What a tab's path holds at the restore. */
export type FileOnDisk = { text: string } | "missing" | "unreadable";

/**
 * - `backup`: the tab as backed up, flags included.
 * - `file`: the file's text, unmodified; the backup held nothing the file lacks.
 * - `file-and-recovery`: the file's text, unmodified, and the backup's text beside it in an untitled tab.
 * - `recovery`: only the untitled tab with the backup's text (the file is there but cannot be read).
 */
export type RestoreChoice = "backup" | "file" | "file-and-recovery" | "recovery";

/**
 * A modified tab keeps its backed-up text only where the file is still the text it started from.
 * A backup without fingerprints (written before they were kept) proves nothing: its text is kept
 * beside the file's.
 */
export function restoreChoice(tab: BackedUpTab, file: FileOnDisk): RestoreChoice {
  if (tab.isNew || file === "missing") return "backup";
  if (file === "unreadable") return tab.isModified ? "recovery" : "backup";
  if (!tab.isModified) return "file";
  const print = textPrint(file.text);
  if (print === tab.textPrint) return "file";
  if (print === tab.basePrint) return "backup";
  return "file-and-recovery";
}

export interface RestorePlan {
  tabs: DocumentTab[];
  /** The file texts to show in the tabs restored from their files. */
  fileTexts: Map<string, string>;
  /** Fingerprints of the file texts that the tabs kept as backed up started from. */
  bases: Map<string, string>;
}

/** The tabs to put back, in the backup's order, each recovered text right behind its file's tab. */
export function planRestore(backedUp: readonly BackedUpTab[], files: ReadonlyMap<string, FileOnDisk>, style: PathStyle): RestorePlan {
  const plan: RestorePlan = { tabs: [], fileTexts: new Map(), bases: new Map() };
  const taken = new Set(backedUp.map((tab) => tab.path));
  for (const tab of backedUp) {
    const file = files.get(tab.path) ?? "missing";
    const choice = restoreChoice(tab, file);
    const { path, content, isModified, isNew } = tab;
    if (choice === "backup") {
      plan.tabs.push({ path, content, isModified, isNew });
      if (tab.basePrint !== undefined && !isNew) plan.bases.set(path, tab.basePrint);
      continue;
    }
    if (choice !== "recovery" && typeof file === "object") {
      plan.tabs.push({ path, content, isModified: false, isNew: false });
      plan.fileTexts.set(path, file.text);
    }
    if (choice !== "file") {
      const name = recoveryName(baseName(path, style), taken);
      taken.add(name);
      plan.tabs.push({ path: name, content, isModified: true, isNew: true });
    }
  }
  return plan;
}

/** "「name」的恢复版本", numbered from 2 when another tab holds that name. */
export function recoveryName(name: string, taken: ReadonlySet<string>): string {
  const first = `「${name}」的恢复版本`;
  let candidate = first;
  for (let n = 2; taken.has(candidate); n++) candidate = `${first}${n}`;
  return candidate;
}
