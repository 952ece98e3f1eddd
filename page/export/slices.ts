// Long work of the export done in slices, each a task of its own: between them the page takes
// the program's answers (the pictures it reads meanwhile) and the user's input.

/** How long a slice runs before the page gets a turn, in milliseconds. */
export const SLICE_MS = 30;

/**
 * Resolves in a task of its own. A message rather than a timer: chained timers wait at least
 * 4 ms each after a few.
 */
export function nextTurn(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
