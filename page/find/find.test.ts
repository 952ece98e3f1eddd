// @vitest-environment jsdom
import type { Editor } from "@tiptap/core";
import { undo } from "@tiptap/pm/history";
import { StepMap } from "@tiptap/pm/transform";
import { afterEach, describe, expect, test, vi } from "vitest";
import { createEditor } from "../editor/create_editor";
import { editorToMarkdown } from "../editor/editor_to_markdown";
import { loadMarkdown } from "../editor/load_markdown";
import { counterText } from "./counter_text";
import { searchDocument } from "./document_search";
import { findState, RESEARCH_DELAY } from "./find_plugin";
import { enterIndex, nextIndex, previousIndex } from "./find_target";
import { freshList, listMatches, mapList, spliceList, type ChangedSpan, type MatchList, type Stretch } from "./match_list";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { compileQuery, firstChar, Haystack, lastChar, type FindQuery, type Match, type Matcher } from "./matcher";
import { replaceAllMatches } from "./replace_all";
import { richFindTarget } from "./rich_target";

if (!document.elementFromPoint) document.elementFromPoint = () => null;

const query = (text: string, options: Partial<FindQuery> = {}): FindQuery => ({ text, caseSensitive: false, wholeWord: false, regex: false, ...options });

function matcherOf(q: FindQuery) {
  const compiled = compileQuery(q);
  if (compiled.kind !== "ready") throw new Error(`not ready: ${compiled.kind}`);
  return compiled.matcher;
}

/** The matched texts of `text`. */
function found(text: string, q: FindQuery): string[] {
  const out: Match[] = [];
  matcherOf(q)(new Haystack(text), 0, out);
  return out.map(({ from, to }) => text.slice(from, to));
}

const editors: Editor[] = [];
function mounted(markdown: string): Editor {
  const editor = createEditor({ element: document.body.appendChild(document.createElement("div")) });
  editors.push(editor);
  loadMarkdown(editor, markdown, "");
  return editor;
}

afterEach(() => {
  editors.splice(0).forEach((editor) => editor.destroy());
  vi.useRealTimers();
});

const selected = (editor: Editor) => editor.state.doc.textBetween(editor.state.selection.from, editor.state.selection.to);

describe("matching", () => {
  test.each([
    ["without match case every casing matches", "hello HELLO Hello", query("Hello"), ["hello", "HELLO", "Hello"]],
    ["with match case only the same casing", "hello HELLO Hello", query("Hello", { caseSensitive: true }), ["Hello"]],
    ["matches never overlap", "aaaa", query("aa"), ["aa", "aa"]],
    ["a query with expression characters is plain text", "a.b axb (a.b)", query("a.b"), ["a.b", "a.b"]],
    ["lower-casing that changes the length still finds the match", "İstanbul istanbul", query("istanbul"), ["istanbul"]],
    ["whole word skips matches inside words", "cat concat cat_s cats cat.", query("cat", { wholeWord: true }), ["cat", "cat"]],
    ["whole word retries one place on", "aaa aa", query("aa", { wholeWord: true }), ["aa"]],
    ["whole word treats CJK letters as letters", "中文 中文字", query("中文", { wholeWord: true }), ["中文"]],
    ["a regular expression", "a1 b22 c333", query("[a-z]\\d+", { regex: true }), ["a1", "b22", "c333"]],
    ["an expression without match case", "Foo foo", query("f.o", { regex: true }), ["Foo", "foo"]],
    ["empty matches of an expression select nothing", "abc", query("x*", { regex: true }), []],
    ["^ and $ hold at line starts and ends", "ab\nab", query("^ab$", { regex: true }), ["ab", "ab"]],
    ["whole word with an expression", "is this is", query("\\w+is", { regex: true, wholeWord: true }), ["this"]],
  ])("%s", (_name, text, q, expected) => {
    expect(found(text, q)).toEqual(expected);
  });

  test("an empty query and an invalid expression give no matcher, and never throw", () => {
    expect(compileQuery(query("")).kind).toBe("empty");
    expect(compileQuery(query("a(", { regex: true })).kind).toBe("invalid");
    expect(compileQuery(query("[", { regex: true })).kind).toBe("invalid");
    expect(compileQuery(query("a(")).kind).toBe("ready");
  });

  test.each([
    ["", 0, -1, ""],
    ["x", 0, -1, "0"],
    ["x", 5, 1, "2/5"],
    ["x", 2, 0, "1/2"],
  ])("counter of query %j, %i matches, current %i: %j", (q, count, current, text) => {
    expect(counterText(q, count, current)).toBe(text);
  });

  test("stepping: next and previous wrap, Enter stops at the last match", () => {
    expect([nextIndex(2, 3), previousIndex(0, 3), enterIndex(2, 3), enterIndex(0, 3)]).toEqual([0, 2, 2, 1]);
    expect([nextIndex(-1, 0), previousIndex(-1, 0), enterIndex(-1, 0)]).toEqual([-1, -1, -1]);
  });
});

describe("searching the document", () => {
  test("a match lies in one text node: never across a change of formatting or two blocks", () => {
    const editor = mounted("hel**lo** world\n\nhel\n\nlo\n\nsay **hello** and *hello*");
    const texts = (q: FindQuery) => searchDocument(editor.state.doc, matcherOf(q)).matches.map(({ from, to }) => editor.state.doc.textBetween(from, to));
    expect(texts(query("hello"))).toEqual(["hello", "hello"]);
    expect(texts(query("lo"))).toEqual(["lo", "lo", "lo", "lo"]);
    // Whole word looks at the letters next to a node: "hel" is glued to the bold "lo".
    expect(texts(query("hel", { wholeWord: true }))).toEqual(["hel"]);
    expect(texts(query("hello", { wholeWord: true }))).toEqual(["hello", "hello"]);
  });

  test("an inline formula between words is not text a query can match across", () => {
    const editor = mounted("a $x$ b");
    expect(searchDocument(editor.state.doc, matcherOf(query("a  b"))).matches).toEqual([]);
    expect(searchDocument(editor.state.doc, matcherOf(query("b"))).matches).toHaveLength(1);
  });

  test("text in code blocks, list items and table cells is found", () => {
    const editor = mounted("```\nfoo()\n```\n\n- foo\n\n| h |\n|---|\n| foo |");
    expect(searchDocument(editor.state.doc, matcherOf(query("foo"))).matches).toHaveLength(3);
  });

  /** Each text node searched on its own, with the characters of its text neighbours as context. */
  function searchEachTextNode(doc: ProseMirrorNode, matcher: Matcher): Match[] {
    const out: Match[] = [];
    doc.descendants((node, pos) => {
      if (!node.isTextblock) return true;
      node.forEach((child, offset, index) => {
        if (!child.isText) return;
        const before = index > 0 && node.child(index - 1).isText ? lastChar(node.child(index - 1).text!) : "";
        const after = index + 1 < node.childCount && node.child(index + 1).isText ? firstChar(node.child(index + 1).text!) : "";
        matcher(new Haystack(child.text!, before, after), pos + 1 + offset, out);
      });
      return false;
    });
    return out;
  }

  const MIXED = "hel**lo** wor*ld* and\n\n- item and\n  - sub **and**and\n\n> quote AND\n\n| a and | b |\n|---|---|\n| and | x |\n\n```\nand\nand\n```\n\nΣΑΣ σας and\n\n😀and😀 and_x **😀**and\n\na $x$ and";
  test.each([
    ["a document whose text keeps its length lower-cased", MIXED],
    ["a document with text lower-cased longer", `${MIXED}\n\nİstanbul and ISTANBUL istanbul`],
  ])("one pass over the joined text finds what searching each text node finds: %s", (_name, markdown) => {
    const { doc } = mounted(markdown).state;
    const queries = [
      query("and"),
      query("and", { wholeWord: true }),
      query("AND", { caseSensitive: true }),
      query("and", { caseSensitive: true, wholeWord: true }),
      query("lo wor"),
      query("lo"),
      query("d\uffffa"),
      query("istanbul"),
      query("σας"),
      query("ς"),
      query("😀"),
      query("an", { wholeWord: true }),
      query("[a-z]+", { regex: true }),
      query("^and$", { regex: true }),
      query("and", { regex: true, wholeWord: true }),
    ];
    for (const q of queries) {
      const matcher = matcherOf(q);
      const expected = searchEachTextNode(doc, matcher);
      expect(searchDocument(doc, matcher).matches, JSON.stringify(q)).toEqual(expected);
      expect(searchDocument(doc, matcher, 1, doc.content.size - 1).matches, JSON.stringify(q)).toEqual(expected);
    }
    expect(searchEachTextNode(doc, matcherOf(query("and"))).length).toBeGreaterThan(10);
  });

  test("the whole document gives what a stretch over every block gives, also after an edit deep inside a block", () => {
    const editor = mounted("cat\n\n- a cat\n  - cat **cat**\n\n> cat\n\n| cat |\n|---|\n| x cat |\n\n```\ncat\n```");
    const matcher = matcherOf(query("cat"));
    const agree = () => {
      const { doc } = editor.state;
      const whole = searchDocument(doc, matcher);
      expect(whole).toEqual(searchDocument(doc, matcher, 0, doc.content.size - 1));
      return whole.matches;
    };
    const before = agree();
    expect(before).toHaveLength(8);
    editor.commands.insertContentAt(before[2].from, "cat ");
    const after = agree();
    expect(after).toHaveLength(9);
    expect(after.map(({ from, to }) => editor.state.doc.textBetween(from, to))).toEqual(Array(9).fill("cat"));
  });
});

describe("the rich editor's target", () => {
  test("a search selects exactly the first match; stepping selects the others", () => {
    const editor = mounted("say hello\n\nHELLO again");
    const target = richFindTarget(editor);
    target.search(matcherOf(query("hello")), true);
    expect(target.position()).toEqual({ count: 2, current: 0 });
    expect(selected(editor)).toBe("hello");
    expect(editor.state.selection.from).toBe(5);
    target.show(1);
    expect(selected(editor)).toBe("HELLO");
    expect(target.position().current).toBe(1);
  });

  test("a single replace puts markup in as rich text and makes the document's first match current again", () => {
    const editor = mounted("a x b x c x");
    const target = richFindTarget(editor);
    const matcher = matcherOf(query("x"));
    target.search(matcher, true);
    target.show(1);
    expect(target.replace(matcher, "**y**")).toBe(true);
    expect(editorToMarkdown(editor)).toBe("a x b **y** c x");
    expect(target.position()).toEqual({ count: 2, current: 0 });
    expect(editor.state.selection.from).toBe(3);
  });

  test("replacing 'hello' in 'say hello' with 'bye' gives 'say bye'; an empty replacement deletes", () => {
    const editor = mounted("say hello");
    const target = richFindTarget(editor);
    target.search(matcherOf(query("hello")), true);
    target.replace(matcherOf(query("hello")), "bye");
    expect(editorToMarkdown(editor)).toBe("say bye");
    target.replace(matcherOf(query(" bye")), "");
    expect(editorToMarkdown(editor)).toBe("say");
    expect(target.replace(matcherOf(query("zzz")), "q")).toBe(false);
  });

  test("replace all with a replacement holding the query doubles each once, shows the new matches and is one undo step", () => {
    const editor = mounted("a b a\n\nbanana");
    const target = richFindTarget(editor);
    const matcher = matcherOf(query("a"));
    target.search(matcher, true);
    editor.commands.insertContentAt(editor.state.doc.content.size - 1, "s");
    expect(target.replaceAll(matcher, "aa")).toBe(5);
    expect(editorToMarkdown(editor)).toBe("aa b aa\n\nbaanaanaas");
    expect(target.position().count).toBe(10);
    expect(listMatches(findState(editor.state))).toEqual(searchDocument(editor.state.doc, matcher).matches);
    undo(editor.state, editor.view.dispatch);
    expect(editorToMarkdown(editor)).toBe("a b a\n\nbananas");
  });

  test("replace all keeps the formatting of each match, in lists and tables too, and the caret's place", () => {
    const editor = mounted("a **cat** b\n\n- cat\n\n| h |\n|---|\n| *cat* x |\n\nend");
    const target = richFindTarget(editor);
    editor.commands.setTextSelection(editor.state.doc.content.size - 2);
    const before = editor.state.doc.textBetween(editor.state.selection.from - 2, editor.state.selection.from);
    target.replaceAll(matcherOf(query("cat")), "dog");
    expect(editorToMarkdown(editor)).toBe("a **dog** b\n\n- dog\n\n| h |\n| --- |\n| *dog* x |\n\nend");
    expect(editor.state.doc.textBetween(editor.state.selection.from - 2, editor.state.selection.from)).toBe(before);
  });

  test.each([
    ["and", ""],
    ["and", "or"],
    ["and", "and and"],
    ["a", "[x]"],
  ])("replace all of %j with %j gives the document replacing each match on its own gives", (find, replacement) => {
    const editor = mounted(
      "and **and** *band* [and](https://a.example) [x and](https://b.example) `and` `x and`\n\n- and\n  - **a**and\n\n| and | b |\n|---|---|\n| x | *and* |\n\n```\nand\n```\n\nno match here\n\n> and $x$ and",
    );
    const { state } = editor;
    const matches = searchDocument(state.doc, matcherOf(query(find))).matches;
    // Each match on its own, from the last back, with the marks text typed over it takes.
    const oneByOne = state.tr;
    for (const { from, to } of [...matches].reverse()) {
      const marks = oneByOne.doc.resolve(from).marksAcross(oneByOne.doc.resolve(to)) ?? undefined;
      if (replacement) oneByOne.replaceWith(from, to, state.schema.text(replacement, marks));
      else oneByOne.delete(from, to);
    }
    const together = state.tr;
    replaceAllMatches(together, matches, replacement);
    expect(together.steps).toHaveLength(1);
    expect(together.doc.toJSON()).toEqual(oneByOne.doc.toJSON());
  });

  test("replace all in a code block keeps it code, as plain text", () => {
    const editor = mounted("```\nlet x = 1;\n```");
    const target = richFindTarget(editor);
    target.replaceAll(matcherOf(query("x")), "**y**");
    expect(editorToMarkdown(editor)).toBe("```\nlet **y** = 1;\n```");
  });
});

describe("the list follows edits", () => {
  const fourMatches = [2, 8, 14, 20].map((from) => ({ from, to: from + 3 }));
  const plain = (list: MatchList) => ({ matches: listMatches(list), current: list.current, dirty: list.dirty });

  /** A change given as a step map's ranges: the map, the stretch of the new text it covers and its span. */
  function changeOf(ranges: number[]) {
    const stepMap = new StepMap(ranges);
    let changed: Stretch | null = null;
    let span: ChangedSpan | undefined;
    stepMap.forEach((oldStart, oldEnd, newStart, newEnd) => {
      changed = [changed?.[0] ?? newStart, newEnd];
      span = { start: span?.start ?? oldStart, end: oldEnd, delta: newEnd - oldEnd };
    });
    return { map: (pos: number, assoc: -1 | 1) => stepMap.map(pos, assoc), changed: changed as Stretch | null, span };
  }

  test.each([
    ["an insertion before every match", [0, 0, 3]],
    ["an insertion between matches", [6, 0, 2]],
    ["an insertion at a match's end", [5, 0, 1]],
    ["an insertion at a match's start", [8, 0, 1]],
    ["a deletion inside a match", [9, 1, 0]],
    ["a deletion across two matches", [4, 6, 0]],
    ["a replacement after every match", [25, 2, 5]],
    ["a change of two ranges", [3, 0, 1, 18, 0, 1]],
  ])("%s moves the list past its span as mapping each match does", (_name, ranges) => {
    const change = changeOf(ranges);
    for (const current of [-1, 0, 1, 2, 3]) {
      const list = { ...freshList(fourMatches), current };
      expect(plain(mapList(list, change.map, change.changed, change.span))).toEqual(plain(mapList(list, change.map, change.changed)));
    }
  });

  // Typing moves the matches after the caret without touching them, the move kept beside them:
  // each change after that must still see the matches where they stand.
  test.each([
    ["keys typed at one place", [[6, 0, 1], [7, 0, 1], [8, 0, 1]]],
    ["a key typed before the place typed at, then after it", [[6, 0, 1], [1, 0, 1], [13, 0, 1]]],
    ["typing past a match after keys before it", [[6, 0, 1], [12, 0, 1], [19, 0, 2]]],
    ["a deletion inside a moved match", [[6, 0, 1], [10, 1, 0]]],
    ["a deletion taking back the keys typed", [[6, 0, 2], [6, 2, 0], [6, 0, 1]]],
    ["a change before every match after keys among them", [[13, 0, 1], [0, 1, 3]]],
  ])("%s: the list moved lazily stands where mapping each match puts it", (_name, steps) => {
    for (const current of [0, 2, 3]) {
      let lazy: MatchList = { ...freshList(fourMatches), current };
      let eager: MatchList = lazy;
      for (const ranges of steps) {
        const change = changeOf(ranges);
        lazy = mapList(lazy, change.map, change.changed, change.span);
        eager = mapList(eager, change.map, change.changed);
        expect(plain(lazy), JSON.stringify(ranges)).toEqual(plain(eager));
      }
      // a search of the changed stretch puts its matches in place of those there, moved or not
      const found = [{ from: 11, to: 14 }];
      expect(plain(spliceList(lazy, found, [9, 16]))).toEqual(plain(spliceList(eager, found, [9, 16])));
    }
  });

  test("typing maps the matches without searching; a pause searches the changed block again", () => {
    vi.useFakeTimers();
    const editor = mounted("one cat\n\ntwo cat\n\nthree");
    const target = richFindTarget(editor);
    target.search(matcherOf(query("cat")), false);
    const before = listMatches(findState(editor.state));
    editor.commands.insertContentAt(1, "big ");
    const after = listMatches(findState(editor.state));
    expect(after.map((m) => editor.state.doc.textBetween(m.from, m.to))).toEqual(["cat", "cat"]);
    expect(after[1].from).toBe(before[1].from + 4);
    // A new match typed in: found once typing pauses.
    const end = editor.state.doc.content.size - 1;
    editor.commands.insertContentAt(end, " cat");
    expect(target.position().count).toBe(2);
    expect(findState(editor.state).dirty).not.toBeNull();
    vi.advanceTimersByTime(RESEARCH_DELAY + 10);
    expect(target.position().count).toBe(3);
    expect(findState(editor.state).dirty).toBeNull();
  });

  test("an edit inside a match drops it at once; the current match stays current, or passes to the next", () => {
    const editor = mounted("cat cat cat");
    const target = richFindTarget(editor);
    target.search(matcherOf(query("cat")), true);
    target.show(1);
    editor.commands.insertContentAt(6, "X");
    expect(target.position()).toEqual({ count: 2, current: 1 });
    expect(editor.state.doc.textBetween(listMatches(findState(editor.state))[1].from, listMatches(findState(editor.state))[1].to)).toBe("cat");
    target.settle();
    expect(target.position().count).toBe(2);
  });

  test("only the current match is drawn; the others are not marked", () => {
    const editor = mounted("cat dog cat\n\ncat");
    const target = richFindTarget(editor);
    const drawn = () => Array.from(editor.view.dom.querySelectorAll("[class*='find-match']")).map((mark) => [mark.textContent, mark.className]);
    target.search(matcherOf(query("cat")), true);
    expect(drawn()).toEqual([["cat", "find-match-current"]]);
    target.show(2);
    expect(drawn()).toEqual([["cat", "find-match-current"]]);
    expect(editor.state.selection.from).toBe(listMatches(findState(editor.state))[2].from);
    target.search(null, false);
    expect(drawn()).toEqual([]);
  });

  test("the drawn match moves with typing before it and goes with an edit inside it", () => {
    const editor = mounted("cat dog cat\n\ncat");
    const target = richFindTarget(editor);
    target.search(matcherOf(query("cat")), false);
    target.show(1);
    const drawnRange = () => findState(editor.state).decorations.find().map(({ from, to }) => ({ from, to }));
    const current = () => listMatches(findState(editor.state))[target.position().current];
    editor.commands.insertContentAt(1, "big ");
    expect(drawnRange()).toEqual([current()]);
    expect(editor.state.doc.textBetween(current().from, current().to)).toBe("cat");
    editor.commands.insertContentAt(current().from + 1, "X");
    expect(drawnRange()).toEqual([current()]);
    expect(editor.state.doc.textBetween(current().from, current().to)).toBe("cat");
  });
});
