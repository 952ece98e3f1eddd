/** What the image tools provide: bringing image files into the document's assets. */
export interface ImageImporter {
  importImageFile(file: File): Promise<void>;
  importImageFromPath(path: string): Promise<void>;
  /** Asks for image files and imports them in the order chosen. */
  insertLocalImages(): Promise<void>;
}

let current: ImageImporter | null = null;

export function setImageImporter(importer: ImageImporter | null): void {
  current = importer;
}

export function imageImporter(): ImageImporter | null {
  return current;
}
