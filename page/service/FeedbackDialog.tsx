// The feedback form: a category, the message, an optional contact and whether the log goes along.
// Everything typed lives only while the dialog is shown.
import { X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { LAYER, ModalLayer } from "./ModalLayer";
import { FEEDBACK_CATEGORIES, type Feedback, type FeedbackCategory } from "./requests";

type Status = "idle" | "sending" | "sent" | "failed";

export interface FeedbackDialogProps {
  send(feedback: Feedback): Promise<boolean>;
  onClose(): void;
}

const fieldStyle = {
  width: "100%",
  fontSize: 13,
  padding: "8px 10px",
  borderRadius: "var(--radius-sm)",
  border: "1px solid var(--border-color)",
  background: "var(--bg-primary)",
  color: "var(--text-primary)",
  outline: "none",
} as const;

export default function FeedbackDialog({ send, onClose }: FeedbackDialogProps) {
  const [category, setCategory] = useState<FeedbackCategory>(FEEDBACK_CATEGORIES[0]);
  const [content, setContent] = useState("");
  const [contact, setContact] = useState("");
  const [includeLogs, setIncludeLogs] = useState(true);
  const [status, setStatus] = useState<Status>("idle");
  const message = useRef<HTMLTextAreaElement>(null);
  useEffect(() => message.current?.focus({ preventScroll: true }), []);

  const sending = status === "sending";
  const empty = content.trim() === "";
  const submit = async () => {
    if (empty || sending) return;
    setStatus("sending");
    setStatus((await send({ category, content, contact, includeLogs })) ? "sent" : "failed");
  };

  return (
    <ModalLayer
      label="意见反馈"
      zIndex={LAYER.dialog}
      shade={0.5}
      onBackdrop={onClose}
      boxStyle={{ width: 440, maxWidth: "90%", borderRadius: 8, padding: "20px 24px" }}
    >
      <div className="flex items-center justify-between" style={{ marginBottom: 14 }}>
        <h2 style={{ fontSize: 15, fontWeight: 600 }}>意见反馈</h2>
        <button type="button" title="关闭" aria-label="关闭" onClick={onClose} style={{ color: "var(--text-tertiary)" }}>
          <X size={16} />
        </button>
      </div>
      {status === "sent" ? (
        <p style={{ fontSize: 13, color: "var(--text-secondary)" }}>感谢反馈，我们会尽快处理。</p>
      ) : (
        <>
          <div className="flex flex-wrap" style={{ gap: 8, marginBottom: 12 }} role="radiogroup" aria-label="反馈类型">
            {FEEDBACK_CATEGORIES.map((name) => (
              <button
                key={name}
                type="button"
                role="radio"
                aria-checked={name === category}
                className={name === category ? "service-primary" : "service-outlined"}
                style={{ padding: "4px 12px", borderRadius: 999, fontSize: 12, border: name === category ? "1px solid var(--accent-color)" : undefined }}
                onClick={() => setCategory(name)}
              >
                {name}
              </button>
            ))}
          </div>
          <textarea
            ref={message}
            aria-label="反馈内容"
            placeholder="描述你的建议或遇到的问题..."
            spellCheck={false}
            value={content}
            onChange={(event) => setContent(event.target.value)}
            style={{ ...fieldStyle, height: 110, resize: "none", marginBottom: 10 }}
          />
          <input
            type="text"
            aria-label="联系方式"
            placeholder="联系方式（邮箱/微信，可选）"
            spellCheck={false}
            value={contact}
            onChange={(event) => setContact(event.target.value)}
            style={{ ...fieldStyle, marginBottom: 10 }}
          />
          <label className="flex items-center" style={{ gap: 6, fontSize: 12, color: "var(--text-secondary)", marginBottom: 12, cursor: "pointer" }}>
            <input type="checkbox" checked={includeLogs} onChange={(event) => setIncludeLogs(event.target.checked)} />
            附带运行日志（帮助定位问题）
          </label>
          {status === "failed" && <p style={{ fontSize: 12, color: "#DC2626", marginBottom: 10 }}>提交失败，请检查网络后重试</p>}
          <button
            type="button"
            className="service-primary w-full"
            disabled={sending || empty}
            style={{ height: 34, borderRadius: "var(--radius-sm)", fontSize: 13, opacity: sending || empty ? 0.5 : 1 }}
            onClick={() => void submit()}
          >
            {sending ? "提交中..." : "提交反馈"}
          </button>
        </>
      )}
    </ModalLayer>
  );
}
