#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tolve {

void useProgramLocale(QCoreApplication& app) {
    // Every text of the program is Chinese: its dialogs are too, whatever the system's language.
    const QLocale locale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(locale);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" gathers the catalogues of Qt's modules (qtbase holds the dialogs' texts); the web
    // engine's own texts come in a catalogue of their own.
    for (const char* catalogue : {"qt", "qtwebengine"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    }
}

}  // namespace tolve
