/*
 * Builds the frameless top-level window that the web view fills, centres it on the primary screen
 * and, on Windows, gives it a shadow. An application-wide event filter swallows Ctrl+wheel and
 * pinch-zoom gestures aimed at any widget inside this window. Activation changes go to the focus
 * listener. Printing goes through a print dialog that does not block; its end, accepted or not,
 * reaches the print listener after the printer is freed.
 */
#include "main_window.h"

#include <QApplication>
#include <QEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#endif

#include "app_identity.h"

namespace tolve {

MainWindow::MainWindow() : view_(new QWebEngineView(this)) {
    setObjectName(identity::kMainWindowLabel);
    setWindowTitle(identity::kProductName);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setMinimumSize(800, 600);
    resize(1200, 800);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The rectangle has the window's size and is moved so that its centre meets the centre of
        // the screen's available area; for example, 1200×800 on a 1920×1040 area starts near (360,
        // 120).
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // On the application: the engine's input widget is a child it creates and replaces itself.
    qApp->installEventFilter(this);

#ifdef Q_OS_WIN
    // A one-pixel glass margin gives the frameless window the system's drop shadow.
    const MARGINS shadow{1, 1, 1, 1};
    DwmExtendFrameIntoClientArea(reinterpret_cast<HWND>(winId()), &shadow);
#endif
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events of widgets in other windows pass through untouched.
    if (!widget || widget->window() != this) return false;
    // Returning true consumes the event, so a Ctrl+wheel never reaches the engine, while a plain
    // wheel still scrolls.
    if (event->type() == QEvent::Wheel) return static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier;
    if (event->type() == QEvent::NativeGesture) {
        return static_cast<QNativeGestureEvent*>(event)->gestureType() == Qt::ZoomNativeGesture;
    }
    return false;
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && focusListener_) focusListener_(isActiveWindow());
    QWidget::changeEvent(event);
}

void MainWindow::printPage() {
    auto* printer = new QPrinter(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The handler's receiver is view_, so the handler goes away with the view. The printer is
    // owned here and is deleted on both the cancel path and the print path.
    connect(dialog, &QDialog::finished, view_, [this, printer](int result) {
        if (result != QDialog::Accepted) {
            delete printer;
            if (printListener_) printListener_();
            return;
        }
        // The printer must outlive the print job, which ends asynchronously.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(view_, &QWebEngineView::printFinished, view_, [this, printer, connection](bool) {
            // The connection is dropped first because printFinished fires for every print, and a
            // later print must not reach this already deleted printer.
            QObject::disconnect(*connection);
            delete printer;
            if (printListener_) printListener_();
        });
        view_->print(printer);
    });
    dialog->open();
}

}  // namespace tolve
