// The editor alone in a page, driven by run.mjs through the browser's debugging connection.
import { getHTMLFromFragment } from "@tiptap/core";
import { Fragment } from "@tiptap/pm/model";
import markdownit from "markdown-it";
import { createEditor, editorToMarkdown, loadMarkdown, markdownToDisplay } from "../../../page/editor/index";
import { documentHTML, prepareDocumentCaches } from "../../../page/workspace/document_cache";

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

/** The display form as it was built before it was written as text: each block through the DOM. */
function displayFormThroughDom(): string {
  const parts: string[] = [];
  editor.state.doc.forEach((block) => parts.push(getHTMLFromFragment(Fragment.from(block), editor.schema)));
  return parts.join("");
}

/** Loads the text untimed, so every block is new and no cached piece applies, then times one road. */
async function coldDisplayForm(text: string, road: () => string): Promise<number> {
  loadMarkdown(editor, text, "/docs");
  await nextFrame();
  const start = performance.now();
  road();
  return performance.now() - start;
}

/**
 * Loads the text untimed, then prepares the display form and Markdown of every block ahead: the
 * time until all are done, the longest task run from a timer meanwhile (the slices after the
 * first, which waits for an idle moment), and then both whole texts.
 */
async function prepareAhead(text: string) {
  loadMarkdown(editor, text, "/docs");
  await nextFrame();
  const timeout = window.setTimeout;
  let longest = 0;
  const timed =
    <A extends unknown[]>(work: (...args: A) => void) =>
    (...args: A) => {
      const start = performance.now();
      try {
        work(...args);
      } finally {
        longest = Math.max(longest, performance.now() - start);
      }
    };
  window.setTimeout = ((work: TimerHandler, ms?: number, ...rest: unknown[]) =>
    timeout(typeof work === "function" ? timed(work as () => void) : work, ms, ...rest)) as typeof window.setTimeout;
  const start = performance.now();
  try {
    await new Promise<void>((resolve) => prepareDocumentCaches(editor.state.doc, editor.schema, "/docs", { onDone: resolve }));
  } finally {
    window.setTimeout = timeout;
  }
  const total = performance.now() - start;
  let at = performance.now();
  documentHTML(editor.state.doc, editor.schema);
  const displayForm = performance.now() - at;
  at = performance.now();
  editorToMarkdown(editor);
  return { total, longest, displayForm, markdown: performance.now() - at };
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
    displayFormDom: (text: string) => coldDisplayForm(text, displayFormThroughDom),
    displayFormText: (text: string) => coldDisplayForm(text, () => documentHTML(editor.state.doc, editor.schema)),
    prepareAhead,
    /** Whether both roads give the same display form for the loaded document. */
    displayFormsAgree(text: string) {
      loadMarkdown(editor, text, "/docs");
      return displayFormThroughDom() === documentHTML(editor.state.doc, editor.schema);
    },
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
