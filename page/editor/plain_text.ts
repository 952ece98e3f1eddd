// Plain text files as editor documents: one paragraph per line, nothing read as Markdown and
// nothing escaped on the way back, so that a text file keeps every character as typed.
import { Slice, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";
import { Plugin } from "@tiptap/pm/state";

/**
 * The lines of a text. Its breaks are CR LF when every one is (the file's own line ends are put
 * back when it is written), else LF; a carriage return elsewhere is text.
 */
function linesOf(text: string): string[] {
  const breaks = text.split("\n").length - 1;
  return text.split(breaks > 0 && text.split("\r\n").length - 1 === breaks ? "\r\n" : "\n");
}

/** One unmarked paragraph per line; an empty text is one empty paragraph. */
export function plainTextToDoc(text: string, schema: Schema): ProseMirrorNode {
  const paragraph = schema.nodes.paragraph;
  const lines = linesOf(text);
  return schema.topNodeType.create(
    null,
    lines.map((line) => paragraph.create(null, line === "" ? null : schema.text(line))),
  );
}

/**
 * The document's text: every text block is a line (a line break inside one ends a line too),
 * lines joined by "\n". Marks are left out; other inline nodes give their text.
 */
export function docToPlainText(doc: ProseMirrorNode): string {
  const lines: string[] = [];
  doc.descendants((node) => {
    if (!node.isTextblock) return true;
    let line = "";
    node.forEach((child) => {
      if (child.isText) line += child.text;
      else if (child.type.name === "hardBreak") line += "\n";
      else line += child.textContent;
    });
    lines.push(line);
    return false;
  });
  return lines.join("\n");
}

const escapes: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "\r": "&#13;" };

/** The display form of a plain text: one paragraph per line. */
export function plainTextToDisplay(text: string): string {
  return linesOf(text)
    .map((line) => `<p>${line.replace(/[&<>"\r]/g, (c) => escapes[c])}</p>`)
    .join("");
}

/**
 * A plain document from a display form: each paragraph (or other text block) a line, its text as
 * the markup holds it, white space and carriage returns included, which the editor's own reading
 * of HTML would fold. Read in an inert document.
 */
export function displayToPlainDoc(displayForm: string, schema: Schema): ProseMirrorNode {
  const body = new DOMParser().parseFromString(displayForm, "text/html").body;
  const lines: string[] = [];
  for (const block of body.querySelectorAll(TEXT_BLOCKS)) {
    if (!block.parentElement?.closest(TEXT_BLOCKS)) lines.push(textOf(block));
  }
  return plainTextToDoc(lines.join("\n"), schema);
}

const TEXT_BLOCKS = "p, h1, h2, h3, h4, h5, h6, pre";

function textOf(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return (node as Text).data;
  if (node.nodeName === "BR") return "\n";
  let text = "";
  for (const child of node.childNodes) text += textOf(child);
  return text;
}

/**
 * While `isPlain()` holds: input rules do not turn typed text into structure (the typed text
 * stays), and a paste inserts the clipboard's text, one paragraph per line, blank lines kept.
 */
export function plainTextPlugin(isPlain: () => boolean): Plugin {
  return new Plugin({
    filterTransaction: (tr) => !(isPlain() && tr.getMeta("inputRule")),
    props: {
      handlePaste(view, event) {
        const text = event.clipboardData?.getData("text/plain");
        if (!isPlain() || !text) return false;
        const lines = plainTextToDoc(text.replace(/\r\n?/g, "\n"), view.state.schema).content;
        view.dispatch(view.state.tr.replaceSelection(new Slice(lines, 1, 1)).scrollIntoView());
        return true;
      },
    },
  });
}
