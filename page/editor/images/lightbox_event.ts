/** The page-wide event that shows an image in the viewer; its detail is the image's source. */
export const LIGHTBOX_EVENT = "tolve:lightbox";

export function openImageViewer(source: string): void {
  window.dispatchEvent(new CustomEvent(LIGHTBOX_EVENT, { detail: source }));
}
