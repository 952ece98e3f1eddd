// How paths are written on the platform the page runs on. Windows paths use drive letters and
// backslashes; POSIX paths start with "/" and use "/" only.
export type PathStyle = "windows" | "posix";

export function separatorOf(style: PathStyle): "\\" | "/" {
  return style === "windows" ? "\\" : "/";
}
