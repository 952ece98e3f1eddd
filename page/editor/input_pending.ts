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
