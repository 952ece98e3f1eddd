// A stand-in for the sidebar's host in unit tests: a folder of paths in memory.
import type { DirEntry } from "../workspace/workspace";
import type { FolderHost } from "./folder_actions";

/** A folder host over a set of paths in memory, whose commands can be made to fail. */
export class FakeFolders implements FolderHost {
  entries: DirEntry[] = [
    { path: "/n/a.md", is_dir: false },
    { path: "/n/sub", is_dir: true },
    { path: "/n/sub/b.md", is_dir: false },
    { path: "/n/sub/c.md", is_dir: false },
  ];
  calls: string[] = [];
  failing = new Set<string>();
  messages: string[] = [];
  answers: boolean[] = [];
  questions: string[] = [];
  chosen: string | null = null;
  private fail(command: string) {
    this.calls.push(command);
    if (this.failing.has(command)) throw `${command} refused`;
  }
  chooseFolder = async () => this.chosen;
  listDir = async (path: string) => {
    this.fail(`list ${path}`);
    return this.entries.filter((entry) => entry.path.startsWith(path + "/")).map((entry) => ({ ...entry }));
  };
  pathInfo = async (path: string) => {
    this.fail("path_info");
    const entry = this.entries.find((candidate) => candidate.path === path);
    return { exists: entry !== undefined, is_dir: entry?.is_dir ?? false };
  };
  createFile = async (path: string) => {
    this.fail("create_file");
    this.entries.push({ path, is_dir: false });
  };
  createDir = async (path: string) => {
    this.fail("create_dir");
    this.entries.push({ path, is_dir: true });
  };
  rename = async (path: string, newName: string) => {
    this.fail("rename_file");
    return path.slice(0, path.lastIndexOf("/") + 1) + newName;
  };
  trash = async (path: string) => {
    this.fail("delete_file");
    this.entries = this.entries.filter((entry) => entry.path !== path && !entry.path.startsWith(path + "/"));
  };
  reveal = async () => this.fail("reveal_in_explorer");
  copyText = async () => {};
  message = (text: string) => void this.messages.push(text);
  ask = async (text: string) => {
    this.questions.push(text);
    return this.answers.shift() ?? true;
  };
}

