// The settings dialog: edits a working copy, which "保存" hands over and the close button drops.
import { X } from "lucide-react";
import { useState, type ReactNode } from "react";
import type { Settings } from "../workspace/settings";

const DELAYS = [1, 2, 5, 10];

export default function SettingsDialog(props: { settings: Settings; onSave(settings: Settings): void; onClose(): void }) {
  const [draft, setDraft] = useState<Settings>(() => ({ ...props.settings }));
  const flip = (field: "autoSave" | "autoBackup" | "normalizeMarkdown" | "checkUpdates") => setDraft((d) => ({ ...d, [field]: !d[field] }));
  return (
    <div className="fixed inset-0 z-[1000] flex items-center justify-center" style={{ background: "rgba(0,0,0,0.5)" }}>
      <div
        role="dialog"
        aria-label="设置"
        style={{ width: 420, maxWidth: "90%", background: "var(--bg-editor)", border: "1px solid var(--border-color)", borderRadius: 8, padding: "20px 24px", color: "var(--text-primary)" }}
      >
        <div className="flex items-center justify-between" style={{ marginBottom: 12 }}>
          <h2 style={{ fontSize: 15, fontWeight: 600 }}>设置</h2>
          <button type="button" title="关闭" aria-label="关闭" onClick={props.onClose} style={{ color: "var(--text-tertiary)" }}>
            <X size={16} />
          </button>
        </div>
        <Row label="自动保存" description="停止输入后自动保存文件">
          <Switch on={draft.autoSave} label="自动保存" onFlip={() => flip("autoSave")} />
        </Row>
        <Row label="保存延迟" description="停止输入多久后保存">
          <select
            aria-label="保存延迟"
            value={draft.autoSaveDelay}
            disabled={!draft.autoSave}
            onChange={(event) => setDraft((d) => ({ ...d, autoSaveDelay: Number(event.target.value) }))}
            style={{ fontSize: 12, padding: "4px 8px", borderRadius: "var(--radius-sm)", border: "1px solid var(--border-color)", background: "var(--bg-primary)", color: "var(--text-primary)", opacity: draft.autoSave ? 1 : 0.5 }}
          >
            {!DELAYS.includes(draft.autoSaveDelay) && <option value={draft.autoSaveDelay}>{draft.autoSaveDelay} 秒</option>}
            {DELAYS.map((seconds) => (
              <option key={seconds} value={seconds}>
                {seconds} 秒
              </option>
            ))}
          </select>
        </Row>
        <Row label="自动备份" description="未保存的内容自动备份，下次启动恢复">
          <Switch on={draft.autoBackup} label="自动备份" onFlip={() => flip("autoBackup")} />
        </Row>
        <Row label="保存时统一 Markdown 格式" description="关闭时只改写编辑过的段落，其余内容按原样保存">
          <Switch on={draft.normalizeMarkdown === true} label="保存时统一 Markdown 格式" onFlip={() => flip("normalizeMarkdown")} />
        </Row>
        <Row label="启动时检查更新" description="关闭后启动时不连接网络查询新版本">
          <Switch on={draft.checkUpdates !== false} label="启动时检查更新" onFlip={() => flip("checkUpdates")} />
        </Row>
        <button
          type="button"
          className="settings-save w-full"
          style={{ height: 34, marginTop: 16, borderRadius: "var(--radius-sm)", color: "#fff", fontSize: 13, fontWeight: 500 }}
          onClick={() => {
            props.onSave(draft);
            props.onClose();
          }}
        >
          保存
        </button>
      </div>
    </div>
  );
}

function Row({ label, description, children }: { label: string; description: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4" style={{ padding: "12px 0", borderBottom: "1px solid var(--border-light)" }}>
      <div>
        <div style={{ fontSize: 13, color: "var(--text-primary)" }}>{label}</div>
        <div style={{ fontSize: 11, color: "var(--text-tertiary)" }}>{description}</div>
      </div>
      {children}
    </div>
  );
}

function Switch({ on, label, onFlip }: { on: boolean; label: string; onFlip(): void }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      onClick={onFlip}
      className="relative shrink-0"
      style={{ width: 36, height: 20, borderRadius: 10, background: on ? "var(--accent-color)" : "var(--bg-tertiary)", transition: "background 0.15s" }}
    >
      <span
        className="absolute"
        style={{ top: 2, left: on ? 18 : 2, width: 16, height: 16, borderRadius: 8, background: "#fff", transition: "left 0.15s" }}
      />
    </button>
  );
}
