// The find and replace bar above the document. Its fields and options are its own state; the
// matches belong to the target (the rich editor or source mode's text), which keeps them in step
// with edits. The counter is written straight into its element: a React commit while the editor
// has focus costs milliseconds in a long document, and typing changes the list on every key.
import { ChevronDown, ChevronUp, Search, X } from "lucide-react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { counterText } from "./counter_text";
import { enterIndex, nextIndex, previousIndex, type FindTarget } from "./find_target";
import { compileQuery } from "./matcher";
import "./find_bar.css";

export interface FindBarProps {
  target: FindTarget;
  visible: boolean;
  onClose(): void;
  /** Changes when another document is shown, so that it is searched. */
  documentKey: string;
}

export default function FindBar({ target, visible, onClose, documentKey }: FindBarProps) {
  const [query, setQuery] = useState("");
  const [replacement, setReplacement] = useState("");
  const [caseSensitive, setCaseSensitive] = useState(false);
  const [wholeWord, setWholeWord] = useState(false);
  const [regex, setRegex] = useState(false);
  const findField = useRef<HTMLInputElement>(null);
  const bar = useRef<HTMLDivElement>(null);
  const counter = useRef<HTMLSpanElement>(null);

  const compiled = useMemo(() => compileQuery({ text: query, caseSensitive, wholeWord, regex }), [query, caseSensitive, wholeWord, regex]);
  const matcher = compiled.kind === "ready" ? compiled.matcher : null;

  // Closing empties the fields; the options stay for the next opening.
  useEffect(() => {
    if (visible) {
      const timer = setTimeout(() => findField.current?.focus());
      return () => clearTimeout(timer);
    }
    setQuery("");
    setReplacement("");
  }, [visible]);

  // A new query or option searches anew and shows the first match; closing ends the search.
  useEffect(() => {
    target.search(visible ? matcher : null, visible);
  }, [target, matcher, visible]);

  // Another document is searched as well, without moving its selection.
  const searchedKey = useRef(documentKey);
  useEffect(() => {
    if (searchedKey.current === documentKey) return;
    searchedKey.current = documentKey;
    target.search(visible ? matcher : null, false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [documentKey]);

  // The target's matches end with the bar.
  useEffect(() => () => target.search(null, false), [target]);

  useLayoutEffect(() => {
    let shown: string | null = null;
    const write = () => {
      const { count, current } = target.position();
      const text = counterText(query, count, current);
      if (text !== shown && counter.current) counter.current.textContent = shown = text;
    };
    write();
    return target.subscribe(write);
  }, [target, query, visible]);

  useEffect(() => {
    if (!visible) return;
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape" || event.isComposing || claimedElsewhere(event)) return;
      close();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  });

  if (!visible) return null;

  function close() {
    // The focus goes back to the text rather than to nowhere.
    if (bar.current?.contains(document.activeElement)) target.focus();
    onClose();
  }

  const step = (to: (current: number, count: number) => number) => {
    target.settle();
    const { count, current } = target.position();
    if (count > 0) target.show(to(current, count));
  };

  const onFindKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    step(enterIndex);
  };

  const replaceOne = () => {
    if (matcher) target.replace(matcher, replacement);
  };
  const replaceAll = () => {
    if (matcher) target.replaceAll(matcher, replacement);
  };

  return (
    <div ref={bar} className="find-bar" role="search">
      <Search size={14} className="find-bar-icon" aria-hidden="true" />
      <input
        ref={findField}
        className={compiled.kind === "invalid" ? "find-field find-field-invalid" : "find-field"}
        placeholder="查找"
        value={query}
        aria-invalid={compiled.kind === "invalid"}
        spellCheck={false}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={onFindKey}
      />
      <span ref={counter} className="find-counter" />
      <button type="button" className="find-icon-button" title="上一个" onClick={() => step(previousIndex)}>
        <ChevronUp size={14} />
      </button>
      <button type="button" className="find-icon-button" title="下一个" onClick={() => step(nextIndex)}>
        <ChevronDown size={14} />
      </button>
      <input
        className="find-field"
        placeholder="替换为"
        value={replacement}
        spellCheck={false}
        onChange={(event) => setReplacement(event.target.value)}
      />
      <button type="button" className="find-text-button" onClick={replaceOne}>
        替换
      </button>
      <button type="button" className="find-text-button" onClick={replaceAll}>
        全部替换
      </button>
      <Option label="Aa" title="区分大小写" checked={caseSensitive} onChange={setCaseSensitive} />
      <Option label="全词" title="全词匹配" checked={wholeWord} onChange={setWholeWord} />
      <Option label=".*" title="正则表达式" checked={regex} onChange={setRegex} />
      <span className="grow" />
      <button type="button" className="find-icon-button" title="关闭" onClick={close}>
        <X size={14} />
      </button>
    </div>
  );
}

/**
 * Whether an Escape was taken by a box or dialog above the bar, which then stays open. The text
 * editors take every Escape without any use for it (ProseMirror always does): from them it closes the bar.
 */
function claimedElsewhere(event: globalThis.KeyboardEvent): boolean {
  if (!event.defaultPrevented) return false;
  return !(event.target instanceof Element && event.target.closest(".ProseMirror, .cm-editor"));
}

function Option({ label, title, checked, onChange }: { label: string; title: string; checked: boolean; onChange(checked: boolean): void }) {
  return (
    <label className="find-option" title={title}>
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      {label}
    </label>
  );
}
