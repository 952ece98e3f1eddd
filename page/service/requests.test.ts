import { describe, expect, it, vi } from "vitest";
import type { ServicePorts } from "./client";
import { checkForUpdate, newerVersion, sendErrorReport, sendFeedback } from "./requests";
import { downloadAddress, scheduleUpdateCheck } from "./update_check";

/** Ports whose fetch answers `respond(url, init)`; the requests made are kept in order. */
function ports(respond: (url: string, init?: RequestInit) => Response | Promise<Response>, version: () => Promise<unknown> = async () => "1.0.3") {
  const requests: { url: string; method: string; headers: unknown; body?: string }[] = [];
  const given: ServicePorts = {
    fetch: (async (url: string, init?: RequestInit) => {
      requests.push({ url, method: init?.method ?? "GET", headers: init?.headers, body: init?.body as string | undefined });
      return respond(url, init);
    }) as typeof fetch,
    invoke: (command) => (command === "get_app_version" ? version() : Promise.reject(new Error(command))),
    serviceAddress: () => "https://svc.example/api",
    userAgent: () => "UA/1",
  };
  return { given, requests };
}
const status = (code: number) => () => new Response(null, { status: code });

describe("error report and feedback requests", () => {
  it("posts the error report as JSON with its keys in order", async () => {
    const { given, requests } = ports(status(204));
    expect(await sendErrorReport({ message: "boom", stack: "at f" }, () => "[t] [error] boom", given)).toBe(true);
    expect(requests).toEqual([
      {
        url: "https://svc.example/api/error-report",
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: '{"app_version":"1.0.3","os":"UA/1","message":"boom","stack":"at f","log_tail":"[t] [error] boom"}',
      },
    ]);
  });

  it.each([
    ["a success status", status(299), true],
    ["a redirect-range status", status(300), false],
    ["a server error", status(500), false],
    ["a failed request", () => Promise.reject(new TypeError("Failed to fetch")), false],
  ] as const)("yields %s as %s", async (_, respond, expected) => {
    expect(await sendErrorReport({ message: "m", stack: "" }, () => "", ports(respond).given)).toBe(expected);
  });

  it('sends "?" as the version when the host cannot tell', async () => {
    const { given, requests } = ports(status(200), () => Promise.reject("gone"));
    await sendErrorReport({ message: "m", stack: "" }, () => "", given);
    expect(JSON.parse(requests[0].body!).app_version).toBe("?");
  });

  it("posts feedback trimmed, with the log tail only when it is allowed", async () => {
    const { given, requests } = ports(status(200));
    const feedback = { category: "Bug 反馈", content: "  崩溃了 \n", contact: " a@b.c ", includeLogs: true } as const;
    expect(await sendFeedback(feedback, () => "line 1\nline 2", given)).toBe(true);
    expect(await sendFeedback({ ...feedback, category: "其他", includeLogs: false }, () => "line 1", given)).toBe(true);
    expect(requests.map((r) => [r.url, r.method, r.body])).toEqual([
      [
        "https://svc.example/api/feedback",
        "POST",
        '{"app_version":"1.0.3","os":"UA/1","category":"Bug 反馈","content":"崩溃了","contact":"a@b.c","include_logs":true,"log_tail":"line 1\\nline 2"}',
      ],
      [
        "https://svc.example/api/feedback",
        "POST",
        '{"app_version":"1.0.3","os":"UA/1","category":"其他","content":"崩溃了","contact":"a@b.c","include_logs":false,"log_tail":""}',
      ],
    ]);
  });
});

describe("update check", () => {
  const json = (body: string, code = 200) => () => new Response(body, { status: code, headers: { "content-type": "application/json" } });

  it.each([
    ["a different version", '{"version":"1.1.0","notes":"新\\n功能","url":"https://d.example/x"}', { version: "1.1.0", notes: "新\n功能", url: "https://d.example/x" }],
    ["a lower version", '{"version":"0.9"}', { version: "0.9" }],
    ["the same version", '{"version":"1.0.3"}', null],
    ["no version", '{"notes":"x"}', null],
    ["an empty version", '{"version":""}', null],
    ["a version that is not text", '{"version":2}', null],
    ["an array", "[]", null],
    ["not JSON", "<html>", null],
  ] as const)("%s", async (_, body, expected) => {
    const { given, requests } = ports(json(body));
    expect(await checkForUpdate(given)).toEqual(expected);
    expect(requests).toEqual([{ url: "https://svc.example/api/latest-version", method: "GET", headers: undefined, body: undefined }]);
  });

  it("finds nothing on a server error, a failed request or a host that cannot tell its version", async () => {
    expect(await checkForUpdate(ports(json('{"version":"2.0"}', 500)).given)).toBeNull();
    expect(await checkForUpdate(ports(() => Promise.reject(new TypeError("offline"))).given)).toBeNull();
    const noVersion = ports(json('{"version":"2.0"}'), () => Promise.reject("gone"));
    expect(await checkForUpdate(noVersion.given)).toBeNull();
  });

  it("keeps notes and url only when they are text", () => {
    expect(newerVersion({ version: "2", notes: 1, url: null }, "1")).toEqual({ version: "2" });
  });

  it("runs once after the delay, only when wanted at that moment", async () => {
    vi.useFakeTimers();
    try {
      let wanted = true;
      const show = vi.fn();
      const check = vi.fn(async () => ({ version: "2.0" }));
      scheduleUpdateCheck({ wanted: () => wanted, show }, check, 5000);
      await vi.advanceTimersByTimeAsync(4999);
      expect(check).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(show).toHaveBeenCalledWith({ version: "2.0" });
      await vi.advanceTimersByTimeAsync(60000);
      expect(check).toHaveBeenCalledTimes(1);

      wanted = false;
      scheduleUpdateCheck({ wanted: () => wanted, show }, check, 5000);
      await vi.advanceTimersByTimeAsync(5000);
      expect(check).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    [{ version: "2", url: "https://d.example/get?a=1" }, "https://d.example/get?a=1"],
    [{ version: "2", url: "http://d.example/" }, "http://d.example/"],
    [{ version: "2" }, "https://maker.example"],
    [{ version: "2", url: "javascript:alert(1)" }, "https://maker.example"],
    [{ version: "2", url: "file:///etc/passwd" }, "https://maker.example"],
    [{ version: "2", url: "HTTPS://d.example" }, "https://maker.example"],
  ])("download address of %j is %s", (answer, expected) => {
    expect(downloadAddress(answer, "https://maker.example")).toBe(expected);
  });
});
