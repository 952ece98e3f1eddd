import { describe, expect, it } from "vitest";
import { changedAltText } from "./alt_text";
import { candidateName, imageMimeType, importedBaseName, importedExtension } from "./image_names";

describe("the name an imported image is stored under", () => {
  it.each([
    ["image.png", "image/png", "image", "png"],
    ["photo.JPEG", "image/jpeg", "photo", "jpg"],
    ["photo.jpeg", "", "photo", "jpg"],
    ["README", "image/png", "README", "png"],
    ["icon", "image/x-icon", "icon", "ico"],
    ["drawing", "image/svg+xml", "drawing", "svg"],
    ["shot", "image/jpeg", "shot", "jpg"],
    ["scan", "image/tiff", "scan", "png"],
    ["blank", "", "blank", "png"],
    ["notes.txt", "image/gif", "notes", "gif"],
    ["archive.tar.gz", "", "archive.tar", "png"],
    [".png", "image/png", "image", "png"],
    ["a.b.Webp", "image/webp", "a.b", "webp"],
    ["..\\..\\evil.png", "image/png", ".._.._evil", "png"],
    ["dir/x:y.png", "image/png", "dir_x_y", "png"],
  ])("%s (%s) is %s.%s", (name, mimeType, base, extension) => {
    expect(importedBaseName(name)).toBe(base);
    expect(importedExtension(name, mimeType)).toBe(extension);
  });

  it("numbers the candidates after the plain name", () => {
    expect([0, 1, 2].map((n) => candidateName("image", "png", n))).toEqual(["image.png", "image-1.png", "image-2.png"]);
  });

  it.each([
    ["png", "image/png"],
    ["JPG", "image/jpeg"],
    ["jpeg", "image/jpeg"],
    ["svg", "image/svg+xml"],
    ["ico", "image/x-icon"],
    ["tiff", "image/png"],
    ["", "image/png"],
  ])("the MIME type of %j is %s", (extension, mimeType) => {
    expect(imageMimeType(extension)).toBe(mimeType);
  });
});

describe("the alt text an answer gives", () => {
  it.each([
    ["cat", "dog", "dog"],
    ["cat", "  dog ", "dog"],
    ["cat", "  cat  ", null],
    ["cat", "cat", null],
    [null, "   ", null],
    [null, "", null],
    [null, " new ", "new"],
    ["cat", "", ""],
    ["cat", null, null],
  ])("%j answered %j gives %j", (current, answer, expected) => {
    expect(changedAltText(current, answer)).toBe(expected);
  });
});
