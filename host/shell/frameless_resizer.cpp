/*
 * Watches mouse events for every widget in one window through an application-wide filter. Hovering
 * near an edge sets an override cursor. A left press there hands the resize to the window system
 * or, failing that, records the start pointer and geometry so that later moves are applied by
 * follow. beginMove enters the same following state with no edges, and while following, the filter
 * takes the mouse events until a release ends it.
 */
#include "frameless_resizer.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tolve {
namespace {

constexpr int kBorder = 6;  // logical pixels along each edge that start a resize

// Corners need a diagonal: Top|Right is both horizontal and vertical but neither top-left nor
// bottom-right, so it gets SizeBDiagCursor, while Left alone gets SizeHorCursor.
Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool topLeftToBottomRight = ((edges & Qt::TopEdge) && (edges & Qt::LeftEdge)) ||
                                          ((edges & Qt::BottomEdge) && (edges & Qt::RightEdge));
        return topLeftToBottomRight ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

FramelessResizer::FramelessResizer(QWidget& window) : QObject(&window), window_(&window) {
    qApp->installEventFilter(this);
}

FramelessResizer::~FramelessResizer() {
    if (cursorOverridden_) QGuiApplication::restoreOverrideCursor();
}

void FramelessResizer::beginMove() {
    // A left button already up means no release would end the following, so nothing starts. When
    // the window system accepts the move, it does the work and no state is kept here.
    if (!window_ || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    if (window_->windowHandle() && window_->windowHandle()->startSystemMove()) return;
    following_ = true;
    followedEdges_ = {};
    startPointer_ = QCursor::pos();
    startGeometry_ = window_->geometry();
}

Qt::Edges FramelessResizer::edgesAt(const QPoint& globalPos) const {
    // A maximized or full-screen window reports no edges, so it neither shows resize cursors nor
    // starts a resize.
    if (!window_ || window_->isMaximized() || window_->isFullScreen()) return {};
    const QRect frame = window_->frameGeometry();
    Qt::Edges edges;
    // With frame.left() at 100, x of 105 counts as the left edge and 106 does not.
    if (globalPos.x() < frame.left() + kBorder) edges |= Qt::LeftEdge;
    if (globalPos.x() > frame.right() - kBorder) edges |= Qt::RightEdge;
    if (globalPos.y() < frame.top() + kBorder) edges |= Qt::TopEdge;
    if (globalPos.y() > frame.bottom() - kBorder) edges |= Qt::BottomEdge;
    return edges;
}

void FramelessResizer::showEdgeCursor(Qt::Edges edges) {
    // Override cursors stack, so the previous one is restored before a new one is set; at most one
    // is pushed, and the destructor pops it.
    if (edges == hoveredEdges_) return;
    hoveredEdges_ = edges;
    if (cursorOverridden_) QGuiApplication::restoreOverrideCursor();
    cursorOverridden_ = edges != Qt::Edges();
    if (cursorOverridden_) QGuiApplication::setOverrideCursor(cursorFor(edges));
}

void FramelessResizer::follow(const QPoint& globalPos) {
    const QPoint delta = globalPos - startPointer_;
    // No edges means a move: the whole window shifts by the pointer's travel.
    if (!followedEdges_) {
        window_->move(startGeometry_.topLeft() + delta);
        return;
    }
    const QSize minimum = window_->minimumSize();
    QRect geometry = startGeometry_;
    // Each moving edge stops where the size would fall below the minimum: with left 100, right 499
    // and a minimum width of 200, left goes no further than 300.
    if (followedEdges_ & Qt::LeftEdge)
        geometry.setLeft(std::min(startGeometry_.left() + delta.x(), startGeometry_.right() + 1 - minimum.width()));
    if (followedEdges_ & Qt::RightEdge)
        geometry.setRight(std::max(startGeometry_.right() + delta.x(), startGeometry_.left() + minimum.width() - 1));
    if (followedEdges_ & Qt::TopEdge)
        geometry.setTop(std::min(startGeometry_.top() + delta.y(), startGeometry_.bottom() + 1 - minimum.height()));
    if (followedEdges_ & Qt::BottomEdge)
        geometry.setBottom(std::max(startGeometry_.bottom() + delta.y(), startGeometry_.top() + minimum.height() - 1));
    window_->setGeometry(geometry);
}

bool FramelessResizer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!window_ || !widget || widget->window() != window_) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint globalPos = mouse->globalPosition().toPoint();

    if (following_) {
        if (type == QEvent::MouseMove) {
            follow(globalPos);
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            following_ = false;
            // A move started from the page: let the page see its button go up.
            return followedEdges_ != Qt::Edges();
        }
        // Presses during a follow are taken too, so the page never sees them.
        return true;
    }

    const Qt::Edges edges = edgesAt(globalPos);
    // The cursor changes only while no button is down, so a drag inside the page keeps its own
    // cursor.
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) showEdgeCursor(edges);
    if (type != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton || !edges) return false;

    // When the window system accepts the resize, the press is still taken from the page, but
    // nothing is followed here.
    if (window_->windowHandle() && window_->windowHandle()->startSystemResize(edges)) return true;
    following_ = true;
    followedEdges_ = edges;
    startPointer_ = globalPos;
    startGeometry_ = window_->geometry();
    return true;
}

}  // namespace tolve
