import Image from "@tiptap/extension-image";

/** Data sources that may be shown: the raster kinds the Markdown reader lets through. */
const SHOWN_DATA_SOURCE = /^data:image\/(?:gif|png|jpeg|webp);/i;

export function imageNodeTakesSource(src: string | null): boolean {
  return src !== null && (!src.toLowerCase().startsWith("data:") || SHOWN_DATA_SOURCE.test(src));
}

const textAttribute = (name: string) => ({
  default: null,
  parseHTML: (element: HTMLElement) => element.getAttribute(name),
});

/** Block images. Attributes are read as text; the node view and commands come with the image tools. */
export const BlockImage = Image.extend({
  draggable: true,
  addAttributes: () => ({
    src: textAttribute("src"),
    alt: textAttribute("alt"),
    title: textAttribute("title"),
    width: textAttribute("width"),
    height: textAttribute("height"),
  }),
  parseHTML: () => [{ tag: "img[src]", getAttrs: (element: HTMLElement) => (imageNodeTakesSource(element.getAttribute("src")) ? null : false) }],
}).configure({ inline: false, allowBase64: false, resize: false });
