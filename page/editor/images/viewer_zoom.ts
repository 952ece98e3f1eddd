// The image viewer's scale: the wheel zooms by its distance, within a tenth and eight times.
export const MIN_SCALE = 0.1;
export const MAX_SCALE = 8;
const SCALE_PER_WHEEL_PIXEL = 0.0015;

export function wheelScale(scale: number, deltaY: number): number {
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale - SCALE_PER_WHEEL_PIXEL * deltaY));
}
