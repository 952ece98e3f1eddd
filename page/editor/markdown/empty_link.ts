import { isSafeLinkHref } from "../extensions/safe_link";

/**
 * The text a link with no text of its own holds in the editor, as `[](url)` reads: a link mark
 * needs text to stand on, and a zero-width space shows nothing. The writer writes it as no text.
 */
export const EMPTY_LINK_TEXT = "\u200b";

/** Gives each link element of a display form without any content the empty link text. */
export function fillEmptyLinks(root: HTMLElement): void {
  for (const link of Array.from(root.getElementsByTagName("a"))) {
    if (!link.hasChildNodes() && isSafeLinkHref(link.getAttribute("href"))) link.textContent = EMPTY_LINK_TEXT;
  }
}
