#include "host_bridge.h"

#include <cstddef>

#include <QCborArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>
#include <QThreadPool>

#include "freed_memory.h"
#include "sent_strings.h"
#include "shell_facilities.h"
#include "wire_text.h"

namespace tolve {

namespace {
// Answers from this size on leave enough freed memory behind to be worth trimming.
constexpr std::size_t kBigAnswerBytes = 1 << 20;

// Characters per piece of a long answer: like the page's pieces (page/bridge/staged_text.ts), small
// enough that the channel's copies reuse memory rather than map fresh buffers for megabytes.
constexpr qsizetype kAnswerPieceLength = 16384;

// The arguments with their staged strings put back in wire form, for the shell's facilities,
// which read their arguments whole (a long text for a dialog is rare).
QJsonValue withStagedArgs(const QJsonValue& args, const StagedArgs& staged) {
    if (staged.empty() || !args.isObject()) return args;
    QJsonObject joined = args.toObject();
    for (const auto& [key, text] : staged) {
        const auto member = joined.find(toQString(key));
        if (member == joined.end() || !member->isNull()) continue;
        std::string wire;
        appendWireText(wire, text);
        *member = toQString(wire);
    }
    return joined;
}
}  // namespace

HostBridge::HostBridge(ShellFacilities& shell, HostEnvironment environment, QObject* parent)
    : QObject(parent), shell_(shell), environment_(std::move(environment)) {
    inOrder_.setMaxThreadCount(1);
    inOrder_.setExpiryTimeout(-1);  // the one thread stays, rather than being made for each call
}

void HostBridge::sendEvent(const QString& name, const QString& payloadJson) {
    Q_EMIT hostEvent(name, payloadJson);
}

void HostBridge::stage(int id, const QString& key, const QJsonArray& piece, int totalLength) {
    // The array is the channel's parsed message, shared: its CBOR view copies nothing.
    const QString text = sentString(QCborArray::fromJsonArray(piece).at(0));
    appendStagedPiece(staged_[id][key.toStdString()], text, totalLength);
}

void HostBridge::answer(int id, bool ok, const QString& payload) {
    qsizetype start = 0;
    while (payload.size() - start > kAnswerPieceLength) {
        qsizetype length = kAnswerPieceLength;
        // Each piece is converted on its own: none ends between the halves of a surrogate pair.
        if (payload[start + length - 1].isHighSurrogate()) --length;
        Q_EMIT answerPiece(id, payload.mid(start, length));
        start += length;
    }
    Q_EMIT answered(id, ok, start == 0 ? payload : payload.mid(start));
}

void HostBridge::call(int id, const QString& command, const QJsonValue& args) {
    StagedArgs staged = staged_.take(id);
    QPointer<HostBridge> self(this);

    if (shell_.handles(command)) {
        shell_.run(command, withStagedArgs(args, staged), [self, id](bool ok, const QString& payload) {
            if (self) self->answer(id, ok, payload);
        });
        return;
    }

    // Commands of the table run off the UI thread, so that the window answers while one reads
    // or writes, also from a slow network folder. Async ones run side by side on the shared
    // pool; all others (names outside the table too, whose error text the table owns) one
    // after another on the bridge's own thread, in the order they came. The arguments are
    // decoded there (the value is shared read-only with the channel's message); the answer is
    // posted back to the UI thread.
    const std::string name = command.toStdString();
    QThreadPool& pool = commandRuns(name) == CommandRuns::Async ? *QThreadPool::globalInstance() : inOrder_;
    pool.start([self, id, name, args, staged = std::move(staged), environment = environment_]() mutable {
        const CommandOutcome outcome = dispatch(name, args, environment, std::move(staged));
        const bool big = outcome.text.size() >= kBigAnswerBytes;
        // The application outlives the bridge; whether the bridge is still there is asked on
        // the UI thread, where it would be destroyed.
        QMetaObject::invokeMethod(
            qApp, [self, id, big, ok = outcome.ok, payload = QString::fromStdString(outcome.text)] {
                if (self) self->answer(id, ok, payload);
                if (big) releaseFreedMemorySoon();
            },
            Qt::QueuedConnection);
    });
}

HostBridge::~HostBridge() {
    // Calls not yet begun are dropped; one under way is waited for.
    inOrder_.clear();
}

}  // namespace tolve
