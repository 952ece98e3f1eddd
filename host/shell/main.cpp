// Starts the program: built-in configuration, native dialogs, the command handler, the window
// "main" with the built-in page, then the event loop until the window closes. Asked to export a
// document (--export-html, --export-pdf), it does that without a window and ends.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "app_identity.h"
#include "file_watch.h"
#include "frameless_resizer.h"
#include "freed_memory.h"
#include "headless_export.h"
#include "host_bridge.h"
#include "launch_options.h"
#include "main_window.h"
#include "page_scripts.h"
#include "qt_translations.h"
#include "shell_facilities.h"
#include "software_drawing.h"
#include "url_schemes.h"
#include "web_page.h"
#include "window_events.h"

namespace {

// A shell that cannot be built (no display, no window, no web view) ends the program with
// status 101 and the reason on standard error; Qt reports those failures as fatal messages.
QtMessageHandler qtDefaultHandler = nullptr;

void reportFatalFailures(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (qtDefaultHandler) qtDefaultHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "an error occurred while running the application: %s\n", qPrintable(message));
    std::fflush(stderr);
    std::_Exit(101);
}

void allowRunningAsRoot() {
#ifdef Q_OS_UNIX
    // Chromium's sandbox refuses to start for root; as root the web engine runs without it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
#endif
}

// A long document keeps a few hundred megabytes alive in the page, and by default the script
// engine lets garbage grow to about as much again before collecting; measuring a long
// document's lines makes that much garbage, and the collected pages stay with the process. A
// smaller growth step collects sooner. Flags the user passes to the engine are left as given.
void tuneScriptEngineMemory() {
    constexpr char kFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    QByteArray flags = qgetenv(kFlags);
    if (flags.contains("--js-flags")) return;
    if (!flags.isEmpty()) flags += ' ';
    qputenv(kFlags, flags + "--js-flags=--heap-growing-percent=30");
}

// The web view's profile: its local storage lives in the per-user data folder between runs.
QWebEngineProfile* createProfile(QObject* parent) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + '/' +
                         tolve::identity::kIdentifier + QStringLiteral("/webview");
    auto* profile = new QWebEngineProfile(QStringLiteral("main"), parent);
    profile->setPersistentStoragePath(base);
    profile->setCachePath(base + QStringLiteral("/cache"));
    profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    profile->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
    tolve::installUrlSchemeHandlers(*profile);
    return profile;
}

std::vector<std::string> processCommandLine() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdString());
    return arguments;
}

// --version and --help are answered before anything of the window exists, so they work
// without a display. Only their ASCII option names are looked at here.
std::optional<int> answerWithoutWindow(int argc, char* argv[]) {
    const tolve::LaunchOptions options = tolve::parseLaunchOptions(std::vector<std::string>(argv, argv + argc));
    switch (options.action) {
    case tolve::LaunchAction::PrintVersion: std::fputs(tolve::versionText().c_str(), stdout); return 0;
    case tolve::LaunchAction::PrintHelp: std::fputs(tolve::helpText().c_str(), stdout); return 0;
    case tolve::LaunchAction::OpenWindow:
    case tolve::LaunchAction::Export: return std::nullopt;
    }
    return std::nullopt;
}

// An export from the command line: its request, or the exit status of a request that fails
// before any of the web engine starts (no display is needed to be told so).
std::optional<int> readExportRequest(int argc, char* argv[], std::optional<tolve::ExportRequest>& request) {
    const std::vector<std::string> commandLine(argv, argv + argc);
    if (tolve::parseLaunchOptions(commandLine).action != tolve::LaunchAction::Export) return std::nullopt;
    auto parsed = tolve::exportRequest(commandLine, QDir::currentPath().toStdString());
    if (!parsed.ok()) {
        tolve::reportExportFailure(parsed.failure().text);
        return 1;
    }
    if (const auto failure = tolve::exportRequestFailure(parsed.value())) {
        tolve::reportExportFailure(*failure);
        return 1;
    }
    request = parsed.value();
    tolve::prepareExportEnvironment();
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const auto status = answerWithoutWindow(argc, argv)) return *status;
    std::optional<tolve::ExportRequest> exportJob;
    if (const auto status = readExportRequest(argc, argv, exportJob)) return *status;
    qtDefaultHandler = qInstallMessageHandler(reportFatalFailures);
    tolve::returnBigBlocksToSystem();
    allowRunningAsRoot();
    tuneScriptEngineMemory();
    tolve::registerUrlSchemes();

    QApplication app(argc, argv);
    QApplication::setApplicationName(tolve::identity::kProductName);
    QApplication::setApplicationVersion(tolve::identity::kVersion);
    QApplication::setQuitOnLastWindowClosed(true);
    tolve::useProgramLocale(app);
    tolve::drawInSoftwareWithoutHardwareOpenGl();
    if (exportJob) return tolve::runHeadlessExport(*exportJob);

    // 1. Built-in configuration: the profile with its schemes, the window "main".
    QWebEngineProfile* profile = createProfile(&app);
    tolve::MainWindow window;
    auto* resizer = new tolve::FramelessResizer(window);

    // 2. Native dialogs, and alert/confirm routed to them.
    tolve::ShellFacilities shell(window, *resizer);
    auto* page = new tolve::WebPage(profile, shell, &window.view());
    tolve::installPageScripts(*page);
    QObject::connect(page, &QWebEnginePage::printRequested, &window, [&window] { window.printPage(); });

    // 3. The command handler, reached over the web channel.
    tolve::HostEnvironment environment;
    // A relative document names a file in the folder the program was started in.
    environment.commandLine = [commandLine = tolve::withAbsoluteDocument(processCommandLine(),
                                                                         QDir::currentPath().toStdString())] {
        return commandLine;
    };
    tolve::FileWatch fileWatch;
    // Commands run off the UI thread; the watch lives on it.
    environment.watchFiles = [&fileWatch](const std::vector<std::string>& paths) {
        QMetaObject::invokeMethod(qApp, [&fileWatch, paths] { fileWatch.setPaths(paths); }, Qt::QueuedConnection);
    };
    auto* bridge = new tolve::HostBridge(shell, std::move(environment), &window);
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("host"), bridge);
    page->setWebChannel(channel);
    QObject::connect(page, &QWebEnginePage::loadStarted, bridge, [bridge] { bridge->forgetStagedText(); });

    tolve::forwardWindowEvents(window, *bridge);
    tolve::forwardFileChanges(fileWatch, *bridge);

    // 4. The page, from the built-in assets.
    window.view().setPage(page);
    page->load(QUrl(QString::fromLatin1(tolve::kPageEntryUrl)));
    window.show();
    window.activateWindow();

    // 5. The event loop, until the window closes.
    return app.exec();
}
