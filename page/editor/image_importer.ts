/** What the image tools provide: bringing an image file into the document's assets. */
export interface ImageImporter {
  importImageFile(file: File): Promise<void>;
  importImageFromPath(path: string): Promise<void>;
}

let current: ImageImporter | null = null;

export function setImageImporter(importer: ImageImporter | null): void {
  current = importer;
}

export function imageImporter(): ImageImporter | null {
  return current;
}
