#pragma once
// The one object the page talks to over the web channel. The page sends (id, command,
// arguments as a JSON object whose strings are in wire form, wire_text.h): the channel has
// parsed it already and a document in it needed no escape. The host answers (id, ok, JSON text
// of the result or the error text); answers stay plain, as wire form there would spare Qt's side
// nothing measurable and cost the page a decoding pass over the whole document. Long strings go
// in pieces both ways: arguments ahead of their call (staged_text.h), answers ahead of their end.

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include "command_table.h"

namespace tolve {

class ShellFacilities;

class HostBridge : public QObject {
    Q_OBJECT
public:
    HostBridge(ShellFacilities& shell, HostEnvironment environment, QObject* parent);
    ~HostBridge() override;

    // Sends an event to the page; payloadJson is the JSON text of its value.
    void sendEvent(const QString& name, const QString& payloadJson);

    // Drops the pieces of calls that never came (the page was reloaded or its process died
    // between them); a new page counts its calls from 1 again.
    void forgetStagedText() { staged_.clear(); }

public Q_SLOTS:
    // Called by the page on the UI thread, in the order the calls were made. Sync commands run
    // one after another in that order on a thread of the bridge's own, async ones side by side
    // on the worker pool; either answers on the UI thread when done.
    // args is the channel's own parsed value: no JSON text is parsed a second time.
    void call(int id, const QString& command, const QJsonValue& args);

    // A piece of the string argument `key` of call `id`, `totalLength` long in all, sent ahead
    // of the call (staged_text.h). The call carries null for the argument. The piece comes as
    // the one element of an array: a string on its own would lose a leading U+FEFF on the way
    // (sent_strings.h).
    void stage(int id, const QString& key, const QJsonArray& piece, int totalLength);

Q_SIGNALS:
    // A long answer comes in pieces: answerPiece for all but the last, which `answered` carries.
    void answerPiece(int id, const QString& piece);
    void answered(int id, bool ok, const QString& payload);
    void hostEvent(const QString& name, const QString& payloadJson);

private:
    void answer(int id, bool ok, const QString& payload);

    ShellFacilities& shell_;
    QHash<int, StagedArgs> staged_;
    HostEnvironment environment_;
    QThreadPool inOrder_;  // one thread: the sync commands, in order
};

}  // namespace tolve
