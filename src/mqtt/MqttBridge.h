// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/RunRecorder.h"
#include "mqtt/BoardOwner.h"
#include "mqtt/BridgeOptions.h"
#include "mqtt/CommandPayload.h"
#include "mqtt/Discovery.h"
#include "mqtt/MqttClient.h"
#include "mqtt/RecordFile.h"
#include "mqtt/SequenceChoice.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <array>
#include <deque>
#include <memory>
#include <optional>

// One board on the broker: commands from the command topics go to the board, and what the board
// answered comes back as retained states. Broker and port each come and go on their own; when
// the broker is back everything retained is published again, when the port is back the last
// commanded value is sent again.
class MqttBridge : public QObject {
    Q_OBJECT
public:
    // The board is `owner`'s, shared with the daemon's other doors.
    MqttBridge(const BridgeOptions& options, BoardOwner& owner, QObject* parent = nullptr);

    // Opens the port, which then gets its start value at once, before any broker is reached;
    // the maximum on-times are kept from there on.
    void openBoard();
    // Connects to the broker; false (with the reason) when its settings are refused outright.
    bool start(QString* error);
    // After `signalName`: the play ended, the end value sent (the daemon's --final, else a
    // play's own, else the profile's safe value), "offline" published, the port closed; bounded
    // in time.
    void shutdown(const QString& signalName);
    // The daemon may not run after all (its name is held elsewhere): the board keeps its start
    // value, but for outputs with a maximum on-time, which go off; the port is closed.
    void closeBoard();

signals:
    // The broker refused the daemon's settings: it cannot run with them.
    void brokerRefused(const QString& reason);

private:
    // A play checked and ready to start, with its record's file if one was asked for.
    struct PreparedPlay {
        SequencePlay::Request request;
        std::unique_ptr<RecordFile> record;
        QString name;
        QString recordName;
        QString topic;
        QByteArray payload;
        QString description; // "3 pas de 20 ms, 1 passage"
    };

    void onConnected();
    void onMessage(const QString& topic, const QByteArray& payload, bool retained);
    // Carries out the commands waiting, in the order they came, each once the frame of the one
    // before has its verdict.
    void runPending();
    // `topic` and `payload` name the command in a refusal.
    void execute(const BoardCommand::Command& command, const QString& topic,
                 const QByteArray& payload);
    void play(const BoardCommand::Play& command, const QString& topic, const QByteArray& payload);
    void startPlay(PreparedPlay prepared);
    void refuse(const QString& topic, const QByteArray& payload, const QString& text);
    void reportBoardFault(const QString& text);
    void onPlayEnded(const SequencePlay::Ending& ending);
    void onRecordFinished();

    void onAnswered(OutputValue value);
    // The states that changed, at once when none went out lately, else at the end of the
    // interval: a fast play says where it is ten times a second, not a thousand, and its last
    // state always.
    void publishChangesSoon();
    void publishChanges();
    void publishStates(bool all);
    void publishNames();
    void publishStatus();
    void publishSequenceState();
    void publish(const QString& suffix, const QByteArray& payload, bool retain = true);
    void publishDiscovery();
    void publishSequenceEntities();
    // Publishes a discovery document, or withdraws it (empty payload), and keeps account of it.
    void publishDocument(const Discovery::Message& message);
    // The files the select may offer, read again; the select follows them. True when they
    // changed (the select was published again).
    bool rescanSequences();
    // A document of the board that this run does not publish (an earlier version's per-file
    // buttons, a file gone while the daemon was stopped, everything under --no-discovery).
    void withdrawStale(const QString& topic, const QByteArray& payload);
    // A file chosen in the select (its command topic), and what the broker kept of the choice
    // from an earlier run (its retained state).
    void choose(const QString& topic, const QByteArray& payload);
    void adoptKeptChoice(const QByteArray& payload);
    void publishChoice();
    // "Jouer": the chosen file, as sequence/play would play {"file": NAME}.
    void playChoice(const QString& topic);

    BridgeOptions options_;
    QString base_;
    BoardCommand::Context context_;
    MqttClient client_;
    // This daemon as the holder of its name (IdClaim).
    QByteArray ownerMarker_;
    BoardOwner& owner_;
    BoardDriver& driver_;
    struct PendingCommand {
        BoardCommand::Command command;
        QString topic;
        QByteArray payload;
    };
    std::deque<PendingCommand> pending_;
    // The frame of the command being carried out, until its verdict; 0: none.
    quint64 awaitedFrame_ = 0;
    bool runningPending_ = false;
    // A play asked for while the one before still ends with its final value: it starts next.
    std::optional<PreparedPlay> nextPlay_;
    // The name of the file playing, or played last.
    QString playName_;
    // How the last play ended, for sequence/state; empty while one plays.
    QString playEnded_;
    // The last play's figures, and its record when one was asked for.
    std::unique_ptr<RunRecorder> recorder_;
    std::unique_ptr<RecordFile> recordFile_;
    QString recordName_;
    QFileSystemWatcher watcher_;
    Discovery::Board board_;
    // The files the select offers, and the one chosen.
    SequenceChoice choice_;
    // The discovery topics this run holds published; any other of the board's is withdrawn.
    QSet<QString> published_;
    // What the broker holds of the channel states, to publish only those that changed.
    std::optional<OutputValue> publishedValue_;
    QString status_;
    static constexpr std::chrono::milliseconds StateInterval{100};
    QTimer stateInterval_;
    bool statesChanged_ = false;
    bool sequenceChanged_ = false;
};
