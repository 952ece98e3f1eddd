#include "software_drawing.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace tolve {
namespace {

// The renderer OpenGL reports, or empty when no context can be made.
QByteArray openGlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

bool isEmulated(const QByteArray& renderer) {
    const QByteArray name = renderer.toLower();
    for (const char* emulator : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader", "gdi generic"}) {
        if (name.contains(emulator)) return true;
    }
    return name.isEmpty();
}

}  // namespace

void drawInSoftwareWithoutHardwareOpenGl() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return;
    // Set for this process only: programs the editor opens keep their own choice.
    if (isEmulated(openGlRenderer())) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace tolve
