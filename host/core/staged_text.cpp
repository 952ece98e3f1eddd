#include "staged_text.h"

#include <QByteArray>
#include <QChar>
#include <QString>

namespace tolve {
namespace {

// Qt writes "?" for a lone surrogate; the text keeps U+FFFD, as a wire-form string does.
QByteArray utf8Of(QStringView piece) {
    QString repaired;  // made only for a piece that holds a lone surrogate
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < piece.size() && QChar::isLowSurrogate(piece[i + 1].unicode())) {
            ++i;
        } else if (QChar::isSurrogate(c)) {
            if (repaired.isNull()) repaired = piece.toString();
            repaired[i] = QChar::ReplacementCharacter;
        }
    }
    return repaired.isNull() ? piece.toUtf8() : repaired.toUtf8();
}

}  // namespace

void appendStagedPiece(std::string& text, QStringView piece, qsizetype totalLength) {
    if (text.empty() && totalLength > 0) text.reserve(static_cast<std::size_t>(totalLength));
    const QByteArray utf8 = utf8Of(piece);
    text.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace tolve
