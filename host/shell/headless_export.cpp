#include "headless_export.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QVariantMap>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWidget>

#include "file_commands.h"
#include "frameless_resizer.h"
#include "host_bridge.h"
#include "page_scripts.h"
#include "path_policy.h"
#include "shell_facilities.h"
#include "url_schemes.h"

namespace tolve {
namespace {

// How often the page's progress is looked at, and how long an export may take in all.
constexpr int kStatusPollMs = 50;
constexpr int kExportTimeoutMs = 180000;

// The page an export runs in: it stays on the built-in page, and its console, meant for the
// web engine's developer tools, does not spill onto the command line's standard error.
class ExportPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || url == QUrl(QString::fromLatin1(kPageEntryUrl));
    }
};

QString jobScript(const ExportRequest& request) {
    const QJsonObject job{
        {QStringLiteral("format"), request.format == ExportFormat::Html ? QStringLiteral("html") : QStringLiteral("pdf")},
        {QStringLiteral("input"), QString::fromStdString(request.input)},
        {QStringLiteral("output"), QString::fromStdString(request.output)},
    };
    return QStringLiteral("window.tolveExportJob = %1;").arg(QString::fromUtf8(QJsonDocument(job).toJson(QJsonDocument::Compact)));
}

// The job, set on the page before its own scripts run.
void installJob(QWebEnginePage& page, const ExportRequest& request) {
    QWebEngineScript script;
    script.setName(QStringLiteral("export-job"));
    script.setSourceCode(jobScript(request));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
}

// Paper for a PDF: A4, upright, with margins that leave the text off the edge.
QPageLayout pdfLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                       QPageLayout::Millimeter);
}

std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// One export: the page, its bridge to the command table, and the progress it reports.
class ExportRun : public QObject {
public:
    explicit ExportRun(const ExportRequest& request) : request_(request) {
        // An off-the-record profile: the export leaves nothing of the editor's storage behind.
        profile_ = new QWebEngineProfile(this);
        installUrlSchemeHandlers(*profile_);
        page_ = new ExportPage(profile_, this);
        installPageScripts(*page_);
        installJob(*page_, request_);

        // The page reaches files through the same command table as in the window. The shell's
        // facilities sit on a window that is never shown; the export calls none of them.
        hiddenWindow_ = std::make_unique<QWidget>();
        resizer_ = new FramelessResizer(*hiddenWindow_);
        shell_ = std::make_unique<ShellFacilities>(*hiddenWindow_, *resizer_);
        HostEnvironment environment;
        environment.commandLine = [] { return std::vector<std::string>{"tolve"}; };
        auto* bridge = new HostBridge(*shell_, std::move(environment), this);
        auto* channel = new QWebChannel(page_);
        channel->registerObject(QStringLiteral("host"), bridge);
        page_->setWebChannel(channel);

        connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (!ok) fail("无法载入页面");
        });
        connect(page_, &QWebEnginePage::renderProcessTerminated, this,
                [this] { fail("页面的进程意外结束"); });
        connect(&poll_, &QTimer::timeout, this, &ExportRun::checkStatus);
        poll_.start(kStatusPollMs);
        QTimer::singleShot(kExportTimeoutMs, this, [this] { fail("导出超时"); });
        page_->load(QUrl(QString::fromLatin1(kPageEntryUrl)));
    }

    ~ExportRun() override {
        // The page goes before the profile it was made with.
        delete page_;
    }

private:
    void checkStatus() {
        if (finished_ || printing_) return;
        page_->runJavaScript(QStringLiteral("window.tolveExportStatus || null"), [this](const QVariant& value) {
            if (finished_ || printing_) return;
            const QVariantMap status = value.toMap();
            const QString state = status.value(QStringLiteral("state")).toString();
            if (state == QLatin1String("done")) {
                finish(0);
            } else if (state == QLatin1String("failed")) {
                fail(status.value(QStringLiteral("message")).toString().toStdString());
            } else if (state == QLatin1String("print")) {
                printPdf();
            }
        });
    }

    void printPdf() {
        printing_ = true;
        page_->printToPdf(
            [this](const QByteArray& pdf) {
                if (pdf.isEmpty()) return fail("无法生成 PDF");
                if (auto refusal = validate_path(request_.output, nativePathFlavour())) {
                    return fail("无法写入 " + request_.output + ": " + *refusal);
                }
                const CommandOutcome written = writeFileContent(request_.output, std::string_view(pdf.constData(), pdf.size()));
                if (!written.ok) return fail("无法写入 " + request_.output + ": " + written.text);
                finish(0);
            },
            pdfLayout());
    }

    void fail(const std::string& message) {
        if (finished_) return;
        reportExportFailure(message);
        finish(1);
    }

    void finish(int status) {
        if (finished_) return;
        finished_ = true;
        poll_.stop();
        QCoreApplication::exit(status);
    }

    ExportRequest request_;
    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    std::unique_ptr<QWidget> hiddenWindow_;
    FramelessResizer* resizer_ = nullptr;
    std::unique_ptr<ShellFacilities> shell_;
    QTimer poll_;
    bool printing_ = false;
    bool finished_ = false;
};

std::optional<std::string> unreadableInput(const std::string& input) {
    if (auto refusal = validate_path(input, nativePathFlavour())) return "无法读取 " + input + ": " + *refusal;
    const CommandOutcome read = readFileContent(input);
    if (!read.ok) return "无法读取 " + input + ": " + read.text;
    return std::nullopt;
}

std::optional<std::string> unwritableOutput(const std::string& output) {
    if (auto refusal = validate_path(output, nativePathFlavour())) return "无法写入 " + output + ": " + *refusal;
    const QFileInfo target(QString::fromStdString(output));
    const QFileInfo folder(target.absolutePath());
    if (target.isDir()) return "无法写入 " + output + ": 这是一个文件夹";
    if (!folder.isDir()) return "无法写入 " + output + ": 文件夹不存在";
    if (target.exists() ? !target.isWritable() : !folder.isWritable()) return "无法写入 " + output + ": 没有写入权限";
    return std::nullopt;
}

QtMessageHandler previousHandler = nullptr;

// The engine's report of its graphics set-up is for the window's developers; on a command line
// it would only stand between the user and the line that matters.
void withoutEngineReport(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg && context.category && qstrcmp(context.category, "qt.webenginecontext") == 0) return;
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

std::optional<std::string> exportRequestFailure(const ExportRequest& request) {
    if (auto failure = unreadableInput(request.input)) return failure;
    return unwritableOutput(request.output);
}

void prepareExportEnvironment() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

void reportExportFailure(const std::string& message) {
    const std::string line = "导出失败: " + oneLine(message) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

int runHeadlessExport(const ExportRequest& request) {
    previousHandler = qInstallMessageHandler(withoutEngineReport);
    ExportRun run(request);
    return QApplication::exec();
}

}  // namespace tolve
