// The exported HTML file: a fixed page around the rendered body, with its own style sheet. The
// export looks the same in both themes: always light, with the light theme's deep-blue quote bar.

/** The style rules, one line each: selector, declarations. Two rules share a line where a line holds two. */
const STYLE_LINES: readonly (readonly [selector: string, declarations: string][])[] = [
  [
    [
      "body",
      "max-width: 860px; margin: 48px auto; padding: 0 24px; font-family: -apple-system, 'Segoe UI', 'Microsoft YaHei', sans-serif; font-size: 15px; line-height: 1.75; color: #1a1a1a;",
    ],
  ],
  [
    ["h1", "font-size: 1.9rem; margin: 2rem 0 0.75rem;"],
    ["h2", "font-size: 1.5rem; margin: 1.75rem 0 0.6rem;"],
  ],
  [["h3", "font-size: 1.25rem; margin: 1.5rem 0 0.5rem;"]],
  [["p", "margin: 0.5rem 0;"]],
  [["pre", "background: #f3f3f3; border-radius: 8px; padding: 1rem 1.25rem; overflow-x: auto; font-size: 13px;"]],
  [["code", "font-family: 'JetBrains Mono', Consolas, monospace; background: #f0f0f0; border-radius: 4px; padding: 2px 6px;"]],
  [["pre code", "background: transparent; padding: 0;"]],
  [["blockquote", "border-left: 3px solid #002FA7; padding-left: 1rem; margin: 1rem 0; color: #4a4a4a;"]],
  [
    ["table", "border-collapse: collapse; width: 100%; margin: 1rem 0;"],
    ["th, td", "border: 1px solid #ddd; padding: 8px 12px;"],
  ],
  [["img", "max-width: 100%;"]],
  [["section", "text-align: center; margin: 1rem 0;"]],
];

const styleLine = (rules: readonly (readonly [string, string])[]): string =>
  rules.map(([selector, declarations]) => `${selector} { ${declarations} }`).join(" ");

/**
 * The whole file: its lines joined by line feeds, none after the last. The title goes in as it
 * is, unescaped; the body may span many lines.
 */
export function htmlPage(title: string, body: string): string {
  return [
    "<!DOCTYPE html>",
    '<html lang="zh-CN">',
    "<head>",
    '<meta charset="UTF-8">',
    `<title>${title}</title>`,
    "<style>",
    ...STYLE_LINES.map(styleLine),
    "</style>",
    "</head>",
    "<body>",
    body,
    "</body>",
    "</html>",
  ].join("\n");
}
