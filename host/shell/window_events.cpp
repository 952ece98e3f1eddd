/*
 * Connects the window's focus, print-end and file-drag callbacks, and the file watch's change
 * callback, to events that the bridge sends to the page as JSON text. Drag events carry their
 * phase name, with paths only on enter and drop.
 */
#include "window_events.h"

#include <QJsonArray>
#include <QJsonObject>

#include "file_drop_filter.h"
#include "file_watch.h"
#include "host_bridge.h"
#include "json_text.h"
#include "main_window.h"

namespace tolve {
namespace {

QString phaseName(FileDropFilter::Phase phase) {
    switch (phase) {
        case FileDropFilter::Phase::Enter: return QStringLiteral("enter");
        case FileDropFilter::Phase::Over: return QStringLiteral("over");
        case FileDropFilter::Phase::Leave: return QStringLiteral("leave");
        case FileDropFilter::Phase::Drop: return QStringLiteral("drop");
    }
    // Reached only for a value outside the four phases, and gives an empty name.
    return {};
}

}  // namespace

void forwardWindowEvents(MainWindow& window, HostBridge& bridge) {
    // Every lambda here captures the bridge by reference, so the bridge must outlive the window
    // and the watch.
    window.onFocusChanged([&bridge](bool focused) { bridge.sendEvent(QStringLiteral("focus"), jsonText(focused)); });
    window.onPrintOver([&bridge] { bridge.sendEvent(QStringLiteral("print-over"), QStringLiteral("null")); });
    new FileDropFilter(window, [&bridge](FileDropFilter::Phase phase, const QStringList& paths) {
        QJsonObject event{{QStringLiteral("type"), phaseName(phase)}};
        if (phase == FileDropFilter::Phase::Enter || phase == FileDropFilter::Phase::Drop) {
            event.insert(QStringLiteral("paths"), QJsonArray::fromStringList(paths));
        }
        bridge.sendEvent(QStringLiteral("drag-drop"), jsonText(event));
    });
}

void forwardFileChanges(FileWatch& watch, HostBridge& bridge) {
    watch.onChanged([&bridge](const std::string& path) {
        // fromStdString reads the path as UTF-8 before it is encoded as a JSON string.
        bridge.sendEvent(QStringLiteral("file-changed"), jsonText(QString::fromStdString(path)));
    });
}

}  // namespace tolve
