// Usage: tolve_e2e_drag_source FILE...
// Shows a small window titled "drag source"; pressing the left button on it and moving the
// mouse drags the given files (as file URLs, in order). Prints "dropped" or "cancelled" and exits
// when the drag ends.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
        setWindowTitle("drag source");
        setFixedSize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || started_) return;
        if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
        started_ = true;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(urls_);
        drag->setMimeData(mime);
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        std::puts(result == Qt::IgnoreAction ? "cancelled" : "dropped");
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    QList<QUrl> urls_;
    QPoint pressedAt_;
    bool started_ = false;
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& path : app.arguments().mid(1)) urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    DragSource source(urls);
    source.move(0, 0);
    source.show();
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
