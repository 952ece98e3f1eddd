import { afterEach, describe, expect, test } from "vitest";
import {
  encodeImagePath,
  isAbsolutePath,
  isImageExtension,
  isLocalFileUrl,
  localPathFromUrl,
  localPathOfSource,
  relativeToDir,
  resolveImageSource,
} from "./image_paths";
import { localFileUrl } from "./local_file_url";
import { setEditorPathStyle } from "./path_setting";

afterEach(() => setEditorPathStyle("windows"));

describe("windows paths", () => {
  test.each([
    ["assets/a.png", "C:\\doc", localFileUrl("C:\\doc\\assets\\a.png")],
    ["assets/a%20b.png", "C:\\doc\\", localFileUrl("C:\\doc\\assets\\a b.png")],
    ["/img/a.png", "C:\\doc", localFileUrl("C:\\doc\\img\\a.png")],
    ["D:/pics/a.png", "C:\\doc", localFileUrl("D:/pics/a.png")],
    ["D:%5Cpics%5Ca.png", "", localFileUrl("D:\\pics\\a.png")],
    ["assets/a.png", "", "assets/a.png"],
    ["https://x.org/a.png", "C:\\doc", "https://x.org/a.png"],
    ["DATA:image/png;base64,AA", "C:\\doc", "DATA:image/png;base64,AA"],
    ["%E0%A4%A", "C:\\doc", localFileUrl("C:\\doc\\%E0%A4%A")],
  ])("resolveImageSource(%j, %j)", (src, dir, shown) => {
    expect(resolveImageSource(src, dir)).toBe(shown);
  });

  test.each([
    ["C:\\Doc\\assets\\a.png", "c:\\doc", "assets/a.png"],
    ["C:\\doc\\assets\\a.png", "C:\\doc\\", "assets/a.png"],
    ["D:\\pics\\a.png", "C:\\doc", "D:/pics/a.png"],
    ["C:\\document\\a.png", "C:\\doc", "C:/document/a.png"],
    ["C:\\doc\\a.png", "", "C:\\doc\\a.png"],
  ])("relativeToDir(%j, %j)", (path, dir, written) => {
    expect(relativeToDir(path, dir)).toBe(written);
  });

  test("local paths come back out of local-file and file URLs", () => {
    expect(localPathFromUrl(localFileUrl("C:\\doc\\a b.png"))).toBe("C:\\doc\\a b.png");
    expect(localPathFromUrl("file:///C:/Users/me/a%20b.png")).toBe("C:\\Users\\me\\a b.png");
    expect(localPathFromUrl("file://server/share/a.png")).toBe("\\share\\a.png");
    expect(localPathFromUrl("not a url")).toBe("not a url");
    expect(localPathOfSource(localFileUrl("C:\\doc\\a.png"))).toBe("C:\\doc\\a.png");
    expect(localPathOfSource("C:\\doc\\a.png")).toBe("C:\\doc\\a.png");
    expect(localPathOfSource("assets/a.png")).toBeNull();
    expect(localPathOfSource("https://x.org/a.png")).toBeNull();
  });
});

describe("posix paths", () => {
  test("sources, relative paths and URLs keep forward slashes and the leading slash", () => {
    setEditorPathStyle("posix");
    expect(resolveImageSource("assets/a%20b.png", "/home/me/doc/")).toBe(localFileUrl("/home/me/doc/assets/a b.png"));
    expect(resolveImageSource("/srv/pics/a.png", "/home/me/doc")).toBe(localFileUrl("/srv/pics/a.png"));
    expect(relativeToDir("/home/me/doc/assets/a.png", "/home/me/doc")).toBe("assets/a.png");
    expect(relativeToDir("/home/me/Doc/a.png", "/home/me/doc")).toBe("/home/me/Doc/a.png");
    expect(localPathFromUrl(localFileUrl("/home/me/a b.png"))).toBe("/home/me/a b.png");
    expect(localPathFromUrl("file:///home/me/a%20b.png")).toBe("/home/me/a b.png");
  });
});

test("shared rules", () => {
  expect(encodeImagePath("my pics/a (1)#2.png")).toBe("my%20pics/a%20%281%29%232.png");
  expect([isAbsolutePath("C:\\x"), isAbsolutePath("c:/x"), isAbsolutePath("/x"), isAbsolutePath("x/y"), isAbsolutePath("C:x")]).toEqual([
    true, true, true, false, false,
  ]);
  expect(isLocalFileUrl(localFileUrl("C:\\a.png"))).toBe(true);
  expect(isLocalFileUrl("http://localhost/a.png")).toBe(false);
  expect(isLocalFileUrl("assets/a.png")).toBe(false);
  expect(["a.PNG", "jpeg", "x.tar.svg", "ico", "a.txt", "png.md", ""].map(isImageExtension)).toEqual([
    true, true, true, true, false, false, false,
  ]);
});
