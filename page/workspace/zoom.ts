// The page zoom: one factor on the body element, never stored, so every start begins at 1.

export const ZOOM_MAX = 2;
export const ZOOM_MIN = 0.5;
const ZOOM_STEP = 0.1;

export const zoomedIn = (factor: number): number => Math.min(factor + ZOOM_STEP, ZOOM_MAX);
export const zoomedOut = (factor: number): number => Math.max(factor - ZOOM_STEP, ZOOM_MIN);

/** The body's zoom as a number; 1 when unset or unreadable. */
export function readZoom(body: HTMLElement = document.body): number {
  const factor = parseFloat(body.style.zoom);
  return Number.isFinite(factor) && factor > 0 ? factor : 1;
}

/**
 * The factor also stands in the variable --page-zoom: a length in viewport units inside the
 * zoomed body is enlarged by the zoom too, and one meant as a share of the window divides by it.
 */
function writeZoom(factor: number, body: HTMLElement): void {
  body.style.zoom = String(factor);
  body.style.setProperty("--page-zoom", String(factor));
}

export function zoomIn(body: HTMLElement = document.body): void {
  writeZoom(zoomedIn(readZoom(body)), body);
}

export function zoomOut(body: HTMLElement = document.body): void {
  writeZoom(zoomedOut(readZoom(body)), body);
}

export function resetZoom(body: HTMLElement = document.body): void {
  writeZoom(1, body);
}
