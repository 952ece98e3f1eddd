// What is printed: a still copy of the document, laid out whole with formulas typeset and code
// highlighted, standing in for the editor while the page prints. The editor's fast view, which
// keeps far blocks out of layout and typesets formulas as they come near, is never disturbed.
import type { Node as ProseMirrorNode, Schema } from "@tiptap/pm/model";
import { formulaFontsLoaded, imageArrived, isWebAddress, WEB_IMAGE_WAIT, withinWebWait } from "./print_assets";
import { staticDocumentHtml } from "./static_document";

export const PRINT_COPY_ID = "print-copy";
/** On the root element while a copy is there: print rules hide the editor for it. */
export const PRINTING_CLASS = "printing-copy";

/** Puts an empty copy into the page, in place of the editor for printing; returns it. */
export function placePrintCopy(page: Document = globalThis.document): HTMLElement {
  removePrintCopy(page);
  const copy = page.createElement("article");
  copy.id = PRINT_COPY_ID;
  // The document's own look, always in light colours: paper is white in either theme.
  copy.className = "tiptap";
  copy.setAttribute("data-theme", "light");
  page.body.append(copy);
  page.documentElement.classList.add(PRINTING_CLASS);
  return copy;
}

/** Writes `document` into the copy. */
export function writePrintCopy(copy: HTMLElement, document: ProseMirrorNode, schema: Schema): void {
  copy.innerHTML = staticDocumentHtml(document, schema);
}

/** Puts a copy of `document` into the page, in place of the editor for printing; returns it. */
export function addPrintCopy(document: ProseMirrorNode, schema: Schema, page: Document = globalThis.document): HTMLElement {
  const copy = placePrintCopy(page);
  writePrintCopy(copy, document, schema);
  return copy;
}

export function removePrintCopy(page: Document = globalThis.document): void {
  page.getElementById(PRINT_COPY_ID)?.remove();
  page.documentElement.classList.remove(PRINTING_CLASS);
}

/**
 * Resolves once everything the copy shows has arrived: its images loaded (or failed), pictures
 * from the web within `webImageWait` ms, and the fonts of its formulas loaded. A print lays out
 * what is there at that moment; it does not wait for images or fonts itself.
 */
export async function copyReady(copy: HTMLElement, webImageWait = WEB_IMAGE_WAIT): Promise<void> {
  const images = Array.from(copy.getElementsByTagName("img"));
  for (const image of images) image.loading = "eager";
  const fromWeb = (image: HTMLImageElement) => isWebAddress(image.currentSrc || image.src);
  const own: Promise<unknown>[] = images.filter((image) => !fromWeb(image)).map(imageArrived);
  if (copy.querySelector(".katex")) own.push(formulaFontsLoaded(copy.ownerDocument));
  await withinWebWait(own, images.filter(fromWeb).map(imageArrived), webImageWait);
  await copy.ownerDocument.fonts?.ready;
}
