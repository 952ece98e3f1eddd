/*
 * Maps a built-in asset to a content type through a fixed extension table, and a local file
 * through Qt's MIME database.
 */
#include "content_types.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace tolve {

QByteArray builtinContentType(const QString& path) {
    static const QHash<QString, QByteArray> byExtension = {
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"txt", "text/plain; charset=utf-8"},
        {"wasm", "application/wasm"},
    };
    // The suffix is lowercased, so "LOGO.PNG" gives image/png; no suffix or an unknown one gives
    // application/octet-stream.
    return byExtension.value(QFileInfo(path).suffix().toLower(), "application/octet-stream");
}

QByteArray localFileContentType(const QString& filePath) {
    // Built once on the first call and reused for later lookups.
    static const QMimeDatabase database;
    return database.mimeTypeForFile(filePath).name().toUtf8();
}

}  // namespace tolve
