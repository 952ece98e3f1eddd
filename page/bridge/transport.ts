// The one module that knows how page and host talk: Qt's web channel, whose client script the
// host puts into the page before the page's own scripts run. Every other module goes through
// send() and listen(). Arguments go to the host as a value, not JSON text, with every string in
// wire form (wire_text.ts): a document in them then needs no escape in the channel's own JSON
// message, which Qt's JSON reader takes many times longer over. A long string argument goes
// ahead of its call instead, in pieces of plain text (staged_text.ts). Answers come as JSON text,
// a long one in pieces too.

import { base64Length, base64Pieces, ByteArrayTextReader } from "./byte_array_text";
import { stagedPieces, STAGED, STAGED_BYTES, TextParts } from "./staged_text";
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

interface PendingCall {
  resolve: (value: unknown) => void;
  reject: (error: string) => void;
  /** Set for a call answered with bytes: their array's text is read as its pieces come. */
  bytes?: ByteArrayTextReader;
}

const pending = new Map<number, PendingCall>();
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
  const bytes = pending.get(id)?.bytes;
  if (bytes) {
    bytes.feed(piece);
    return;
  }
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
    if (call.bytes) {
      call.bytes.feed(payload);
      call.resolve(call.bytes.finish());
      return;
    }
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

/** Settles once the call sent last has gone: a call goes only after the ones sent before it. */
let lastSent: Promise<void> = Promise.resolve();

/**
 * Sends one call to the host; calls reach it in the order they were sent. Rejects with the error
 * text. A Uint8Array argument is bytes (the host reads an array of numbers); `answer: "bytes"`
 * resolves with a Uint8Array read from an answer that is an array of numbers. (An error text of
 * such a call is taken from its last piece: the host's error texts are one short line.)
 */
export async function send(
  command: string,
  args: Record<string, unknown> = {},
  options: { answer?: "json" | "bytes" } = {},
): Promise<unknown> {
  const host = await connectHost();
  const before = lastSent;
  let gone!: () => void;
  lastSent = new Promise((done) => (gone = done));
  const id = nextId++;
  const answer = new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject, bytes: options.answer === "bytes" ? new ByteArrayTextReader() : undefined });
  });
  try {
    await before;
    const inCall: Record<string, unknown> = { ...args, ...(await stageBytes(host, id, args)) };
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
  } catch (error) {
    pending.delete(id);
    throw error;
  } finally {
    gone();
  }
  return answer;
}

/** Byte arrays up to this length go in the call itself, as an array of numbers. */
const SHORT_BYTES = 1_024;
/** Pieces of bytes staged between two turns of the page's other work. */
const PIECES_PER_TURN = 32;

/**
 * The call's values of its byte arguments: a short one as an array of numbers; a long one is
 * staged ahead of the call as base64 pieces, a few at a time so that the page goes on answering
 * while a photo of megabytes goes.
 */
async function stageBytes(host: HostObject, id: number, args: Record<string, unknown>): Promise<Record<string, unknown>> {
  const inCall: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (!(value instanceof Uint8Array)) continue;
    if (value.length <= SHORT_BYTES) {
      inCall[key] = Array.from(value);
      continue;
    }
    const length = base64Length(value);
    let staged = 0;
    for (const piece of base64Pieces(value)) {
      host.stage(id, key, [piece], length);
      if (++staged % PIECES_PER_TURN === 0) await new Promise((turn) => setTimeout(turn, 0));
    }
    inCall[key] = STAGED_BYTES;
  }
  return inCall;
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
