#pragma once
// Takes drags of local files away from the web engine (which would otherwise open a dropped
// file in place of the page) and reports them to the page with absolute paths, in order.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace tolve {

class FileDropFilter : public QObject {
public:
    enum class Phase { Enter, Over, Leave, Drop };
    using Listener = std::function<void(Phase, const QStringList& paths)>;

    // Installed on the application: the web engine's drop target is a child widget it creates
    // and replaces itself. UI thread only.
    FileDropFilter(QWidget& window, Listener listener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    Listener listener_;
    bool dragging_ = false;
    QStringList paths_;
};

}  // namespace tolve
