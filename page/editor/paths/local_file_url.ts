// The shell serves local files under this scheme and host; the URL path is the percent-encoded
// absolute path. Kept in one place so the bridge's own conversion can replace it later.
export const LOCAL_FILE_SCHEME = "asset:";
export const LOCAL_FILE_HOST = "localhost";

export function localFileUrl(absolutePath: string): string {
  return `${LOCAL_FILE_SCHEME}//${LOCAL_FILE_HOST}/${encodeURIComponent(absolutePath)}`;
}
