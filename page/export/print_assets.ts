// What a print of a document needs from outside it, loaded before the print dialog: the
// pictures it shows and the fonts of its formulas. Loaded here, they are in the engine's memory
// when the copy that shows them is written, so the copy has them at once.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";

/** How long a print waits for pictures from the web that have not arrived, in milliseconds. */
export const WEB_IMAGE_WAIT = 500;

export const isWebAddress = (src: string): boolean => /^https?:/i.test(src);

/** The picture addresses and whether formulas are shown, from one walk over the document. */
export function printedAssets(document: ProseMirrorNode): { sources: string[]; formulas: boolean } {
  const sources = new Set<string>();
  let formulas = false;
  document.descendants((node) => {
    const name = node.type.name;
    if (name === "image" && typeof node.attrs.src === "string" && node.attrs.src) sources.add(node.attrs.src);
    else if (name === "mathBlock" || name === "inlineMath") formulas = true;
    return !node.type.spec.code;
  });
  return { sources: [...sources], formulas };
}

/** Resolves when the image has loaded or failed. */
export function imageArrived(image: HTMLImageElement): Promise<void> {
  if (image.complete) return Promise.resolve();
  return new Promise((done) => {
    image.addEventListener("load", () => done(), { once: true });
    image.addEventListener("error", () => done(), { once: true });
  });
}

/** Waits for all of `waits`, the web's among them for `webWait` ms at most. */
export async function withinWebWait(own: Promise<unknown>[], web: Promise<unknown>[], webWait: number): Promise<void> {
  const waits = [...own];
  if (web.length) {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const late = new Promise((done) => (timer = setTimeout(done, webWait)));
    waits.push(Promise.race([Promise.all(web), late]).finally(() => clearTimeout(timer)));
  }
  await Promise.all(waits);
}

/** Loads the formula fonts, which nothing lays out on screen would ask for before a print. */
export async function formulaFontsLoaded(page: Document): Promise<void> {
  const fonts = page.fonts as FontFaceSet | undefined;
  if (!fonts) return;
  const loads: Promise<unknown>[] = [];
  fonts.forEach((face) => {
    if (face.family.replace(/["']/g, "").startsWith("KaTeX")) loads.push(face.load().catch(() => undefined));
  });
  await Promise.all(loads);
  await fonts.ready;
}

/**
 * Loads the document's pictures and formula fonts. The document's own pictures are waited for
 * however long they take; pictures from the web for `webWait` ms at most, since a server that
 * does not answer, or a machine offline, would hold the print for as long as the engine keeps
 * trying. The pictures are returned: they stay in memory while they are held.
 */
export async function loadPrintedAssets(document: ProseMirrorNode, page: Document = globalThis.document, webWait = WEB_IMAGE_WAIT): Promise<HTMLImageElement[]> {
  const { sources, formulas } = printedAssets(document);
  const images = sources.map((src) => {
    const image = page.createElement("img");
    image.src = src;
    return image;
  });
  const web = images.filter((image) => isWebAddress(image.src));
  const own = images.filter((image) => !isWebAddress(image.src));
  await withinWebWait([...own.map(imageArrived), ...(formulas ? [formulaFontsLoaded(page)] : [])], web.map(imageArrived), webWait);
  return images;
}
