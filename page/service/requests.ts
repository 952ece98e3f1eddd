// The three requests to the maker's web service: error report, feedback and the latest version.
import { clientDescription, pagePorts, postJson, type ServicePorts } from "./client";

export const FEEDBACK_CATEGORIES = ["功能建议", "使用问题", "Bug 反馈", "其他"] as const;
export type FeedbackCategory = (typeof FEEDBACK_CATEGORIES)[number];

export interface VersionAnswer {
  version: string;
  notes?: string;
  url?: string;
}

/** POST /error-report with the client description first, then the error and the log tail. */
export async function sendErrorReport(
  error: { message: string; stack: string },
  logTail: () => string,
  ports: ServicePorts = pagePorts,
): Promise<boolean> {
  const client = await clientDescription(ports);
  return postJson(ports, "/error-report", { ...client, message: error.message, stack: error.stack, log_tail: logTail() });
}

export interface Feedback {
  category: FeedbackCategory;
  content: string;
  contact: string;
  includeLogs: boolean;
}

/** POST /feedback; the texts go trimmed, the log tail only when the user allowed it. */
export async function sendFeedback(feedback: Feedback, logTail: () => string, ports: ServicePorts = pagePorts): Promise<boolean> {
  const client = await clientDescription(ports);
  return postJson(ports, "/feedback", {
    ...client,
    category: feedback.category,
    content: feedback.content.trim(),
    contact: feedback.contact.trim(),
    include_logs: feedback.includeLogs,
    log_tail: feedback.includeLogs ? logTail() : "",
  });
}

/**
 * GET /latest-version: the answer when its version differs from the program's as text (any
 * difference counts, lower ones too), otherwise null. Every failure is null, silently.
 */
export async function checkForUpdate(ports: ServicePorts = pagePorts): Promise<VersionAnswer | null> {
  try {
    const current = await ports.invoke("get_app_version");
    const response = await ports.fetch(`${ports.serviceAddress()}/latest-version`);
    if (!response.ok) return null;
    return newerVersion(await response.json(), typeof current === "string" ? current : "");
  } catch {
    return null;
  }
}

/** The answer read from the service's JSON, when it names a version other than `current`. */
export function newerVersion(body: unknown, current: string): VersionAnswer | null {
  if (body === null || typeof body !== "object" || Array.isArray(body)) return null;
  const { version, notes, url } = body as Record<string, unknown>;
  if (typeof version !== "string" || version === "" || version === current) return null;
  return {
    version,
    ...(typeof notes === "string" ? { notes } : {}),
    ...(typeof url === "string" ? { url } : {}),
  };
}
