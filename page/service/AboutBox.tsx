// One box for both About entries: a title, an optional version, a divider and the body, above
// everything else of the page. A click beside it or Escape closes it.
import { useEffect, type ReactNode } from "react";
import { LAYER, ModalLayer } from "./ModalLayer";

export interface AboutBoxProps {
  title?: string;
  version?: string;
  body: ReactNode;
  onClose(): void;
}

export default function AboutBox({ title = "Tolve", version, body, onClose }: AboutBoxProps) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      onClose();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [onClose]);
  return (
    <ModalLayer
      label={`关于 ${title}`}
      zIndex={LAYER.about}
      shade={0.55}
      onBackdrop={onClose}
      boxClassName="about-box"
      boxStyle={{
        width: 480,
        maxWidth: "92%",
        maxHeight: "82%",
        overflowY: "auto",
        borderRadius: 12,
        boxShadow: "0 16px 64px rgba(0,0,0,0.4)",
        padding: "44px 44px 30px",
        textAlign: "center",
      }}
    >
      <h2
        style={{
          fontFamily: "'Palatino Linotype', 'Baskerville Old Face', Georgia, serif",
          fontSize: 30,
          fontWeight: 700,
          letterSpacing: 3,
          color: "var(--text-primary)",
        }}
      >
        {title}
      </h2>
      {version !== undefined && <div style={{ fontSize: 12, color: "var(--text-tertiary)", marginTop: 4 }}>{version}</div>}
      <div
        aria-hidden="true"
        style={{ width: 56, height: 1, margin: "20px auto", background: "linear-gradient(to right, transparent, var(--border-color), transparent)" }}
      />
      <div style={{ fontSize: 13, color: "var(--text-secondary)", lineHeight: 1.9, textAlign: "left" }}>{body}</div>
    </ModalLayer>
  );
}

/** The product's box. */
export function ProductAbout({ onClose }: { onClose(): void }) {
  return (
    <AboutBox
      title="Tolve"
      version="v1.0.2"
      onClose={onClose}
      body={
        <>
          <p style={{ marginBottom: 14 }}>写作如同雕刻。文字原本就藏在心里那块石头之中，Tolve 只想为你递上一把顺手的刻刀。</p>
          <p style={{ marginBottom: 14 }}>你敲下的每一个字符都会立刻成形：标题、列表、引用、表格、代码与公式，在落笔的瞬间便是完成的排版。</p>
          <p>所见即所得。没有分栏预览，没有标记的打扰，眼前的样子，就是作品最终的样子。</p>
        </>
      }
    />
  );
}

/** The maker's box: who made the program and where to find them. */
export function MakerAbout({ website, onClose }: { website: string; onClose(): void }) {
  return (
    <AboutBox
      title="Quorvel"
      onClose={onClose}
      body={
        <p style={{ textAlign: "center" }}>
          出品 Tolve
          <br />
          {website.replace(/^https?:\/\//, "").replace(/\/$/, "")}
        </p>
      }
    />
  );
}
