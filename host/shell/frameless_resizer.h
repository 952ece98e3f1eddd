#pragma once
// Resizing from the edges and moving a window that has no system frame. The window system does
// the work where it can (startSystemResize/startSystemMove); without a window manager that offers
// it, the window follows the pointer itself, never smaller than its minimum size.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QWidget;
class QMouseEvent;

namespace tolve {

class FramelessResizer : public QObject {
public:
    // Watches the mouse events of every widget inside window (installed on the application,
    // since the web engine's own child widget receives them). UI thread only.
    explicit FramelessResizer(QWidget& window);
    ~FramelessResizer() override;

    // Moves the window with the pointer while the left button stays down.
    void beginMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges edgesAt(const QPoint& globalPos) const;
    void showEdgeCursor(Qt::Edges edges);
    void follow(const QPoint& globalPos);

    QPointer<QWidget> window_;
    Qt::Edges hoveredEdges_;
    bool cursorOverridden_ = false;
    // While the window follows the pointer: which edges move (none: the whole window moves).
    bool following_ = false;
    Qt::Edges followedEdges_;
    QPoint startPointer_;
    QRect startGeometry_;
};

}  // namespace tolve
