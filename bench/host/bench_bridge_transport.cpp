// A 5 MB Markdown document through the host process's share of the bridge, with Qt's own web
// channel: the message text is parsed by Qt's JSON reader (as the web engine's browser side does
// with every message from the page), the channel calls the slot, the command runs, its answer is
// emitted and the channel's message for the page is written by Qt's JSON writer. Two forms of
// the arguments:
//   JSON text  - JSON text inside the channel's JSON: a document is escaped twice, and Qt's JSON
//                reader takes its slow path over escaped strings;
//   wire form  - an object whose strings are in wire form (wire_text.h): no escapes at all.
// Answers are JSON text in both. The save includes the write and its flushes; the reference is
// `cp` + `sync` of the same bytes.

#include <cstdio>
#include <fstream>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebChannel>
#include <QWebChannelAbstractTransport>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "command_table.h"
#include "file_commands.h"
#include "wire_text.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Hands the channel's messages over as the web engine does: as JSON text, both ways.
class TextTransport : public QWebChannelAbstractTransport {
public:
    void sendMessage(const QJsonObject& message) override {
        lastSent = QJsonDocument(message).toJson(QJsonDocument::Compact);
    }
    void receive(const QByteArray& text) {
        Q_EMIT messageReceived(QJsonDocument::fromJson(text).object(), this);
    }
    QByteArray lastSent;
};

std::string wire(std::string_view text) {
    std::string out;
    tolve::appendWireText(out, text);
    return out;
}

std::string answerOf(const tolve::CommandOutcome& outcome) {
    if (!outcome.ok) throw std::runtime_error(outcome.text);
    return outcome.text;
}

}  // namespace

// The two forms of the bridge object: each slot runs a command and emits its answer.
class BenchHost : public QObject {
    Q_OBJECT
public:
    tolve::HostEnvironment env;

public Q_SLOTS:
    void callWithText(int id, const QString& command, const QString& argsJson) {
        // The decoding the JSON text form had: nlohmann's parser, then the command itself.
        if (command != "write_file_content") throw std::runtime_error("only saves take this form here");
        const Json args = Json::parse(argsJson.toStdString());
        const auto outcome =
            tolve::writeFileContent(args.at("path").get<std::string>(), args.at("content").get<std::string>());
        Q_EMIT answered(id, true, tolve::toQString(answerOf(outcome)));
    }
    void callWithWire(int id, const QString& command, const QJsonValue& args) {
        Q_EMIT answered(id, true, tolve::toQString(answerOf(tolve::dispatch(command.toStdString(), args, env))));
    }

Q_SIGNALS:
    void answered(int id, bool ok, const QString& payload);
};

namespace {

// The message text qwebchannel.js sends for host.<method>(id, command, args).
QByteArray callMessage(int method, const char* command, const Json& args) {
    return QByteArray::fromStdString(
        Json({{"type", 6}, {"object", "host"}, {"method", method}, {"args", {7, command, args}}, {"id", 7}}).dump());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tolve::bench::ScratchFolder scratch;
    const std::string text = tolve::bench::markdownCorpus(5'000'000);
    const fs::path source = scratch.path() / "source.md";
    std::ofstream(source, std::ios::binary) << text;
    const std::string path = (scratch.path() / "document.md").string();

    BenchHost host;
    QWebChannel channel;
    channel.registerObject("host", &host);
    TextTransport transport;
    channel.connectTo(&transport);
    const QMetaObject* meta = host.metaObject();
    const int withText = meta->indexOfMethod("callWithText(int,QString,QString)");
    const int withWire = meta->indexOfMethod("callWithWire(int,QString,QJsonValue)");
    const int answered = meta->indexOfSignal("answered(int,bool,QString)");
    transport.receive(R"({"type":3,"id":1})");  // the page's init
    transport.receive(QByteArray::fromStdString(Json({{"type", 7}, {"object", "host"}, {"signal", answered}}).dump()));

    const auto roundTrip = [&](const QByteArray& message) {
        return tolve::bench::medianMillis(9, [&] {
            transport.lastSent.clear();
            transport.receive(message);
            if (transport.lastSent.isEmpty()) throw std::runtime_error("no answer");
        });
    };
    const double textSaveMs = roundTrip(
        callMessage(withText, "write_file_content", Json({{"path", path}, {"content", text}}).dump()));
    const double wireSaveMs =
        roundTrip(callMessage(withWire, "write_file_content", {{"path", wire(path)}, {"content", wire(text)}}));
    const double fileWorkMs = tolve::bench::medianMillis(9, [&] { answerOf(tolve::writeFileContent(path, text)); });
    const double readMs = roundTrip(callMessage(withWire, "read_file_content", {{"path", wire(path)}}));
    const double readWorkMs = tolve::bench::medianMillis(9, [&] { answerOf(tolve::readFileContent(path)); });

    const fs::path copy = scratch.path() / "copy.md";
    const double copySyncMs = tolve::bench::medianMillis(9, [&] {
        tolve::bench::runShell("cp '" + source.string() + "' '" + copy.string() + "' && sync '" + copy.string() + "'");
    });

    std::printf("document: %zu bytes of Markdown, %zu escapes in its JSON string\n", text.size(),
                Json(text).dump().size() - text.size() - 2);
    tolve::bench::report("save, JSON text", textSaveMs, "cp + sync", copySyncMs);
    tolve::bench::report("save, wire form", wireSaveMs, "cp + sync", copySyncMs);
    tolve::bench::report("  the write and flushes alone", fileWorkMs, "cp + sync", copySyncMs);
    tolve::bench::report("read", readMs, "cp + sync", copySyncMs);
    tolve::bench::report("  the read to JSON text alone", readWorkMs, "cp + sync", copySyncMs);
}

#include "bench_bridge_transport.moc"
