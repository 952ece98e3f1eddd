#include "file_drop_filter.h"

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace tolve {
namespace {

// The dragged items as absolute local paths; empty unless every item is a local file or folder.
QStringList localPathsOf(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) return {};
        paths << QDir::toNativeSeparators(url.toLocalFile());
    }
    return paths;
}

}  // namespace

FileDropFilter::FileDropFilter(QWidget& window, Listener listener)
    : QObject(&window), window_(&window), listener_(std::move(listener)) {
    qApp->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!window_ || !widget || widget->window() != window_) return false;

    switch (type) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            paths_ = localPathsOf(enter->mimeData());
            dragging_ = !paths_.isEmpty();
            if (!dragging_) return false;  // text and links dragged inside the page stay the engine's
            enter->acceptProposedAction();
            listener_(Phase::Enter, paths_);
            return true;
        }
        case QEvent::DragMove:
            if (!dragging_) return false;
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            listener_(Phase::Over, {});
            return true;
        case QEvent::DragLeave:
            if (!dragging_) return false;
            dragging_ = false;
            listener_(Phase::Leave, {});
            return true;
        default: {
            if (!dragging_) return false;
            dragging_ = false;
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            // The paths read at enter: a drag carries the same items throughout, and some
            // platforms no longer hand out the data once it is dropped.
            listener_(Phase::Drop, paths_);
            return true;
        }
    }
}

}  // namespace tolve
