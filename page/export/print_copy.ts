// What is printed: a still copy of the document, laid out whole with formulas typeset and code
// highlighted, standing in for the editor while the page prints. The editor's fast view, which
// keeps far blocks out of layout and typesets formulas as they come near, is never disturbed.
import type { Node as ProseMirrorNode, Schema } from "@tiptap/pm/model";
import { staticDocument } from "./static_document";

export const PRINT_COPY_ID = "print-copy";
/** On the root element while a copy is there: print rules hide the editor for it. */
export const PRINTING_CLASS = "printing-copy";

/** Puts a copy of `document` into the page, in place of the editor for printing; returns it. */
export function addPrintCopy(document: ProseMirrorNode, schema: Schema, page: Document = globalThis.document): HTMLElement {
  removePrintCopy(page);
  const copy = page.createElement("article");
  copy.id = PRINT_COPY_ID;
  // The document's own look, always in light colours: paper is white in either theme.
  copy.className = "tiptap";
  copy.setAttribute("data-theme", "light");
  copy.append(staticDocument(document, schema, page));
  page.body.append(copy);
  page.documentElement.classList.add(PRINTING_CLASS);
  return copy;
}

export function removePrintCopy(page: Document = globalThis.document): void {
  page.getElementById(PRINT_COPY_ID)?.remove();
  page.documentElement.classList.remove(PRINTING_CLASS);
}

/**
 * Resolves once everything the copy shows has arrived: its images loaded (or failed) and the
 * fonts of its formulas loaded. A print lays out what is there at that moment; it does not wait
 * for images or fonts itself.
 */
export async function copyReady(copy: HTMLElement): Promise<void> {
  const images = Array.from(copy.getElementsByTagName("img"));
  for (const image of images) image.loading = "eager";
  const waits: Promise<unknown>[] = images.map((image) =>
    image.complete ? Promise.resolve() : new Promise((done) => {
      image.addEventListener("load", done, { once: true });
      image.addEventListener("error", done, { once: true });
    }),
  );
  const fonts = copy.ownerDocument.fonts as FontFaceSet | undefined;
  if (fonts && copy.querySelector(".katex")) {
    // The copy is not laid out on screen, so nothing would ask for the formula fonts before the print.
    fonts.forEach((face) => {
      if (face.family.replace(/["']/g, "").startsWith("KaTeX")) waits.push(face.load().catch(() => undefined));
    });
  }
  await Promise.all(waits);
  if (fonts) await fonts.ready;
}
