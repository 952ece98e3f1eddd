/*
 * Reads Qt's bundled web channel client from the resources and registers it as a page script. The
 * script runs at document creation, in the main world, in the top frame only. It aborts the
 * program if the resource cannot be opened.
 */
#include "page_scripts.h"

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace tolve {

void installPageScripts(QWebEnginePage& page) {
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!client.open(QIODevice::ReadOnly)) qFatal("the web channel client is missing from Qt's resources");

    QWebEngineScript script;
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(QString::fromUtf8(client.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
}

}  // namespace tolve
