/**
 * The alt text an answer of the alt prompt gives: the answer without surrounding white space,
 * or null when the prompt was cancelled or the text would stay what it is.
 */
export function changedAltText(current: string | null, answer: string | null): string | null {
  if (answer === null) return null;
  const trimmed = answer.trim();
  return trimmed === (current ?? "") ? null : trimmed;
}
