// A bare Qt WebEngine window showing one address: the program's web engine for the editor
// benchmark, driven over its debugging port (see qt_engine.mjs). Build:
//   g++ -O1 -fPIC qt_shell.cpp $(pkg-config --cflags --libs Qt6WebEngineWidgets) -o qt_shell
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(1200, 900);
    view.load(QUrl(QString::fromLocal8Bit(argc > 1 ? argv[1] : "about:blank")));
    view.show();
    return app.exec();
}
