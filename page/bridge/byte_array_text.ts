// Bytes cross the bridge in both directions. A photo of some megabytes would be tens of millions
// of numbers as a parsed array on the page's heap, so neither direction makes one: bytes sent
// go ahead of their call as base64 pieces (transport.ts), and an answer that is an array of
// numbers is read piece by piece straight into a Uint8Array.

/** Bytes per base64 piece: 16K characters, the length of the other staged pieces. */
const BYTES_PER_PIECE = 12_288;

/** The base64 text of the bytes, in pieces that join to it (each a whole number of groups). */
export function* base64Pieces(bytes: Uint8Array): Generator<string> {
  for (let start = 0; start < bytes.length; start += BYTES_PER_PIECE) {
    const slice = bytes.subarray(start, start + BYTES_PER_PIECE);
    yield btoa(String.fromCharCode.apply(null, slice as unknown as number[]));
  }
}

/** The length of the bytes' base64 text. */
export function base64Length(bytes: Uint8Array): number {
  return Math.ceil(bytes.length / 3) * 4;
}

const BAD = -1;
const BEFORE = 0; // before the opening bracket
const OPEN = 1; // after "[", before the first number or "]"
const COMMA = 2; // after ",", before a number
const NUMBER = 3; // within a number
const AFTER = 4; // after a number
const CLOSED = 5; // after "]"

/**
 * Reads the JSON text of an array of bytes given in pieces, as they come. Anything but an array
 * of whole numbers 0 to 255 makes `finish` throw.
 */
export class ByteArrayTextReader {
  private bytes: Uint8Array = new Uint8Array(1 << 16);
  private length = 0;
  private state = BEFORE;
  private value = 0;
  private digits = 0;

  feed(piece: string): void {
    // The state lives in locals while the piece is read: a tight loop over character codes.
    let { state, value, digits, length, bytes } = this;
    const end = piece.length;
    if (length + end > bytes.length) bytes = this.grown(bytes, length, length + end);
    for (let i = 0; i < end && state !== BAD; i++) {
      const code = piece.charCodeAt(i);
      if (code >= 48 && code <= 57) {
        if (state === NUMBER) {
          if (value === 0 || ++digits > 3) state = BAD;
          value = value * 10 + code - 48;
        } else if (state === OPEN || state === COMMA) {
          state = NUMBER;
          value = code - 48;
          digits = 1;
        } else {
          state = BAD;
        }
        continue;
      }
      if (state === NUMBER) {
        if (value > 255) {
          state = BAD;
          break;
        }
        bytes[length++] = value;
        state = AFTER;
      }
      if (code === 32 || code === 9 || code === 10 || code === 13) continue;
      if (code === 44) state = state === AFTER ? COMMA : BAD;
      else if (code === 93) state = state === AFTER || state === OPEN ? CLOSED : BAD;
      else if (code === 91) state = state === BEFORE ? OPEN : BAD;
      else state = BAD;
    }
    Object.assign(this, { state, value, digits, length, bytes });
  }

  finish(): Uint8Array {
    if (this.state !== CLOSED) throw new Error("the host answered with a malformed array of bytes");
    return this.bytes.slice(0, this.length);
  }

  /** Room for at least `needed` bytes: a piece of n characters holds at most n / 2 + 1 numbers. */
  private grown(bytes: Uint8Array, length: number, needed: number): Uint8Array {
    const grown = new Uint8Array(Math.max(needed, bytes.length * 2));
    grown.set(bytes.subarray(0, length));
    return grown;
  }
}
