// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/SequenceChoice.h"

#include "core/SequenceRefusalText.h"
#include "mqtt/CommandPayload.h"
#include "mqtt/Discovery.h"

#include <QDir>

#include <variant>

// Narrows a folder to the files that can be played, and keeps the one chosen among those offered.
// offer() has to come before choose() or adoptKept(), which take only a name already offered. So
// chosen_ is either empty or in offered_, and statePayload() has just these two cases to tell
// apart.
QStringList playableSequences(const QString& folder, const BoardProfile& profile,
                              const std::function<void(const QString&)>& watch) {
    const BoardCommand::Play asPlayed;
    QStringList playable;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto path = BoardCommand::fileInFolder(name, folder);
        if (const auto* real = std::get_if<QString>(&path)) {
            // Before the file is read and whatever the verdict, so that a file refused now is
            // still followed and can be offered once corrected.
            watch(*real);
            const CheckedSequence file = readCheckedSequence(*real);
            if (file.refusal.isEmpty() && !asPlayed.rulesFault(file.result.steps, profile))
                playable << name;
        }
    }
    return playable;
}

bool SequenceChoice::offer(const QStringList& files, QString* dropped) {
    // With "b" chosen and only "a" offered from now on, `dropped` becomes "b"; otherwise it is
    // left as it was. A drop comes with a true result, since the list held "b" before.
    if (!chosen_.isEmpty() && !files.contains(chosen_)) {
        *dropped = chosen_;
        chosen_.clear();
    }
    // The order counts too, so the same names in another order are a new list.
    if (files == offered_)
        return false;
    offered_ = files;
    return true;
}

bool SequenceChoice::choose(const QString& name) {
    if (!offered_.contains(name))
        return false;
    chosen_ = name;
    return true;
}

bool SequenceChoice::adoptKept(const QString& name) {
    // A choice already made in this run wins over the kept one.
    if (!chosen_.isEmpty() || !offered_.contains(name))
        return false;
    chosen_ = name;
    return true;
}

QByteArray SequenceChoice::statePayload() const {
    return chosen_.isEmpty() ? QByteArray(Discovery::NoChoice.data(), Discovery::NoChoice.size())
                             : chosen_.toUtf8();
}
