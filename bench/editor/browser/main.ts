// The editor alone in a page, driven by run.mjs through the browser's debugging connection.
import markdownit from "markdown-it";
import { createEditor, editorToMarkdown, loadMarkdown, markdownToDisplay } from "../../../page/editor/index";

const editor = createEditor({ element: document.getElementById("editor")! });
const bare = markdownit();

/** Resolves after the next frame has been produced. */
function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

async function timed(step: () => void): Promise<number> {
  const start = performance.now();
  step();
  await nextFrame();
  return performance.now() - start;
}

const latencies: number[] = [];
document.addEventListener(
  "keydown",
  () => {
    const start = performance.now();
    requestAnimationFrame(() => setTimeout(() => latencies.push(performance.now() - start), 0));
  },
  true,
);

Object.assign(window, {
  bench: {
    reference: (text: string) => timed(() => bare.render(text)),
    display: (text: string) => timed(() => markdownToDisplay(text, "/docs")),
    load: (text: string) => timed(() => loadMarkdown(editor, text, "/docs")),
    setContent: (text: string) => timed(() => editor.commands.setContent(markdownToDisplay(text, "/docs"))),
    serialise: () => timed(() => editorToMarkdown(editor)),
    /** Puts the caret at the end of the paragraph nearest the middle of the document. */
    caretMidDocument() {
      const { doc } = editor.state;
      let target = 1;
      doc.descendants((node, pos) => {
        if (target > 1) return false;
        if (node.type.name === "paragraph" && node.content.size && pos > doc.content.size / 2) target = pos + node.nodeSize - 1;
        return !node.isTextblock;
      });
      editor.commands.focus();
      editor.commands.setTextSelection(target);
      editor.view.dom.ownerDocument.defaultView!.scrollTo(0, editor.view.coordsAtPos(target).top - 200 + window.scrollY);
      latencies.length = 0;
    },
    latencies: () => [...latencies],
  },
});
