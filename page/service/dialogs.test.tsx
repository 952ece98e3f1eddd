// @vitest-environment jsdom
import { act, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import ErrorReportDialog from "../log/ErrorReportDialog";
import type { LastError } from "../log/error_capture";
import AboutBox, { MakerAbout } from "./AboutBox";
import FeedbackDialog from "./FeedbackDialog";
import type { Feedback } from "./requests";
import UpdateDialog from "./UpdateDialog";
import { mountedRoot } from "../views/mounted_root";


const mounted = mountedRoot();

const render = (node: ReactNode) => act(() => mounted.root.render(node));
const button = (label: string) => [...mounted.container.querySelectorAll("button")].find((b) => b.textContent === label) as HTMLButtonElement | undefined;
const backdrop = () => mounted.container.firstElementChild as HTMLElement;
const click = (element: Element) => act(() => (element as HTMLElement).click());
const escape = () => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
const settle = () => act(async () => {});

/** A promise and the functions that settle it. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

function type(element: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), "value")!.set!;
  act(() => {
    setter.call(element, value);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("feedback dialog", () => {
  it("focuses the message, keeps the button off for blanks, and sends the chosen category and fields", async () => {
    const answer = deferred<boolean>();
    const send = vi.fn((_: Feedback) => answer.promise);
    render(<FeedbackDialog send={send} onClose={() => {}} />);
    const message = mounted.container.querySelector("textarea")!;
    expect(document.activeElement).toBe(message);
    expect([...mounted.container.querySelectorAll('[role="radio"]')].map((chip) => [chip.textContent, chip.getAttribute("aria-checked")])).toEqual([
      ["功能建议", "true"],
      ["使用问题", "false"],
      ["Bug 反馈", "false"],
      ["其他", "false"],
    ]);
    expect(button("提交反馈")!.disabled).toBe(true);
    type(message, "   \n ");
    expect(button("提交反馈")!.disabled).toBe(true);
    type(message, "  保存后丢字 ");
    type(mounted.container.querySelector('input[type="text"]') as HTMLInputElement, " me@x.cn ");
    click(mounted.container.querySelector('input[type="checkbox"]')!);
    click(button("Bug 反馈")!);
    click(button("提交反馈")!);
    expect(send).toHaveBeenCalledWith({ category: "Bug 反馈", content: "  保存后丢字 ", contact: " me@x.cn ", includeLogs: false });
    expect(button("提交中...")!.disabled).toBe(true);
    click(button("提交中...")!);
    expect(send).toHaveBeenCalledTimes(1);
    answer.resolve(true);
    await settle();
    expect(mounted.container.textContent).toContain("感谢反馈，我们会尽快处理。");
    expect(mounted.container.querySelector("textarea")).toBeNull();
    expect(mounted.container.querySelector('[aria-label="关闭"]')).not.toBeNull();
  });

  it("shows the failure line after a failed send and keeps the form for another try", async () => {
    const send = vi.fn(async () => false);
    render(<FeedbackDialog send={send} onClose={() => {}} />);
    type(mounted.container.querySelector("textarea")!, "x");
    click(button("提交反馈")!);
    await settle();
    expect(mounted.container.textContent).toContain("提交失败，请检查网络后重试");
    expect(mounted.container.querySelector("textarea")!.value).toBe("x");
    expect(button("提交反馈")!.disabled).toBe(false);
  });
});

describe("error report dialog", () => {
  function errors(first: LastError | null) {
    let last = first;
    const listeners = new Set<() => void>();
    return {
      lastError: () => last,
      subscribe: (listener: () => void) => (listeners.add(listener), () => listeners.delete(listener)),
      replace(next: LastError) {
        last = next;
        act(() => listeners.forEach((listener) => listener()));
      },
    };
  }

  it("shows the last error as it is now, fails, tries again and ends thanked with only 取消", async () => {
    const source = errors({ message: "first", stack: "s1" });
    const answers = [deferred<boolean>(), deferred<boolean>()];
    const send = vi.fn(() => answers[send.mock.calls.length - 1].promise);
    const onClose = vi.fn();
    render(<ErrorReportDialog errors={source} send={send} onClose={onClose} />);
    expect(mounted.container.querySelector("h2")!.textContent).toBe("程序遇到一个错误");
    source.replace({ message: "second", stack: "s2" });
    expect(mounted.container.textContent).toContain("second");
    click(backdrop());
    expect(onClose).not.toHaveBeenCalled();
    escape();
    expect(mounted.container.textContent).toContain("second");

    click(button("发送")!);
    expect(send).toHaveBeenLastCalledWith({ message: "second", stack: "s2" });
    expect(button("发送中...")!.disabled).toBe(true);
    answers[0].resolve(false);
    await settle();
    expect(mounted.container.textContent).toContain("发送失败，请检查网络后重试");
    click(button("发送")!);
    answers[1].resolve(true);
    await settle();
    expect(mounted.container.querySelector("h2")!.textContent).toBe("已发送");
    expect(mounted.container.textContent).toContain("感谢反馈，错误信息已发送给我们。");
    expect(mounted.container.textContent).not.toContain("second");
    expect([...mounted.container.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["取消"]);
    click(button("取消")!);
    expect(onClose).toHaveBeenCalled();
  });

  it("reports 未知错误 when there is no last error", async () => {
    const send = vi.fn(async () => true);
    render(<ErrorReportDialog errors={errors(null)} send={send} onClose={() => {}} />);
    expect(mounted.container.textContent).toContain("未知错误");
    click(button("发送")!);
    expect(send).toHaveBeenCalledWith({ message: "未知错误", stack: "" });
    await settle();
  });
});

describe("update dialog and About boxes", () => {
  it("shows notes as text with their line breaks, and goes to the download before closing", () => {
    const openDownload = vi.fn();
    const onClose = vi.fn();
    render(<UpdateDialog answer={{ version: "1.2.0", notes: "<b>新</b>\n  修复" }} openDownload={openDownload} onClose={onClose} />);
    expect(mounted.container.querySelector("h2")!.textContent).toBe("发现新版本 v1.2.0");
    const notes = mounted.container.querySelector(".update-notes") as HTMLElement;
    expect(notes.textContent).toBe("<b>新</b>\n  修复");
    expect(notes.querySelector("b")).toBeNull();
    expect(notes.style.whiteSpace).toBe("pre-wrap");
    escape();
    expect(onClose).not.toHaveBeenCalled();
    click(button("前往下载")!);
    expect(openDownload).toHaveBeenCalled();
    expect(onClose).toHaveBeenCalled();
  });

  it("without notes shows only the title and the buttons", () => {
    render(<UpdateDialog answer={{ version: "2" }} openDownload={() => {}} onClose={() => {}} />);
    expect(mounted.container.querySelector(".update-notes")).toBeNull();
    expect(mounted.container.textContent).toBe("发现新版本 v2前往下载稍后再说");
  });

  it("update and feedback dialogs close on their backdrop but not on Escape; an About box closes on both", () => {
    for (const make of [
      (close: () => void) => <UpdateDialog answer={{ version: "2" }} openDownload={() => {}} onClose={close} />,
      (close: () => void) => <FeedbackDialog send={async () => true} onClose={close} />,
    ]) {
      const onClose = vi.fn();
      render(make(onClose));
      escape();
      expect(onClose).not.toHaveBeenCalled();
      click(mounted.container.querySelector('[role="dialog"]')!);
      expect(onClose).not.toHaveBeenCalled();
      click(backdrop());
      expect(onClose).toHaveBeenCalledTimes(1);
    }
    const onClose = vi.fn();
    render(<AboutBox body="b" onClose={onClose} />);
    expect(mounted.container.querySelector("h2")!.textContent).toBe("Tolve");
    escape();
    click(backdrop());
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("the maker's box names the web site without its scheme", () => {
    render(<MakerAbout website="https://quorvel.com/" onClose={() => {}} />);
    expect(mounted.container.querySelector("h2")!.textContent).toBe("Quorvel");
    expect(mounted.container.querySelector("p")!.innerHTML).toBe("出品 Tolve<br>quorvel.com");
  });
});
