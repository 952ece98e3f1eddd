#include "recycle_bin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <filesystem>

#include "known_folders.h"

namespace tolve {

MaybeFailure moveToRecycleBin(std::string_view path) {
    const QString original = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
#ifndef _WIN32
    // The trash folder is made below the user's data folder, which a fresh account may lack.
    if (auto dataFolder = userDataFolder(); dataFolder.ok()) {
        std::error_code ignored;
        std::filesystem::create_directories(dataFolder.value(), ignored);
    }
#endif
    QFile item(original);
    if (!item.moveToTrash()) return Failure{item.errorString().toStdString()};
    // When Qt cannot set up the trash it moves the item into "files" below the working
    // folder instead; bring it back rather than hide the user's file there.
    if (QDir::isRelativePath(item.fileName())) {
        const QString name = QFileInfo(item.fileName()).fileName();
        QFile::rename(item.fileName(), original);
        QFile::remove(QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
        QDir().rmdir(QStringLiteral("files"));
        QDir().rmdir(QStringLiteral("info"));
        return Failure{"Unable to find or create the trash folder"};
    }
    return std::nullopt;
}

}  // namespace tolve
