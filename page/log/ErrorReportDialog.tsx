// Offers, once per run, to send the error with the page log. It shows the last error as it is
// when drawn, so a later error replaces the message of an earlier one.
import { useState, useSyncExternalStore } from "react";
import { LAYER, ModalLayer } from "../service/ModalLayer";
import { UNKNOWN_ERROR, type LastError } from "./error_capture";

type Status = "idle" | "sending" | "sent" | "failed";

export interface ErrorSource {
  lastError(): LastError | null;
  subscribe(listener: () => void): () => void;
}

export interface ErrorReportDialogProps {
  errors: ErrorSource;
  send(error: LastError): Promise<boolean>;
  onClose(): void;
}

export default function ErrorReportDialog({ errors, send, onClose }: ErrorReportDialogProps) {
  const last = useSyncExternalStore(errors.subscribe, () => errors.lastError());
  const [status, setStatus] = useState<Status>("idle");
  const sent = status === "sent";
  const sending = status === "sending";
  const report = async () => {
    if (sending) return;
    setStatus("sending");
    const error = { message: last?.message || UNKNOWN_ERROR, stack: last?.stack ?? "" };
    setStatus((await send(error)) ? "sent" : "failed");
  };
  return (
    <ModalLayer
      label="错误报告"
      zIndex={LAYER.errorReport}
      shade={0.5}
      boxStyle={{ width: 400, maxWidth: "90%", borderRadius: 8, padding: "24px 28px", boxShadow: "var(--shadow-lg)" }}
    >
      <h2 style={{ fontSize: 14, fontWeight: 600, marginBottom: 10 }}>{sent ? "已发送" : "程序遇到一个错误"}</h2>
      {sent ? (
        <p style={{ fontSize: 13, color: "var(--text-secondary)", marginBottom: 16 }}>感谢反馈，错误信息已发送给我们。</p>
      ) : (
        <>
          <p className="error-report-message" style={{ fontSize: 13, color: "var(--text-secondary)", marginBottom: 8, wordBreak: "break-word" }}>
            {last?.message || UNKNOWN_ERROR}
          </p>
          <p style={{ fontSize: 12, color: "var(--text-tertiary)", marginBottom: 12 }}>是否将错误详情和运行日志发送给我们？这能帮助改进 Tolve。</p>
          {status === "failed" && <p style={{ fontSize: 12, color: "#DC2626", marginBottom: 12 }}>发送失败，请检查网络后重试</p>}
        </>
      )}
      <div className="flex" style={{ gap: 12 }}>
        {!sent && (
          <button
            type="button"
            className="service-primary flex-1"
            disabled={sending}
            style={{ height: 34, borderRadius: "var(--radius-sm)", fontSize: 13, opacity: sending ? 0.7 : 1 }}
            onClick={() => void report()}
          >
            {sending ? "发送中..." : "发送"}
          </button>
        )}
        <button type="button" className="service-outlined flex-1" style={{ height: 34, borderRadius: "var(--radius-sm)", fontSize: 13 }} onClick={onClose}>
          取消
        </button>
      </div>
    </ModalLayer>
  );
}
