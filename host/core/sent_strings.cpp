#include "sent_strings.h"

#include <QByteArray>

#include "wire_text.h"


namespace tolve {
namespace {

// The bytes of a CBOR text string (major type 3, definite length), or a null view.
QByteArrayView textStringBytes(const QByteArray& cbor) {
    if (cbor.isEmpty()) return {};
    const auto head = static_cast<unsigned char>(cbor[0]);
    if ((head >> 5) != 3) return {};
    const unsigned info = head & 0x1F;
    quint64 length = info;
    qsizetype start = 1;
    if (info >= 24) {
        if (info > 27) return {};  // indefinite length: never written for a single string
        start = 1 + (qsizetype(1) << (info - 24));
        if (cbor.size() < start) return {};
        length = 0;
        for (qsizetype i = 1; i < start; ++i) length = (length << 8) | static_cast<unsigned char>(cbor[i]);
    }
    if (length > quint64(cbor.size() - start)) return {};
    return QByteArrayView(cbor.constData() + start, static_cast<qsizetype>(length));
}

}  // namespace

QString sentString(const QCborValue& value) {
    QString text = value.toString();
    if (!value.isString()) return text;
    // Only a leading U+FEFF is ever lost, and only from a string kept as UTF-8, whose CBOR form
    // holds its bytes as sent. The CBOR form is no copy of the text itself: for a string kept as
    // UTF-16 it writes a lone surrogate as "?".
    const QByteArray cbor = value.toCbor();
    const QByteArrayView bytes = textStringBytes(cbor);
    if (!bytes.startsWith("\xEF\xBB\xBF")) return text;
    // One character more in the bytes than in the text: the U+FEFF it dropped.
    const QString sent = toQString(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
    if (sent.size() == text.size() + 1) text.prepend(QChar(0xFEFF));
    return text;
}

}  // namespace tolve
