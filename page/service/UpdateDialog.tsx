// The dialog that announces a newer version and leads to its download page.
import { Download } from "lucide-react";
import { LAYER, ModalLayer } from "./ModalLayer";
import type { VersionAnswer } from "./requests";

export interface UpdateDialogProps {
  answer: VersionAnswer;
  /** The address "前往下载" opens; its failure is ignored. */
  openDownload(): void;
  onClose(): void;
}

export default function UpdateDialog({ answer, openDownload, onClose }: UpdateDialogProps) {
  return (
    <ModalLayer
      label="发现新版本"
      zIndex={LAYER.dialog}
      shade={0.5}
      onBackdrop={onClose}
      boxStyle={{ width: 420, maxWidth: "90%", borderRadius: 8, padding: "24px 28px" }}
    >
      <div className="flex items-center" style={{ gap: 8, marginBottom: 12 }}>
        <Download size={18} style={{ color: "var(--accent-color)" }} />
        <h2 style={{ fontSize: 15, fontWeight: 600 }}>发现新版本 v{answer.version}</h2>
      </div>
      {answer.notes !== undefined && (
        <div className="update-notes" style={{ fontSize: 13, color: "var(--text-secondary)", lineHeight: 1.7, whiteSpace: "pre-wrap", marginBottom: 16 }}>
          {answer.notes}
        </div>
      )}
      <div className="flex" style={{ gap: 12, marginTop: answer.notes === undefined ? 16 : 0 }}>
        <button
          type="button"
          className="service-primary flex-1"
          style={{ height: 34, borderRadius: "var(--radius-sm)", fontSize: 13 }}
          onClick={() => {
            openDownload();
            onClose();
          }}
        >
          前往下载
        </button>
        <button type="button" className="service-outlined flex-1" style={{ height: 34, borderRadius: "var(--radius-sm)", fontSize: 13 }} onClick={onClose}>
          稍后再说
        </button>
      </div>
    </ModalLayer>
  );
}
