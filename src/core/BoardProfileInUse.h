// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"

#include <QObject>
#include <QString>

// The board profile a program follows while it runs: the one read at start, then whatever the
// user puts in its place. Every part that names a channel or applies a rule reads it here and
// follows `changed`, so that one edit reaches them all at once.
class BoardProfileInUse : public QObject {
    Q_OBJECT
public:
    explicit BoardProfileInUse(QObject* parent = nullptr) : QObject(parent) {}

    const BoardProfile& profile() const { return profile_; }
    void setProfile(const BoardProfile& profile) {
        if (profile == profile_)
            return;
        profile_ = profile;
        emit changed(profile_);
    }

signals:
    void changed(const BoardProfile& profile);

private:
    BoardProfile profile_;
};

// A text of the rules ("Voie 1 et Voie 2 sont du même groupe") with each channel given its
// name as a label does ("Voie 1 (Moteur avant) et Voie 2 sont du même groupe"). The rules word
// their texts by number alone, alike in every program; the window adds the names where its user
// reads them, in its boxes and its journal.
QString withChannelNames(const QString& text, const BoardProfile& profile);
