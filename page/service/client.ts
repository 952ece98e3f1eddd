// The maker's web service as the page reaches it: where it is, who is asking, and JSON posts.
import { invoke, serviceAddress } from "../bridge";

/** What the service requests need from the page and the host; tests give their own. */
export interface ServicePorts {
  fetch: typeof fetch;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** The service's root followed by /api, without a trailing slash. */
  serviceAddress(): string;
  userAgent(): string;
}

export const pagePorts: ServicePorts = {
  fetch: (...args) => fetch(...args),
  invoke,
  serviceAddress,
  userAgent: () => navigator.userAgent,
};

/** The maker's web site, as the host set it for this run. */
export function websiteAddress(): string {
  return globalThis.document?.querySelector<HTMLMetaElement>('meta[name="tolve-website"]')?.content ?? "";
}

export interface ClientDescription {
  app_version: string;
  os: string;
}

/** The program version ("?" when the host cannot tell) and the web view's user agent. */
export async function clientDescription(ports: ServicePorts): Promise<ClientDescription> {
  let version = "?";
  try {
    const answer = await ports.invoke("get_app_version");
    if (typeof answer === "string") version = answer;
  } catch {
    // the report still goes out, with "?"
  }
  return { app_version: version, os: ports.userAgent() };
}

/** Posts the body as JSON; true when the service answered 200–299. The answer's body is not read. */
export async function postJson(ports: ServicePorts, path: string, body: object): Promise<boolean> {
  try {
    const response = await ports.fetch(`${ports.serviceAddress()}${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    return response.ok;
  } catch {
    return false;
  }
}
