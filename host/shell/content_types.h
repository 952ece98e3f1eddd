#pragma once

#include <QByteArray>
#include <QString>

namespace tolve {

// The content type of a built-in asset, by the extension of its path.
QByteArray builtinContentType(const QString& path);

// The content type of a local file: by its name, falling back to its first bytes.
QByteArray localFileContentType(const QString& filePath);

}  // namespace tolve
