// The view of an image block: the picture, or a box telling that it failed to load; a click
// shows it in the viewer, a double-click opens its file in the system's program for it, and a
// right click opens the image menu.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { EditorView, NodeView } from "@tiptap/pm/view";
import { invoke } from "../../bridge";
import { localPathOfSource } from "../paths/image_paths";
import { showImageMenu } from "./image_menu";
import { openImageViewer } from "./lightbox_event";
import { forgetNearScreen, whenNearScreen } from "./near_screen";
import "./images.css";

export const FAILURE_TEXT = "⚠ 图片加载失败";
/** Marks a picture that has loaded; until then it keeps a placeholder's height (images.css). */
const LOADED_CLASS = "image-loaded";

/**
 * How long a click waits for a second one before it opens the viewer: opened at once, the viewer
 * would take the second click of a double-click, and the file would never open.
 */
export const SECOND_CLICK_WAIT = 300;

export class ImageView implements NodeView {
  readonly dom: HTMLElement;
  private readonly picture: HTMLImageElement;
  private readonly failureBox: HTMLElement;
  private failed = false;
  private destroyed = false;
  private waitingForDocument = false;
  private shownSource: string | null = null;
  private pendingClick: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private node: ProseMirrorNode,
    private readonly view: EditorView,
    private readonly getPos: () => number | undefined,
  ) {
    this.dom = document.createElement("span");
    this.dom.className = "image-view";
    this.picture = document.createElement("img");
    this.picture.className = "image-view-picture";
    // Pictures decode off the page's thread; far ones load when they come near (see below).
    this.picture.loading = "lazy";
    this.picture.decoding = "async";
    this.failureBox = document.createElement("span");
    this.failureBox.className = "image-view-failure";
    this.failureBox.textContent = FAILURE_TEXT;
    this.failureBox.hidden = true;
    this.dom.append(this.picture, this.failureBox);

    this.picture.addEventListener("load", () => this.picture.classList.add(LOADED_CLASS));
    this.picture.addEventListener("error", () => this.showFailure());
    this.picture.addEventListener("click", (event) => this.onClick(event));
    this.picture.addEventListener("dblclick", (event) => this.onDoubleClick(event));
    this.dom.addEventListener("contextmenu", (event) => this.onContextMenu(event));
    this.show();
  }

  update(node: ProseMirrorNode): boolean {
    if (node.type !== this.node.type) return false;
    this.node = node;
    this.show();
    return true;
  }

  ignoreMutation(): boolean {
    return true;
  }

  destroy(): void {
    this.destroyed = true;
    forgetNearScreen(this.dom);
    if (this.pendingClick !== null) clearTimeout(this.pendingClick);
  }

  private get source(): string {
    return (this.node.attrs.src as string | null) ?? "";
  }

  private show(): void {
    this.picture.alt = (this.node.attrs.alt as string | null) ?? "";
    // The same source again would only fail again, or flicker while it loads once more.
    if (this.source === this.shownSource) return;
    this.shownSource = this.source;
    this.failed = false;
    this.picture.hidden = false;
    this.failureBox.hidden = true;
    this.picture.classList.remove(LOADED_CLASS);
    this.loadWhenInDocument();
  }

  /**
   * A picture loads once its view stands in the editor and comes near the screen, so that far
   * pictures of a long document wait until they are scrolled to (near_screen.ts).
   */
  private loadWhenInDocument(): void {
    if (this.destroyed) return;
    if (this.dom.isConnected) {
      this.waitingForDocument = false;
      const source = this.shownSource ?? "";
      if (this.picture.getAttribute("src") === source) return;
      whenNearScreen(this.dom, () => {
        if (!this.destroyed && this.shownSource === source) this.picture.src = source;
      });
      return;
    }
    if (this.waitingForDocument) return;
    this.waitingForDocument = true;
    // The editor puts a new view into its element right after making it; an editor element that
    // is not in the page yet is looked at again on the next frames.
    queueMicrotask(() => {
      this.waitingForDocument = false;
      if (this.dom.isConnected) this.loadWhenInDocument();
      else this.waitForFrame();
    });
  }

  private waitForFrame(): void {
    if (this.destroyed || this.waitingForDocument) return;
    this.waitingForDocument = true;
    requestAnimationFrame(() => {
      this.waitingForDocument = false;
      if (this.dom.isConnected) this.loadWhenInDocument();
      else this.waitForFrame();
    });
  }

  private showFailure(): void {
    this.failed = true;
    this.picture.hidden = true;
    this.failureBox.hidden = false;
  }

  private onClick(event: MouseEvent): void {
    if (this.failed) return;
    event.preventDefault();
    if (this.pendingClick !== null) clearTimeout(this.pendingClick);
    this.pendingClick = null;
    if (event.detail > 1) return;
    const source = this.source;
    this.pendingClick = setTimeout(() => {
      this.pendingClick = null;
      if (!this.failed) openImageViewer(source);
    }, SECOND_CLICK_WAIT);
  }

  private onDoubleClick(event: MouseEvent): void {
    event.preventDefault();
    const path = localPathOfSource(this.source);
    if (path) invoke("open_in_default_app", { path }).catch(() => {});
  }

  private onContextMenu(event: MouseEvent): void {
    event.preventDefault();
    const alt = (this.node.attrs.alt as string | null) || null;
    showImageMenu(event.clientX, event.clientY, this.source, alt, (text) => this.setAlt(text));
  }

  /** One editing step that changes the alt text of this image where it stands now. */
  private setAlt(text: string): void {
    const pos = this.getPos();
    if (pos === undefined || this.view.state.doc.nodeAt(pos)?.type !== this.node.type) return;
    this.view.dispatch(this.view.state.tr.setNodeAttribute(pos, "alt", text));
  }
}
