#pragma once
// Watches the files of the open documents and reports a file whose stamp (file_stamp.h) moved,
// once the events of one change have settled. Other programs save in many ways: written in
// place, replaced by a new file renamed over the old one, deleted and written again. The
// folders that hold the files are watched too, and a file is watched again on its new inode
// after each change, so that every later change is still heard. Lives on the thread that made
// it (the UI thread), whose event loop delivers the reports.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QFileSystemWatcher>
#include <QTimer>

#include "file_stamp.h"

namespace tolve {

class FileWatch {
public:
    using Listener = std::function<void(const std::string& path)>;

    // `settle`: how long the events must pause before the files are looked at.
    explicit FileWatch(std::chrono::milliseconds settle = std::chrono::milliseconds(100));

    // Called with the path of each file whose stamp moved, or that appeared or went away.
    void onChanged(Listener listener) { listener_ = std::move(listener); }

    // The files to watch, as the page names them; replaces the earlier list. A file that is
    // missing now is reported when it appears.
    void setPaths(const std::vector<std::string>& paths);

private:
    void check();
    void arm();

    Listener listener_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    // Each watched path with the stamp it had when last looked at.
    std::map<std::string, std::optional<FileStamp>> files_;
};

}  // namespace tolve
