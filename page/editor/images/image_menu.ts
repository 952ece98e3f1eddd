// The image's context menu: edit the alt text, and for a local file show it in the file manager.
// At most one is open; it closes at the first press outside it.
import { dialogs, invoke } from "../../bridge";
import { localPathOfSource } from "../paths/image_paths";
import { changedAltText } from "./alt_text";

const MENU_WIDTH = 200;
const MENU_HEIGHT = 140;

let closeOpenMenu: (() => void) | null = null;

export function closeImageMenu(): void {
  closeOpenMenu?.();
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function showImageMenu(
  x: number,
  y: number,
  source: string,
  alt: string | null,
  onAltChange: (alt: string) => void,
): void {
  closeImageMenu();
  const localPath = localPathOfSource(source);
  const menu = document.createElement("div");
  menu.className = "image-menu";
  menu.setAttribute("role", "menu");
  menu.style.left = `${Math.min(x, window.innerWidth - MENU_WIDTH)}px`;
  menu.style.top = `${Math.min(y, window.innerHeight - MENU_HEIGHT)}px`;

  const entry = (label: string, act: () => void) => {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "image-menu-entry";
    button.setAttribute("role", "menuitem");
    button.textContent = label;
    button.addEventListener("click", () => {
      close();
      act();
    });
    menu.append(button);
  };
  entry("编辑图片描述 (alt)", () => {
    const changed = changedAltText(alt, window.prompt("图片描述 (alt)：", alt ?? ""));
    if (changed !== null) onAltChange(changed);
  });
  if (localPath) {
    entry("在文件资源管理器中显示", () => {
      invoke("reveal_in_explorer", { path: localPath }).catch((error) => dialogs.message(`操作失败: ${errorText(error)}`));
    });
  }

  const pressOutside = (event: MouseEvent) => {
    if (!menu.contains(event.target as Node)) close();
  };
  // Listening begins after the right click that opens the menu is handled, which would close it.
  const listening = setTimeout(() => document.addEventListener("mousedown", pressOutside, true), 0);
  const close = () => {
    clearTimeout(listening);
    document.removeEventListener("mousedown", pressOutside, true);
    menu.remove();
    if (closeOpenMenu === close) closeOpenMenu = null;
  };
  closeOpenMenu = close;
  document.body.append(menu);
}
