interface InputScheduling {
  isInputPending?: () => boolean;
}

/**
 * Whether keys or clicks wait for the page: work done in slices stops early for them, so that a
 * slice that started just before a keystroke does not hold the keystroke back.
 */
export function inputPending(): boolean {
  const scheduling = (globalThis.navigator as { scheduling?: InputScheduling } | undefined)?.scheduling;
  return scheduling?.isInputPending?.() ?? false;
}

let lastInputAt = Number.NEGATIVE_INFINITY;
let listening = false;

/**
 * Milliseconds since the last key, pointer press or wheel turn on the page; infinite before the
 * first. Bulk background work waits for a pause in typing or scrolling with this, rather than
 * filling every short gap between keys.
 */
export function sinceLastInput(): number {
  if (!listening && typeof window !== "undefined") {
    listening = true;
    const note = () => (lastInputAt = performance.now());
    for (const type of ["keydown", "pointerdown", "wheel"]) window.addEventListener(type, note, { capture: true, passive: true });
  }
  return performance.now() - lastInputAt;
}
