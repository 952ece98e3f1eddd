// The one module that knows how page and host talk: Qt's web channel, whose client script the
// host puts into the page before the page's own scripts run. Every other module goes through
// send() and listen(). Arguments go to the host as a value, not JSON text, with every string in
// wire form (wire_text.ts): a document in them then needs no escape in the channel's own JSON
// message, which Qt's JSON reader takes many times longer over. A long string argument goes
// ahead of its call instead, in pieces of plain text (staged_text.ts). Answers come as JSON text,
// a long one in pieces too.

import { stagedPieces, STAGED, TextParts } from "./staged_text";
import { toWire } from "./wire_text";

type Callback<A extends unknown[]> = { connect(callback: (...args: A) => void): void };

interface HostObject {
  call(id: number, command: string, args: unknown): void;
  stage(id: number, key: string, piece: [string], totalLength: number): void;
  answerPiece: Callback<[id: number, piece: string]>;
  answered: Callback<[id: number, ok: boolean, payload: string]>;
  hostEvent: Callback<[name: string, payloadJson: string]>;
}

interface WebChannelGlobals {
  QWebChannel?: new (transport: unknown, ready: (channel: { objects: { host: HostObject } }) => void) => unknown;
  qt?: { webChannelTransport?: unknown };
}

const pending = new Map<number, { resolve: (value: unknown) => void; reject: (error: string) => void }>();
/** The pieces of long answers that came ahead of their last one, by call. */
const answerPieces = new Map<number, string[]>();
const listeners = new Map<string, Set<(payload: unknown) => void>>();
let nextId = 1;
let hostReady: Promise<HostObject> | undefined;

function connectHost(): Promise<HostObject> {
  hostReady ??= new Promise<HostObject>((resolve, reject) => {
    const globals = globalThis as WebChannelGlobals;
    if (!globals.QWebChannel || !globals.qt?.webChannelTransport) {
      reject("the host is not reachable from this page");
      return;
    }
    new globals.QWebChannel(globals.qt.webChannelTransport, (channel) => {
      const host = channel.objects.host;
      host.answerPiece.connect(collectPiece);
      host.answered.connect(settle);
      host.hostEvent.connect(deliver);
      resolve(host);
    });
  });
  return hostReady;
}

function collectPiece(id: number, piece: string): void {
  let pieces = answerPieces.get(id);
  if (!pieces) answerPieces.set(id, (pieces = []));
  pieces.push(piece);
}

function settle(id: number, ok: boolean, lastPiece: string): void {
  const pieces = answerPieces.get(id);
  answerPieces.delete(id);
  const payload = pieces ? pieces.join("") + lastPiece : lastPiece;
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  if (!ok) {
    call.reject(payload);
    return;
  }
  try {
    call.resolve(JSON.parse(payload));
  } catch {
    call.reject(`the host answered with malformed JSON: ${payload}`);
  }
}

function deliver(name: string, payloadJson: string): void {
  const subscribed = listeners.get(name);
  if (!subscribed) return;
  const payload: unknown = JSON.parse(payloadJson);
  for (const listener of [...subscribed]) listener(payload);
}

/** Sends one call to the host; calls reach it in the order they were sent. Rejects with the error text. */
export async function send(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const host = await connectHost();
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    const inCall: Record<string, unknown> = { ...args };
    for (const [key, value] of Object.entries(args)) {
      const pieces = typeof value === "string" || value instanceof TextParts ? stagedPieces(value) : null;
      if (!pieces) continue;
      const length = pieces.reduce((sum, piece) => sum + piece.length, 0);
      // Each piece goes inside an array: Qt's reader drops a U+FEFF that begins a string sent on
      // its own, but keeps it in a string inside an array (host/core/sent_strings.h).
      for (const piece of pieces) host.stage(id, key, [piece], length);
      inCall[key] = STAGED;
    }
    host.call(id, command, toWire(inCall));
  });
}

/** Subscribes to an event the host sends; returns the function that ends the subscription. */
export function listen(name: string, listener: (payload: unknown) => void): () => void {
  let subscribed = listeners.get(name);
  if (!subscribed) listeners.set(name, (subscribed = new Set()));
  subscribed.add(listener);
  connectHost().catch(() => {});
  return () => {
    subscribed.delete(listener);
  };
}
