// The page's log: the most recent lines in memory, each also handed to the host's log file.
// Logging never fails visibly: a host that cannot take a line leaves it in memory only.

export const LOG_CAPACITY = 200;

/** Hands one entry to the host; its failure (thrown or rejected) is ignored. */
export type LogSink = (level: string, text: string) => unknown;

export interface PageLogOptions {
  sink?: LogSink;
  now?: () => Date;
  console?: Pick<Console, "error" | "warn">;
}

const two = (n: number) => String(n).padStart(2, "0");

/** Local date and time as YYYY-MM-DD HH:MM:SS. */
export function logTime(date: Date): string {
  return (
    `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ` +
    `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`
  );
}

/**
 * A detail as log text: text as it is, anything else as its JSON text. An error's message and
 * stack are not enumerable, so they are written out by name rather than lost as "{}".
 */
export function detailText(detail: unknown): string {
  if (typeof detail === "string") return detail;
  try {
    const value =
      detail instanceof Error ? { ...detail, name: detail.name, message: detail.message, stack: detail.stack ?? "" } : detail;
    const json = JSON.stringify(value);
    if (json !== undefined) return json;
  } catch {
    // cyclic or otherwise unwritable: fall through to its text
  }
  try {
    return String(detail);
  } catch {
    return Object.prototype.toString.call(detail);
  }
}

/** The entry's text: the message, or the message, a blank and the detail when one is given. */
export function entryText(message: string, ...detail: [] | [unknown]): string {
  return detail.length === 0 ? message : `${message} ${detailText(detail[0])}`;
}

export class PageLog {
  private readonly lines: string[] = [];
  private readonly sink: LogSink;
  private readonly now: () => Date;
  private readonly console: Pick<Console, "error" | "warn">;

  constructor(options: PageLogOptions = {}) {
    this.sink = options.sink ?? (() => undefined);
    this.now = options.now ?? (() => new Date());
    this.console = options.console ?? globalThis.console;
  }

  /** Appends the line, echoes errors and warnings to the console and hands the entry to the host. */
  log(level: string, message: string, ...detail: [] | [unknown]): void {
    const text = entryText(message, ...detail);
    this.lines.push(`[${logTime(this.now())}] [${level}] ${text}`);
    if (this.lines.length > LOG_CAPACITY) this.lines.splice(0, this.lines.length - LOG_CAPACITY);
    if (level === "error") this.console.error(text);
    else if (level === "warn") this.console.warn(text);
    try {
      const pending = this.sink(level, text);
      if (pending instanceof Promise) pending.catch(() => {});
    } catch {
      // the line stays in memory
    }
  }

  /** Every line, oldest first, joined by line feeds. */
  tail(): string {
    return this.lines.join("\n");
  }

  entries(): readonly string[] {
    return this.lines;
  }
}
