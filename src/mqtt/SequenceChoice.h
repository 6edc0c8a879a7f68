// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The files of the sequences' folder that Home Assistant's select offers: those that read as a
// sequence the profile accepts played as "Jouer" plays them, so that an offered file is never
// refused for its steps. `watch` is given each real file looked at, so that a file written in
// place, which changes its content and not the folder, is followed too.
QStringList playableSequences(const QString& folder, const BoardProfile& profile,
                              const std::function<void(const QString&)>& watch);

// The file chosen in the select among those offered, without a broker: the bridge publishes
// what it says.
class SequenceChoice {
public:
    const QStringList& offered() const { return offered_; }
    const QString& chosen() const { return chosen_; }
    // The files offered from now on; false when they are the same. A chosen file no longer
    // offered is dropped, and its name returned in `dropped`.
    bool offer(const QStringList& files, QString* dropped);
    // The user's choice: false, nothing changed, when `name` is not offered.
    bool choose(const QString& name);
    // What the broker kept of an earlier run's choice, taken when nothing is chosen yet and it is
    // still offered: whether it was taken.
    bool adoptKept(const QString& name);
    // The select's state: the file, or Home Assistant's "None" when nothing is chosen.
    QByteArray statePayload() const;

private:
    QStringList offered_;
    QString chosen_; // empty: none
};
