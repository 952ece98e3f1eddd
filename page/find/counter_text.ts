/** The counter beside the find field: "2/5" for the second of five matches, "0" when nothing matched, empty without a query. */
export function counterText(query: string, count: number, current: number): string {
  if (query === "") return "";
  if (count === 0) return "0";
  return `${Math.max(current, 0) + 1}/${count}`;
}
