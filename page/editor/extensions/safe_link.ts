import { Link, isAllowedUri } from "@tiptap/extension-link";

/** The one test every link address passes, wherever links come in. */
export function isSafeLinkHref(href: string | null | undefined): href is string {
  return !!href && !!isAllowedUri(href);
}

/** Links never open on click; the title is read as text, never as a number or a flag. */
export const SafeLink = Link.extend({
  addAttributes() {
    return {
      ...this.parent?.(),
      title: { default: null, parseHTML: (element: HTMLElement) => element.getAttribute("title") },
    };
  },
}).configure({ openOnClick: false, autolink: true, linkOnPaste: true });
