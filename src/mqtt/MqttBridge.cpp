// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/MqttBridge.h"

#include "core/CountText.h"
#include "core/SequenceFile.h"
#include "core/SequenceRefusalText.h"
#include "core/ValueArgument.h"
#include "core/Version.h"
#include "link/BoardFaultText.h"
#include "link/LineTiming.h"
#include "link/SystemErrorText.h"
#include "mqtt/IdClaim.h"
#include "mqtt/Log.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <utility>

namespace {

const QString Offline = QStringLiteral("offline");
// A state not known.
const QByteArray UnknownState = QByteArrayLiteral("None");

// The will makes the broker itself publish "offline" on the status topic when the connection drops
// without a proper goodbye; shutdown publishes the same word on the same topic.
MqttConnection connectionOf(const BridgeOptions& options) {
    MqttConnection connection;
    connection.host = options.brokerHost;
    connection.port = options.brokerPort;
    connection.clientId = IdClaim::clientId(options);
    connection.username = options.username;
    connection.password = options.password;
    connection.tlsCaFile = options.tlsCaFile;
    connection.tlsCertFile = options.tlsCertFile;
    connection.tlsKeyFile = options.tlsKeyFile;
    connection.willTopic = options.topicBase() + QStringLiteral("status");
    connection.willPayload = Offline.toUtf8();
    return connection;
}

QString portGoneRefusal(const QString& port) {
    return portLostText(port) + QStringLiteral(" ; commande refusée tant qu'il n'est pas revenu");
}

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Milliseconds to the microsecond, as a number a script compares.
double milliseconds(RunFigures::Duration duration) {
    // The cast drops what is below a microsecond: 1.2345 ms becomes 1234 µs, then 1.234.
    return double(std::chrono::duration_cast<std::chrono::microseconds>(duration).count()) / 1000;
}

// Durations are in milliseconds, as the key names say; "text" carries the same run in words, as
// the log shows it.
QJsonObject figuresObject(const RunFigures& figures) {
    return {{QStringLiteral("steps"), double(figures.steps())},
            {QStringLiteral("frames"), double(figures.frames())},
            {QStringLiteral("median_lateness_ms"), milliseconds(figures.medianLateness())},
            {QStringLiteral("worst_lateness_ms"), milliseconds(figures.worstLateness())},
            {QStringLiteral("slowest_answer_ms"), milliseconds(figures.slowestAnswer())},
            {QStringLiteral("drift_ms"), milliseconds(figures.drift())},
            {QStringLiteral("text"), figures.text()}};
}

} // namespace

// Copies the settings and connects the signals. openBoard then starts the board's side and start
// the broker's.
MqttBridge::MqttBridge(const BridgeOptions& options, BoardOwner& owner, QObject* parent)
    : QObject(parent), options_(options), base_(options.topicBase()),
      client_(connectionOf(options)),
      ownerMarker_(IdClaim::ownerMarker(IdClaim::clientId(options))), owner_(owner),
      driver_(owner.driver()) {
    const BoardProfile& profile = driver_.profile();
    context_.sequencesDir = options.sequencesDir;
    context_.recordsDir = options.recordsDir;
    // Rounded up, so that a step is never allowed to be shorter than one exchange on the line: 5.2
    // ms gives 6.
    context_.shortestStepMs = int(std::ceil(exchangeMilliseconds(options.line)));
    board_ = {
        options.discoveryPrefix, base_, options.brokerName(), QStringLiteral(ONDAVEL_VERSION), {}};
    for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel)
        board_.channelNames << profile.channelLabel(channel);

    connect(&client_, &MqttClient::connected, this, &MqttBridge::onConnected);
    connect(&client_, &MqttClient::disconnected, this, [this](const QString& reason) {
        Log::warning(QStringLiteral("broker %1:%2 injoignable (%3) : nouvel essai dans %4 s")
                         .arg(options_.brokerHost)
                         .arg(options_.brokerPort)
                         .arg(reason)
                         .arg(client_.currentRetry().count() / 1000));
    });
    connect(&client_, &MqttClient::messageReceived, this, &MqttBridge::onMessage);
    connect(&client_, &MqttClient::refused, this, &MqttBridge::brokerRefused);

    connect(&driver_, &BoardDriver::answered, this, &MqttBridge::onAnswered);
    // Frames sent by a play or by another door also end here; only the one our last command waits
    // for lets the next command run.
    connect(&driver_, &BoardDriver::frameDone, this, [this](quint64 id) {
        if (id != awaitedFrame_)
            return;
        // Cleared before the call, because runPending does nothing while a frame is awaited.
        awaitedFrame_ = 0;
        runPending();
    });
    connect(&driver_, &BoardDriver::frameSent, this, [](OutputValue value) {
        Log::debug(QStringLiteral("trame %1").arg(outputValueText(value)));
    });
    connect(&driver_, &BoardDriver::frameFailed, this,
            [this](const BoardFault& fault) { reportBoardFault(fault.text); });
    connect(&driver_, &BoardDriver::outputTurnedOff, this,
            [this](const QString& text) { reportBoardFault(text); });
    connect(&driver_, &BoardDriver::portOpened, this,
            [this] { Log::info(QStringLiteral("port %1 ouvert").arg(options_.line.port)); });
    // The text is kept as well as published, so that onConnected can say it again to a broker that
    // has just come back.
    connect(&driver_, &BoardDriver::statusChanged, this, [this](const QString& status) {
        status_ = status;
        publishStatus();
    });
    connect(&driver_, &BoardDriver::portUnavailable, this, [this](const QString& text) {
        reportBoardFault(text + QStringLiteral(" ; nouvel essai toutes les %1 s")
                                    .arg(BoardDriver::ReopenIntervalMs / 1000));
        // A lost port drops the frames still queued without a verdict: the commands waiting
        // are refused in turn.
        awaitedFrame_ = 0;
        runPending();
    });

    // Only a flag is set here; the message is built when it is sent, so it shows the play as it is
    // at that moment.
    connect(&driver_.play(), &SequencePlay::stateChanged, this, [this] {
        sequenceChanged_ = true;
        publishChangesSoon();
    });
    stateInterval_.setSingleShot(true);
    stateInterval_.setInterval(StateInterval);
    // Changes gathered during the interval go out together at its end. The timer is armed again
    // only if there were some, so after a quiet interval the next change is published at once.
    connect(&stateInterval_, &QTimer::timeout, this, [this] {
        if (statesChanged_ || sequenceChanged_) {
            publishChanges();
            stateInterval_.start();
        }
    });
    // Connected once, before startPlay makes any recorder: Qt calls slots in the order they were
    // connected, and onPlayEnded counts on running ahead of the recorder.
    connect(&driver_.play(), &SequencePlay::ended, this, &MqttBridge::onPlayEnded);
    // A play another door started shows in sequence/state under its file's name.
    connect(&owner_, &BoardOwner::playStarted, this,
            [this](const QString& file, const QString& who) {
                // startPlay has already set the name, the record and the recorder for a play of
                // our own; going on would destroy that new recorder.
                if (who == BoardOwner::MqttDoor)
                    return;
                playName_ = file;
                playEnded_.clear();
                recorder_.reset();
                recordName_.clear();
            });

    // The folder signals files that come and go, the files signal a changed content: both can
    // alter what is playable.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &MqttBridge::rescanSequences);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &MqttBridge::rescanSequences);
}

// The status says that the port is gone until the driver reports otherwise, so a broker reached
// before the port opens still gets a true status.
void MqttBridge::openBoard() {
    status_ = BoardDriver::portGoneStatus();
    owner_.start();
}

// False, with the reason in error, when the client cannot start. An empty sequences folder means
// that nothing is watched.
bool MqttBridge::start(QString* error) {
    if (!options_.sequencesDir.isEmpty())
        watcher_.addPath(options_.sequencesDir);
    Log::info(QStringLiteral("carte « %1 » sur %2, broker %3:%4, sujets %5#")
                  .arg(options_.id, options_.line.port, options_.brokerHost)
                  .arg(options_.brokerPort)
                  .arg(base_));
    return client_.start(error);
}

// The waiting commands and the waiting play are dropped first, since ending the current play would
// otherwise let them run. The board is finished while the client can still publish how it ended,
// and "offline" comes last, with up to two seconds to leave.
void MqttBridge::shutdown(const QString& signalName) {
    pending_.clear();
    nextPlay_.reset();
    owner_.finish(signalName);
    // Read before finish, which ends the connection: the log line needs to know whether there was
    // one to say "offline" on.
    const bool connected = client_.isConnected();
    client_.finish(base_ + QStringLiteral("status"), Offline.toUtf8(),
                   std::chrono::milliseconds(2000));
    Log::info(
        connected
            ? QStringLiteral("arrêt : « offline » publié, port %1 fermé").arg(options_.line.port)
            : QStringLiteral("arrêt : port %1 fermé").arg(options_.line.port));
}

void MqttBridge::closeBoard() {
    owner_.closeBoard();
}

// Runs at every connection, the first and those after a loss: all subscriptions are made again and
// all states are said again, so nothing depends on what the broker remembered.
void MqttBridge::onConnected() {
    Log::info(QStringLiteral("connecté au broker %1:%2")
                  .arg(options_.brokerHost)
                  .arg(options_.brokerPort));
    // The "+" stands for one topic level, so "voie/3/set" arrives through the first filter.
    for (const char* command : {"voie/+/set", "value/set", "sequence/play", "sequence/stop"})
        client_.subscribe(base_ + QLatin1String(command));
    // Without a folder there is no sequence to choose, and these topics are not listened to.
    if (!options_.sequencesDir.isEmpty()) {
        for (const QLatin1StringView suffix :
             {Discovery::ChoiceCommand, Discovery::ChoiceState, Discovery::ChoicePlay})
            client_.subscribe(base_ + suffix);
    }
    // Subscribed even with discovery off: the documents kept from an earlier run come back this
    // way, and withdrawStale removes them.
    client_.subscribe(Discovery::entitiesFilter(board_));
    if (options_.discovery)
        client_.subscribe(Discovery::birthTopic(board_));
    client_.subscribe(IdClaim::pingTopic(base_));
    client_.publish(IdClaim::ownerTopic(base_), ownerMarker_, true);
    publishStatus();
    publishNames();
    // Everything is sent, changed or not, because this broker may have lost its copy or missed
    // changes made while we were away.
    publishStates(true);
    publishSequenceState();
    // Else what the broker kept from an earlier run is read back (adoptKeptChoice).
    if (!choice_.chosen().isEmpty())
        publishChoice();
    // This also fills published_, which withdrawStale consults to tell a current document from a
    // stale one.
    publishDiscovery();
}

// Sorts a message by topic, from the general to the particular: Home Assistant's birth, discovery
// documents, the ownership ping, the kept choice, then commands. The retained test sits after the
// topics for which a kept message is normal and before all that act on the board.
void MqttBridge::onMessage(const QString& topic, const QByteArray& payload, bool retained) {
    if (topic == Discovery::birthTopic(board_)) {
        // Home Assistant started again: it reads the documents anew, whether or not the broker
        // kept them.
        if (payload == "online" && !retained) {
            Log::info(QStringLiteral("Home Assistant en ligne : découverte publiée de nouveau"));
            publishDiscovery();
        }
        return;
    }
    // Besides the birth topic, the discovery filter is the only subscription outside our base, so
    // what arrives here is a discovery document.
    if (!topic.startsWith(base_)) {
        withdrawStale(topic, payload);
        return;
    }
    if (topic == IdClaim::pingTopic(base_)) {
        // Another daemon asks whether this name is held: saying the marker again answers.
        if (!retained)
            client_.publish(IdClaim::ownerTopic(base_), ownerMarker_, true);
        return;
    }
    // What remains is relative to the board, for example "voie/3/set".
    const QString suffix = topic.mid(base_.size());
    Log::debug(QStringLiteral("reçu %1 : %2").arg(topic, QString::fromUtf8(payload.left(200))));
    // We publish on this topic as well as listen to it, so our own messages come back. Only the
    // retained copy, delivered on subscribing, tells something new.
    if (suffix == Discovery::ChoiceState) {
        if (retained)
            adoptKeptChoice(payload);
        return;
    }
    // A command left retained on the broker would run again at every reconnection (a toggle,
    // a play): only commands published for now are taken.
    if (retained) {
        if (!payload.isEmpty())
            refuse(topic, payload,
                   QStringLiteral("commande retenue par le broker ignorée : publiez les "
                                  "commandes sans « retain »"));
        return;
    }
    if (suffix == Discovery::ChoiceCommand) {
        // Choosing does not touch the outputs, so it does not wait in the queue behind a frame.
        choose(topic, payload);
        return;
    }
    if (suffix == Discovery::ChoicePlay) {
        playChoice(topic);
        return;
    }
    const auto parsed = BoardCommand::parse(suffix, payload, context_);
    if (const auto* refusal = std::get_if<BoardCommand::Refusal>(&parsed)) {
        refuse(topic, payload, refusal->text);
        return;
    }
    // The topic and payload travel with the command, so that a refusal found later, when its turn
    // comes, can still quote them.
    pending_.push_back({std::get<BoardCommand::Command>(parsed), topic, payload});
    runPending();
}

// A command is worked out from the value the one before it left (a toggle toggles what the
// last toggle made), so it waits for that one's frame rather than for its own turn in the
// session's queue.
void MqttBridge::runPending() {
    // A call made by execute may bring control back here, for instance through frameDone. The
    // inner call leaves at once and the outer loop goes on, which keeps the commands in order and
    // the stack flat.
    if (runningPending_)
        return;
    runningPending_ = true;
    // A command that sends no frame (a stop, a play, a refusal) leaves awaitedFrame_ at 0 and the
    // next follows at once; one that sends a frame ends the loop until frameDone.
    while (awaitedFrame_ == 0 && !pending_.empty()) {
        // Taken out of the queue before it runs, so that the queue can change during execute.
        const PendingCommand next = std::move(pending_.front());
        pending_.pop_front();
        execute(next.command, next.topic, next.payload);
    }
    runningPending_ = false;
}

void MqttBridge::execute(const BoardCommand::Command& command, const QString& topic,
                         const QByteArray& payload) {
    using namespace BoardCommand;
    SequencePlay& player = driver_.play();
    // A stop is handled before the port is tested, so it is accepted with the port gone. Without a
    // name it applies to any play; with one, only to the play of that name, whether waiting or
    // running.
    if (const auto* stop = std::get_if<Stop>(&command)) {
        if (nextPlay_ && (stop->name.isEmpty() || stop->name == nextPlay_->name))
            nextPlay_.reset();
        // A play that is past its steps but not yet ended is left to finish.
        if (player.isStepping() && (stop->name.isEmpty() || stop->name == playName_))
            player.stop();
        return;
    }
    if (!driver_.isOpen()) {
        refuse(topic, payload, portGoneRefusal(options_.line.port));
        return;
    }
    // Tested before the check for a running play, because a play may replace one, whereas a value
    // may not interrupt one.
    if (const auto* playCommand = std::get_if<Play>(&command)) {
        play(*playCommand, topic, payload);
        return;
    }
    if (player.isPlaying()) {
        refuse(topic, payload,
               QStringLiteral("la séquence « %1 » est en cours : arrêtez-la d'abord "
                              "(sequence/stop)")
                   .arg(playName_));
        return;
    }
    // A channel is switched within the value the board holds: before any value is known,
    // switching one would decide the nine others blindly.
    const auto known = driver_.commanded();
    // A whole value does not depend on the current one, so it passes and makes the outputs known.
    if (!known && std::holds_alternative<SetChannel>(command)) {
        refuse(topic, payload,
               QStringLiteral("les sorties de la carte ne sont pas encore connues : envoyez "
                              "d'abord une valeur entière sur %1value/set (ou démarrez le démon "
                              "avec --initial)")
                   .arg(base_));
        return;
    }
    // Zero stands in only for SetValue, which replaces it just below; a channel command without a
    // known value was refused above.
    const OutputValue current = known.value_or(0);
    OutputValue value = current;
    if (const auto* set = std::get_if<SetValue>(&command)) {
        value = set->value;
    } else if (const auto* channel = std::get_if<SetChannel>(&command)) {
        // Channel 1 is the lowest bit. With channels 1 and 3 on, the value is 5; channel 3 has bit
        // 4, so Off and toggle both give 1 and On leaves 5.
        const OutputValue bit = OutputValue(1u << (channel->channel - 1));
        value = channel->action == Switch::On    ? OutputValue(current | bit)
                : channel->action == Switch::Off ? OutputValue(current & ~bit)
                                                 : OutputValue(current ^ bit);
    }
    // Refused here rather than by the session, so that the error names the command's topic.
    const auto kind = std::holds_alternative<SetChannel>(command) ? OutputGuard::Command::Manual
                                                                  : OutputGuard::Command::Exact;
    if (const QString refusal = driver_.refusalOf(value, kind); !refusal.isEmpty()) {
        refuse(topic, payload, refusal);
        return;
    }
    // The number is read before the submission, so that a frameDone that came during submit would
    // already be recognised.
    awaitedFrame_ = driver_.nextFrameId();
    driver_.submit(value, kind);
}

// Checks everything that can be checked before a running play is disturbed; each refusal returns
// with the outputs and the current play untouched. What passes is started at once or left in
// nextPlay_.
void MqttBridge::play(const BoardCommand::Play& command, const QString& topic,
                      const QByteArray& payload) {
    // A play of MQTT's own is replaced by the next, another door's is not.
    if (owner_.player() != BoardOwner::MqttDoor && !owner_.playRefusal().isEmpty()) {
        refuse(topic, payload, owner_.playRefusal());
        return;
    }
    // The file is read again at each play, so what is checked below is its content of this moment,
    // not of the last scan.
    const CheckedSequence file = readCheckedSequence(command.filePath);
    if (!file.refusal.isEmpty()) {
        refuse(topic, payload,
               QStringLiteral("fichier « %1 » refusé : %2").arg(command.name, file.refusal));
        return;
    }
    PreparedPlay prepared;
    prepared.name = command.name;
    prepared.topic = topic;
    prepared.payload = payload;
    // Checked before the first step: a sequence the rules stop halfway, or an end value they
    // refuse once it is over, leaves the outputs in a state nobody chose.
    const BoardProfile& profile = driver_.profile();
    // The steps are tested against the profile's rules as a whole, together with the options of
    // the command.
    if (const auto fault = command.rulesFault(file.result.steps, profile)) {
        refuse(topic, payload,
               QStringLiteral("séquence « %1 » refusée : %2").arg(command.name, fault->text()));
        return;
    }
    prepared.request = SequencePlay::requestOf(command, file.result.steps, profile);
    const SequencePlay::Request& request = prepared.request;
    // The profile's safe value passes these rules already; the play's own is checked here.
    if (const QString refusal = command.finalRefusal(profile); !refusal.isEmpty()) {
        refuse(topic, payload,
               QStringLiteral("séquence « %1 » refusée : valeur finale %2 : %3")
                   .arg(command.name, outputValueText(*request.finalValue), refusal));
        return;
    }
    // The record's file before anything changes: a refusal leaves a play going on as it was.
    if (!command.record.isEmpty()) {
        // Only opened here: its old content is cut in startPlay, so a play dropped while it waits
        // does not empty an earlier record.
        prepared.record = std::make_unique<RecordFile>();
        if (const auto refusal =
                prepared.record->open(options_.recordsDir, command.record, command.filePath)) {
            refuse(topic, payload, *refusal);
            return;
        }
        prepared.recordName = command.record;
    }
    // Worked out now, while prepared is whole: request refers to a part of it, and it is moved
    // away below. A loop of 12 steps gives "12 pas de 100 ms, en boucle".
    prepared.description =
        QStringLiteral("%1 pas de %2 ms, %3")
            .arg(request.steps.size())
            .arg(command.stepMs)
            .arg(command.loop ? QStringLiteral("en boucle")
                              : countText(command.repeat, QStringLiteral("passage"),
                                          QStringLiteral("passages")));
    // A play still going ends first, under its own name, with its own final value and record;
    // this one starts once it has ended.
    SequencePlay& player = driver_.play();
    if (player.isPlaying()) {
        // There is one waiting place: a play that arrives while another waits takes its place.
        nextPlay_ = std::move(prepared);
        // When the current play is past its steps, its end is already on the way and onPlayEnded
        // will start this one.
        if (player.isStepping())
            player.stop();
        return;
    }
    startPlay(std::move(prepared));
}

// Called for a play that has passed the checks, when no other is running. Sets up the record, the
// recorder and the names, then hands the request to the owner.
void MqttBridge::startPlay(PreparedPlay prepared) {
    Log::info(QStringLiteral("séquence « %1 » : %2").arg(prepared.name, prepared.description));
    // The old recorder goes before the old file, because its sink holds a bare pointer to that
    // file.
    recorder_.reset();
    recordFile_ = std::move(prepared.record);
    recordName_ = prepared.recordName;
    RunRecorder::Sink sink;
    if (recordFile_) {
        // The last step that can refuse the play. The record's name is then cleared, so that
        // sequence/state does not announce a record that was not made.
        if (const int error = recordFile_->truncate(); error != 0) {
            refuse(prepared.topic, prepared.payload,
                   QStringLiteral("relevé « %1 » impossible à écrire dans %2 (%3)")
                       .arg(recordName_, options_.recordsDir, systemErrorText(error)));
            recordFile_.reset();
            recordName_.clear();
            return;
        }
        // Widened before the multiplication, so that a large limit does not overflow an int: 64
        // KiB gives 65536 bytes.
        recordFile_->setLimit(qint64(options_.recordLimitKiB) * 1024);
        // The pointer stays good as long as recordFile_ holds the file; onRecordFinished lets it
        // go only once the recorder has finished.
        sink = [this, file = recordFile_.get()](QByteArrayView bytes) {
            // Read before the write, so that the warning comes once, on the write that reaches the
            // limit, and not at each one after it.
            const bool wasFull = file->reachedLimit();
            const int error = file->write(bytes);
            if (!wasFull && file->reachedLimit())
                Log::warning(QStringLiteral("relevé « %1 » arrêté à sa taille maximale (%2 Kio) : "
                                            "la séquence continue")
                                 .arg(recordName_)
                                 .arg(options_.recordLimitKiB));
            return error;
        };
    }
    // Made even without a record, with an empty sink: the figures in the log and in sequence/state
    // come from it.
    recorder_ =
        std::make_unique<RunRecorder>(driver_.play(), std::move(sink), driver_.profile().names);
    connect(recorder_.get(), &RunRecorder::finished, this, &MqttBridge::onRecordFinished);
    // Set before the owner starts the play, since the signals that follow publish this name.
    playName_ = prepared.name;
    playEnded_.clear();
    // Only the request is moved out of prepared; its name is a separate member and is still whole.
    owner_.startPlay(std::move(prepared.request), prepared.name, BoardOwner::MqttDoor);
}

// Runs when the recorder has taken in the end of the play: logs the figures, closes the record,
// then publishes the final state.
void MqttBridge::onRecordFinished() {
    if (recorder_->started())
        Log::info(
            QStringLiteral("séquence « %1 » : %2").arg(playName_, recorder_->figures().text()));
    if (recordFile_) {
        const int closeError = recordFile_->close();
        // The first write error is preferred to that of close, which may only be its consequence.
        // The file is closed in both cases.
        const int error = recorder_->writeError() != 0 ? recorder_->writeError() : closeError;
        if (error != 0)
            reportBoardFault(QStringLiteral("relevé « %1 » : écriture impossible dans %2 (%3)")
                                 .arg(recordName_, options_.recordsDir, systemErrorText(error)));
        else
            Log::info(QStringLiteral("relevé « %1 » écrit").arg(recordFile_->path()));
        // The recorder stays, unlike the file: publishSequenceState reads the figures of the last
        // play from it until another begins.
        recordFile_.reset();
    }
    // The state waits for the record: once it says the play ended, its record is whole.
    publishSequenceState();
}

// Receives the end of every play, whichever door started it. The text kept in playEnded_ becomes
// the "ended" of sequence/state.
void MqttBridge::onPlayEnded(const SequencePlay::Ending& ending) {
    using End = SequencePlay::End;
    switch (ending.end) {
    case End::Completed:
        playEnded_ = QStringLiteral("terminée");
        break;
    case End::Stopped:
        playEnded_ = QStringLiteral("arrêtée");
        break;
    case End::Interrupted:
        playEnded_ = QStringLiteral("interrompue par %1").arg(ending.signalName);
        break;
    case End::Fault:
        playEnded_ = ending.fault->text;
        break;
    }
    Log::info(QStringLiteral("séquence « %1 » : %2").arg(playName_, playEnded_));
    // The fault that ended the steps and the one met on the final value are separate, and a play
    // may have both; each is reported.
    if (ending.fault)
        reportBoardFault(ending.fault->text);
    if (ending.finalFault)
        reportBoardFault(ending.finalFault->text);
    // The recorder is told of the end after this: the state goes out once its record is closed.
    if (!recorder_ || recorder_->isFinished())
        publishSequenceState();
    // The play that replaces it starts once the record of this one is closed.
    if (nextPlay_) {
        // Queued so that it runs after all the slots of this signal have returned: startPlay
        // destroys the recorder, which has yet to handle this end and close its file.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // In the meantime a stop may have withdrawn the waiting play, or another door may
                // have started one. In the second case it keeps waiting, and the end of that other
                // play brings us here again.
                if (!nextPlay_ || driver_.play().isPlaying())
                    return;
                // Moved out and the place emptied first, so that a play arriving later is not
                // confused with this one.
                PreparedPlay next = std::move(*nextPlay_);
                nextPlay_.reset();
                // The port was open when the play was accepted but may have gone since, for
                // example if its loss is what ended the other play.
                if (!driver_.isOpen()) {
                    refuse(next.topic, next.payload, portGoneRefusal(options_.line.port));
                    return;
                }
                startPlay(std::move(next));
            },
            Qt::QueuedConnection);
    }
}

// The answer to a command that is not carried out: one log line and one message on "error" that
// quotes the topic and at most 200 bytes of the payload. It is not retained, so a later subscriber
// does not take it for a new one.
void MqttBridge::refuse(const QString& topic, const QByteArray& payload, const QString& text) {
    Log::warning(QStringLiteral("%1 : %2").arg(topic, text));
    QJsonObject error{{QStringLiteral("topic"), topic}, {QStringLiteral("error"), text}};
    if (!payload.isEmpty())
        error.insert(QStringLiteral("payload"), QString::fromUtf8(payload.left(200)));
    publish(QStringLiteral("error"), json(error), false);
}

// No "topic" key here: a script can tell a fault of the board from the refusal of a command by its
// absence.
void MqttBridge::reportBoardFault(const QString& text) {
    Log::error(text);
    publish(QStringLiteral("error"), json(QJsonObject{{QStringLiteral("error"), text}}), false);
}

// One value answered by the board may change several channels; publishStates works out which.
void MqttBridge::onAnswered(OutputValue value) {
    Log::debug(QStringLiteral("réponse « U » à %1").arg(outputValueText(value)));
    statesChanged_ = true;
    publishChangesSoon();
}

// Limits the rate without delaying a lone change: of three answers within one interval, the first
// is published at once, and the other two give a single message at its end, with the latest value.
void MqttBridge::publishChangesSoon() {
    if (stateInterval_.isActive())
        return;
    publishChanges();
    stateInterval_.start();
}

void MqttBridge::publishChanges() {
    // The flag is cleared before publishing, so that a change noted during the call is not lost.
    if (std::exchange(statesChanged_, false))
        publishStates(false);
    if (std::exchange(sequenceChanged_, false))
        publishSequenceState();
}

// With `all`, everything is sent; otherwise only what differs from publishedValue_. From 5 to 6,
// channel 1 goes OFF, channel 2 goes ON, channel 3 is not repeated, and value/state follows.
void MqttBridge::publishStates(bool all) {
    const auto confirmed = driver_.confirmed();
    if (!confirmed) {
        // States a broker kept from an earlier run would show outputs as they were then: "None"
        // is how Home Assistant is told a state is unknown. An empty message would only clear
        // the broker's copy, and a Home Assistant already running would keep the old state.
        if (all) {
            for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel)
                publish(QStringLiteral("voie/%1/state").arg(channel), UnknownState);
            publish(QStringLiteral("value/state"), UnknownState);
        }
        return;
    }
    // Nothing published yet counts as all changed. The tests below look at this first, which keeps
    // them from reading an empty publishedValue_.
    const bool unknown = !publishedValue_;
    for (int channel = 1; channel <= 10; ++channel) {
        const unsigned bit = 1u << (channel - 1);
        const bool on = *confirmed & bit;
        if (!all && !unknown && bool(*publishedValue_ & bit) == on)
            continue;
        publish(QStringLiteral("voie/%1/state").arg(channel), on ? "ON" : "OFF");
    }
    if (all || unknown || *publishedValue_ != *confirmed)
        publish(QStringLiteral("value/state"), outputValueText(*confirmed).toUtf8());
    // Remembered only when there was a connection: a value nobody received must still count as a
    // change next time.
    if (client_.isConnected())
        publishedValue_ = confirmed;
}

// The profile's names, retained, for a dashboard that shows them; without names, nothing (a
// broker that kept names from an earlier profile keeps them until a name is given again).
void MqttBridge::publishNames() {
    const BoardProfile& profile = driver_.profile();
    for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel) {
        if (!profile.names[std::size_t(channel - 1)].isEmpty())
            publish(QStringLiteral("voie/%1/name").arg(channel),
                    profile.names[std::size_t(channel - 1)].toUtf8(), true);
    }
}

void MqttBridge::publishStatus() {
    publish(QStringLiteral("status"), status_.toUtf8());
}

void MqttBridge::publishSequenceState() {
    // This is also called directly, not just from publishChanges; clearing the flag spares a
    // second, identical message at the end of the interval.
    sequenceChanged_ = false;
    const SequencePlay& player = driver_.play();
    QJsonObject object{{QStringLiteral("playing"), player.isPlaying()}};
    // Null until a first play, then the name of the last one, even after its end.
    object.insert(QStringLiteral("file"),
                  playName_.isEmpty() ? QJsonValue() : QJsonValue(playName_));
    object.insert(QStringLiteral("step"), player.step());
    object.insert(QStringLiteral("pass"), player.pass());
    if (!recordName_.isEmpty())
        object.insert(QStringLiteral("record"), recordName_);
    // How it ended and its figures are shown only between plays, so a running play never carries
    // the result of another.
    if (!player.isPlaying() && !playEnded_.isEmpty())
        object.insert(QStringLiteral("ended"), playEnded_);
    // A play from another door has no recorder, and one that never began has nothing to measure:
    // the key is then absent.
    if (!player.isPlaying() && recorder_ && recorder_->started())
        object.insert(QStringLiteral("figures"), figuresObject(recorder_->figures()));
    publish(QStringLiteral("sequence/state"), json(object));
}

// The suffix is joined as it is, because base_ already ends with its slash.
void MqttBridge::publish(const QString& suffix, const QByteArray& payload, bool retain) {
    client_.publish(base_ + suffix, payload, retain);
}

void MqttBridge::publishDiscovery() {
    if (!options_.discovery)
        return;
    for (const auto& message : Discovery::boardEntities(board_))
        publishDocument(message);
    // rescanSequences publishes the sequence entities itself when the offer has changed; they are
    // sent here only when it has not, so they go out once either way.
    if (!options_.sequencesDir.isEmpty() && !rescanSequences())
        publishSequenceEntities();
}

void MqttBridge::publishSequenceEntities() {
    // A change in the folder leads here even with discovery off or the broker away. Nothing is
    // lost by leaving: onConnected publishes the documents anew.
    if (!options_.discovery || !client_.isConnected())
        return;
    for (const auto& message : Discovery::sequenceEntities(board_, choice_.offered()))
        publishDocument(message);
}

// Keeps published_ equal to the set of documents now in force: an empty payload is how a retained
// message is removed, so its topic leaves the set.
void MqttBridge::publishDocument(const Discovery::Message& message) {
    client_.publish(message.topic, message.payload, true);
    if (message.payload.isEmpty())
        published_.remove(message.topic);
    else
        published_.insert(message.topic);
}

void MqttBridge::withdrawStale(const QString& topic, const QByteArray& payload) {
    // Our own documents come back through the subscription and are recognised by their topic. An
    // empty message is a removal, perhaps our own; answering it with another would never end.
    if (payload.isEmpty() || (options_.discovery && published_.contains(topic)))
        return;
    Log::info(QStringLiteral("découverte : %1 retiré (%2)")
                  .arg(topic, options_.discovery ? QStringLiteral("plus publié")
                                                 : QStringLiteral("--no-discovery")));
    // An empty retained message makes the broker forget its copy, and Home Assistant removes the
    // entity.
    client_.publish(topic, {}, true);
}

// Reads the folder again and compares it with the offer. Returns whether the offer changed, in
// which case the entities have been handed to publishSequenceEntities already.
bool MqttBridge::rescanSequences() {
    if (options_.sequencesDir.isEmpty())
        return false;
    const QStringList playable =
        playableSequences(options_.sequencesDir, driver_.profile(), [this](const QString& file) {
            // QFileSystemWatcher stops watching a file that is deleted or renamed, as happens when
            // an editor replaces it on saving, so each scan adds the missing ones again.
            if (!watcher_.files().contains(file))
                watcher_.addPath(file);
        });
    QString dropped;
    // Two results: whether the list differs, and in dropped the chosen name if it is no longer in
    // the list.
    const bool offerChanged = choice_.offer(playable, &dropped);
    if (!dropped.isEmpty()) {
        Log::info(
            QStringLiteral("séquence choisie « %1 » retirée : elle ne se joue plus").arg(dropped));
        // The state must stop naming a sequence that can no longer be chosen.
        publishChoice();
    }
    if (offerChanged)
        publishSequenceEntities();
    return offerChanged;
}

void MqttBridge::choose(const QString& topic, const QByteArray& payload) {
    const QString name = QString::fromUtf8(payload);
    // Only a name in the current offer is accepted; otherwise the previous choice stands.
    if (!choice_.choose(name)) {
        refuse(topic, payload,
               QStringLiteral("« %1 » n'est pas une séquence proposée : un fichier de %2 qui se "
                              "lit comme une séquence que le profil accepte est attendu")
                   .arg(name.left(40), options_.sequencesDir));
        // Home Assistant shows the option it sent until the state says otherwise.
        publishChoice();
        return;
    }
    Log::info(QStringLiteral("séquence choisie : « %1 »").arg(name));
    publishChoice();
}

// Takes back the choice of an earlier run from the broker's retained message. A choice made in
// this run comes first, and an empty payload or the "no choice" word leaves nothing to take back.
void MqttBridge::adoptKeptChoice(const QByteArray& payload) {
    const QString name = QString::fromUtf8(payload);
    if (!choice_.chosen().isEmpty() || payload.isEmpty() || name == Discovery::NoChoice)
        return;
    // When the name is taken, nothing is published, since the broker already holds it. When it is
    // not, publishChoice replaces the kept state with the real one.
    if (choice_.adoptKept(name)) {
        Log::info(QStringLiteral("séquence choisie gardée : « %1 »").arg(name));
        return;
    }
    publishChoice();
}

void MqttBridge::publishChoice() {
    publish(Discovery::ChoiceState, choice_.statePayload());
}

// The button's own payload is not used: the sequence played is the one chosen earlier.
void MqttBridge::playChoice(const QString& topic) {
    if (choice_.chosen().isEmpty()) {
        refuse(topic, {},
               QStringLiteral("aucune séquence choisie : choisissez-en une dans « Séquence » "
                              "(%1%2) avant « Jouer »")
                   .arg(base_, Discovery::ChoiceCommand));
        return;
    }
    // Written as the JSON a script would send, {"file":"name"}, and passed through the same
    // parser, so the button obeys the same rules as sequence/play.
    const QByteArray request = json(QJsonObject{{QStringLiteral("file"), choice_.chosen()}});
    const auto parsed = BoardCommand::parse(QStringLiteral("sequence/play"), request, context_);
    if (const auto* refusal = std::get_if<BoardCommand::Refusal>(&parsed)) {
        refuse(topic, request, refusal->text);
        return;
    }
    // It takes its turn in the queue like the other commands. A later refusal names the button's
    // topic and quotes the request built here.
    pending_.push_back({std::get<BoardCommand::Command>(parsed), topic, request});
    runPending();
}
