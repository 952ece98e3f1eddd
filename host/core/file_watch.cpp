/*
 * Keeps a stamp for each watched path and uses QFileSystemWatcher only as a trigger: each file or
 * folder event restarts a single-shot timer, and when the timer fires, check rereads every stamp.
 * setPaths and check both end in arm, which brings the watcher's files and folders in line with
 * the map. Listeners are called only after the map and the watcher are up to date.
 */
#include "file_watch.h"

#include <QSet>
#include <QStringList>

#include "path_text.h"

namespace tolve {
namespace {

// The same std path always gives the same string, which arm relies on when it compares against the
// watcher's own lists.
QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.generic_u16string());
}

}  // namespace

FileWatch::FileWatch(std::chrono::milliseconds settle) {
    settle_.setSingleShot(true);
    settle_.setInterval(settle);
    QObject::connect(&settle_, &QTimer::timeout, &watcher_, [this] { check(); });
    // Every event only restarts the pause: a save of another program is several events.
    const auto restart = [this] { settle_.start(); };
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_, restart);
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_, restart);
}

void FileWatch::setPaths(const std::vector<std::string>& paths) {
    std::map<std::string, std::optional<FileStamp>> files;
    for (const std::string& path : paths) {
        const auto known = files_.find(path);
        // A path already watched keeps its old stamp, so a change made between two setPaths calls
        // is still reported at the next check.
        files[path] = known != files_.end() ? known->second : readFileStamp(toFsPath(path));
    }
    files_ = std::move(files);
    arm();
}

void FileWatch::arm() {
    QSet<QString> wantedFiles, wantedDirs;
    for (const auto& [path, stamp] : files_) {
        const std::filesystem::path file = toFsPath(path);
        // A missing file cannot be watched; events on its folder trigger the check that reports it
        // once it appears.
        if (stamp) wantedFiles.insert(qtPath(file));
        std::error_code error;
        if (std::filesystem::is_directory(file.parent_path(), error)) wantedDirs.insert(qtPath(file.parent_path()));
    }
    QStringList stale;
    for (const QString& file : watcher_.files()) {
        // remove succeeds for paths both wanted and already watched, leaving in the sets only the
        // ones still to add.
        if (!wantedFiles.remove(file)) stale << file;
    }
    for (const QString& dir : watcher_.directories()) {
        if (!wantedDirs.remove(dir)) stale << dir;
    }
    if (!stale.isEmpty()) watcher_.removePaths(stale);
    const QStringList added = QStringList(wantedFiles.begin(), wantedFiles.end()) + QStringList(wantedDirs.begin(), wantedDirs.end());
    if (!added.isEmpty()) watcher_.addPaths(added);
}

void FileWatch::check() {
    std::vector<std::string> changed;
    for (auto& [path, stamp] : files_) {
        std::optional<FileStamp> now = readFileStamp(toFsPath(path));
        if (now == stamp) continue;
        stamp = now;
        changed.push_back(path);
        // The watch may still follow the inode that was replaced or deleted: start it afresh.
        watcher_.removePath(qtPath(toFsPath(path)));
    }
    arm();
    for (const std::string& path : changed) {
        if (listener_) listener_(path);
    }
}

}  // namespace tolve
