// @vitest-environment jsdom
import { afterEach, describe, expect, test } from "vitest";
import { createEditor } from "../create_editor";
import { editorToMarkdown } from "../editor_to_markdown";
import { loadMarkdown } from "../load_markdown";
import { setEditorPathStyle } from "../paths/path_setting";
import { markdownToDisplay } from "./markdown_to_display";
import { unrepresentable } from "./unrepresentable";

const editor = createEditor();

/** Loads through both roads (tokens and display form), checks they agree, and saves. */
function roundTrip(markdown: string, dir = "C:\\doc"): string {
  editor.commands.setContent(markdownToDisplay(markdown, dir));
  const viaDisplay = editor.state.doc;
  loadMarkdown(editor, markdown, dir);
  expect(editor.state.doc.toJSON()).toEqual(viaDisplay.toJSON());
  return editorToMarkdown(editor);
}

afterEach(() => setEditorPathStyle("windows"));

// [name, Markdown in, Markdown out (same as in when omitted)]
const cases: [string, string, string?][] = [
  // unchanged
  ["atx headings", "# One\n\n###### Six"],
  ["marks and code spans", "**b** *i* ~~s~~ `c` and `` a`b ``"],
  ["inline link with title", '[x](http://a.org/p_\\(1\\) "T \\"q\\"")'],
  ["autolink", "<https://a.org>"],
  ["a bare web address stays text", "see https://a.org/x now"],
  ["a bare web address ending the first block stays text", "see https://a.org/x\n\nnext"],
  ["fenced code with language", "```js\nlet a = 1;\n```"],
  ["formulas inline and display", "Mass $E=mc^2$ here\n\n$$\n\\frac{1}{2}\n$$"],
  ["rule", "a\n\n---\n\nb"],
  ["tight and loose lists", "- a\n- b\n\n1. x\n2. y\n\ntext\n\n- c\n\n- d"],
  ["nested list", "- a\n  - b\n    1. c"],
  ["block quote", "> q\n>\n> r"],
  ["pipe table", "| a | b |\n| --- | --- |\n| 1 |  |"],
  ["relative image in the folder", "![pic](assets/a.png)"],
  ["empty document", ""],
  ["underline stays HTML", "<u>under</u> line"],
  // normalised
  ["lines joined", "one\ntwo\n中\n文", "one two 中 文"],
  ["setext heading", "Title\n=====\n\nSub\n---", "# Title\n\n## Sub"],
  ["bullets and emphasis", "* a\n+ b\n\n__s__ _e_", "- a\n\n\n* b\n\n**s** *e*"],
  ["rules", "***\n\n___", "---\n\n---"],
  ["ordered list renumbered with ). ", "1) a\n1) b\n\n3. x\n3. y", "1. a\n2. b\n\n\n3) x\n4) y"],
  ["numbers right-aligned", "9. a\n1. b", " 9. a\n10. b"],
  ["indented and tilde code", "    code\n\n~~~ python extra\nx\n~~~", "```\ncode\n```\n\n```python\nx\n```"],
  ["reference link", "[a][r]\n\n[r]: http://x.org", "[a](http://x.org)"],
  ["hard breaks", "a  \nb\\\nc", "a\\\nb\\\nc"],
  ["blank lines, CR LF, final break", "a\r\n\r\n\r\n\r\nb\r\n", "a\n\nb"],
  // lost or changed
  ["HTML comment and unknown element", "<!-- c -->\n\n<span>t</span> <b>b</b>", "t **b**"],
  ["entities", "&amp; &lt; &copy;", "& &lt; ©"],
  ["inline double dollars", "a $$x$$ b", "a $x$ b"],
  ["numbered display formula", "$$\nx\n$$ (1)", "$$\nx(1)\n$$"],
  ["display formula under text", "text\n$$x$$", "text $x$"],
  ["image inside text", "a ![i](p.png) b", "a\n\n![i](p.png)\n\nb"],
  ["front matter", "---\ntitle: x\n---\n\nbody", "---\n\n## title: x\n\nbody"],
  // escaping
  ["special characters", "a \\* b \\_ c \\` d \\\\ e \\~ f \\[g\\] snake_case _x", "a \\* b \\_ c \\` d \\\\ e \\~ f \\[g\\] snake_case \\_x"],
  ["angle brackets", "1 &lt; 2 &gt; 0", "1 &lt; 2 &gt; 0"],
  ["block starts", "\\- a\n\n\\+ b\n\n\\> c\n\n\\# d\n\n1\\. e", "\\- a\n\n\\+ b\n\n&gt; c\n\n\\# d\n\n1\\. e"],
  ["not escaped", "& $ | ! # ( ) a-b + c", "& $ | ! # ( ) a-b + c"],
  ["white space moved out of marks", "a<b> x </b>b", "a **x** b"],
  ["delimiters moved inside edge punctuation", "a<b>(b)</b>c <em>x.</em>y <s>\"q\"</s>", "a(**b**)c *x*.y ~~\"q\"~~"],
  ["a span of punctuation only loses its delimiters", "a<b>.</b>b", "a.b"],
  ["marks that run on longer enclose the shorter", "<em><b>NOTE</b>: more</em> `c`", "***NOTE**: more* `c`"],
  // fences grow with the text
  ["fence longer than backtick runs", "````\n```\n````", "````\n```\n````"],
  ["code block in a quote", "> ```\n> a\n>\n> b\n> ```"],
  ["formula in a quote", "> $$\n> a\n> b\n> $$"],
  ["formula in a list", "- x\n\n  $$\n  a\n  $$"],
  // tables
  ["table cell escapes and breaks", "| a \\| b | `c\\|d` |\n| --- | --- |\n| x<br>y | ![i](p.png) |"],
  ["table in HTML form", "<table><tr><td>a</td></tr></table>", "<table style=\"min-width: 25px;\">\n<colgroup><col style=\"min-width: 25px;\"></colgroup><tbody><tr><td><p>a</p></td></tr></tbody>\n</table>"],
  // text after a display formula is kept
  ["text after closing dollars", "$$\na\n$$ tail", "$$\na\n$$\n\ntail"],
  // tight lists keep their blocks on the next line
  ["tight item with code", "- a\n  ```\n  x\n  ```\n- b"],
  ["tight item going on after a heading or code", "- # H\n  text\n- ```\n  x\n  ```\n  more"],
  ["a tight list around a loose one stays tight", "- a\n  - b\n\n    c\n- d"],
  // the meaning of what was read is kept
  ["task items", "- [x] done\n- [ ] todo\n  - [X] nested\n\n1. [ ] numbered", "- [x] done\n- [ ] todo\n  - [x] nested\n\n1. [ ] numbered"],
  ["a loose task list, and an empty task", "- [ ] a\n\n  more\n\n- [x]"],
  ["brackets that are no task stay text", "\\[x\\] text\n\n- \\[ \\]"],
  ["table alignment", "| a | b | c | d |\n|:-|:-:|-:|-|\n| 1 | 2 | 3 | 4 |", "| a | b | c | d |\n| :--- | :---: | ---: | --- |\n| 1 | 2 | 3 | 4 |"],
  ["a table whose rows differ in length is written as HTML", "<table><tr><th>a</th><th>b</th></tr><tr><td>1</td></tr></table>", "<table style=\"min-width: 50px;\">\n<colgroup><col style=\"min-width: 25px;\"><col style=\"min-width: 25px;\"></colgroup><tbody><tr><th><p>a</p></th><th><p>b</p></th></tr><tr><td><p>1</p></td></tr></tbody>\n</table>"],
  ["links and emphasis around code spans", "[`code`](url) **`b`** *a `*`* [link *em `#`*](/u)"],
  ["empty link text and empty address", "[](./target.md) and [a]()"],
  ["underscores at word edges", "\\_\\_proto\\_\\_ snake__case a\\_"],
  ["character references in text and addresses", "\\&ouml; &amp;copy; [x](/a?b=1\\&copy;=2)", "\\&ouml; \\&copy; [x](/a?b=1\\&copy;=2)"],
  ["a heading ending in number signs", "# C \\#\n\n## \\##"],
  ["text that would start a block after a hard break", "a\\\n\\- b\\\n\\# c\\\n1\\) d\\\n\\==="],
  ["code block trailing lines", "```\ncode\n\n\n```\n\n> ```\n> x\n>\n> ```\n\n- ```\n  y\n\n  ```"],
  ["a code block language with a backtick", "~~~ a`b\nx\n~~~", "~~~a`b\nx\n~~~"],
  ["formula delimiters never pair across code spans", "a $$ b `$` c `$a$x` and $d$ `$e`"],
  ["list items whose first block is not a paragraph", "1. # H\n2. b\n\n- - foo\n\n\n* > q\n* ```\n  x\n  ```\n* ___\n\n1. - 2. deep"],
  ["an ordered list from 0", "0. zero\n1. one"],
];

describe("round trips", () => {
  test.each(cases)("%s", (_name, input, output = input) => {
    const written = roundTrip(input);
    expect(written).toBe(output);
    expect(roundTrip(written)).toBe(written);
  });
});

describe("images in both path styles", () => {
  test.each([
    ["windows", "C:\\doc", "![a](assets/x%20y.png)", "![a](assets/x%20y.png)"],
    ["windows", "C:\\doc", "![a](D:/pics/a%20b.png)", "![a](D:/pics/a%20b.png)"],
    ["windows", "C:\\doc", "![a](<D:\\pics\\a b.png> \"t\")", "![a](D:/pics/a%20b.png \"t\")"],
    ["windows", "C:\\doc", "![a](../up.png)", "![a](../up.png)"],
    ["windows", "", "![a](assets/x.png)", "![a](assets/x.png)"],
    ["windows", "C:\\doc", "![a](https://x.org/a(1).png)", "![a](https://x.org/a%281%29.png)"],
    ["posix", "/home/me/doc", "![a](assets/x%20y.png)", "![a](assets/x%20y.png)"],
    ["posix", "/home/me/doc", "![a](/srv/pics/b.png)", "![a](/srv/pics/b.png)"],
  ] as const)("%s %j %s", (style, dir, input, output) => {
    setEditorPathStyle(style);
    const written = roundTrip(input, dir);
    expect(written).toBe(output);
    expect(roundTrip(written, dir)).toBe(written);
  });

  test("an image followed by a heading keeps the heading", () => {
    expect(roundTrip("![a](a.png)\n# H")).toBe("![a](a.png)\n\n# H");
  });
});

describe("deep nesting", () => {
  const quotes = (depth: number) => `${"> ".repeat(depth)}deep\n\nafter`;
  const list = (depth: number) => Array.from({ length: depth }, (_, level) => `${"  ".repeat(level)}- item ${level}`).join("\n");

  test.each([
    ["quotes past the old limit of 100", quotes(150)],
    ["a list nested 100 deep", list(100)],
  ])("%s read and write back unchanged", (_name, markdown) => {
    expect(unrepresentable(markdown)).toBeNull();
    expect(roundTrip(markdown)).toBe(markdown);
  });

  test.each([
    ["quotes", quotes(500), ["deep", "after"]],
    ["a list", list(300), ["item 0", "item 199", "item 200", "item 299"]],
  ])("%s nested beyond the limit keep every word, and the workspace is told why", (_name, markdown, words) => {
    expect(unrepresentable(markdown)).toMatch(/嵌套/);
    const written = roundTrip(markdown);
    for (const word of words) expect(written).toContain(word);
  });

  test("long runs of indentation, dashes or digits alone are no reason", () => {
    expect(unrepresentable(`${" ".repeat(300)}code\n\n${"\t".repeat(200)}x\n\n${"-".repeat(300)}\n\n${"7".repeat(300)}`)).toBeNull();
  });
});
