import { Link, isAllowedUri } from "@tiptap/extension-link";

/**
 * The one test every link address passes, wherever links come in. An empty address (a link to
 * the document itself, as `[a]()` reads) has no scheme, so it passes.
 */
export function isSafeLinkHref(href: string | null | undefined): href is string {
  return href === "" || (!!href && !!isAllowedUri(href));
}

/** Links never open on click; the title is read as text, never as a number or a flag. */
export const SafeLink = Link.extend({
  parseHTML() {
    return [{ tag: "a[href]", getAttrs: (element: HTMLElement) => (isSafeLinkHref(element.getAttribute("href")) ? null : false) }];
  },

  addAttributes() {
    return {
      ...this.parent?.(),
      title: { default: null, parseHTML: (element: HTMLElement) => element.getAttribute("title") },
    };
  },
}).configure({ openOnClick: false, autolink: true, linkOnPaste: true });
