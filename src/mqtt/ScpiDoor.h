// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <memory>

class BoardOwner;
class ScpiBoard;
class ScpiServer;
struct BridgeOptions;

// The daemon's SCPI door as its options ask for it (--scpi): nothing without them.
class ScpiDoor {
public:
    ScpiDoor(BoardOwner& owner, const BridgeOptions& options);
    ~ScpiDoor();
    ScpiDoor(const ScpiDoor&) = delete;
    ScpiDoor& operator=(const ScpiDoor&) = delete;

    // Listens; false, with the words of the log, when the address cannot be taken.
    bool open(QString* error);

private:
    std::unique_ptr<ScpiBoard> board_;
    std::unique_ptr<ScpiServer> server_;
    QString address_;
    int port_ = 0;
};
