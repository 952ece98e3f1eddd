import Image from "@tiptap/extension-image";
import { ImageView } from "../images/image_view";

/** Data sources that may be shown: the raster kinds the Markdown reader lets through. */
const SHOWN_DATA_SOURCE = /^data:image\/(?:gif|png|jpeg|webp);/i;

export function imageNodeTakesSource(src: string | null): boolean {
  return src !== null && (!src.toLowerCase().startsWith("data:") || SHOWN_DATA_SOURCE.test(src));
}

const textAttribute = (name: string) => ({
  default: null,
  parseHTML: (element: HTMLElement) => element.getAttribute(name),
});

/** Block images. Attributes are read as text; the view shows a failure box for a picture that does not load. */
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
  addNodeView: () => ({ node, view, getPos }) => new ImageView(node, view, getPos),
}).configure({ inline: false, allowBase64: false, resize: false });
