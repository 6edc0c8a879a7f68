// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// One line per event on standard error, without a time of its own: journald (or whoever reads
// it) adds that. Under journald the line starts with its priority ("<4>"), which the journal
// takes as the message's level.
namespace Log {

enum class Level { Error = 3, Warning = 4, Notice = 5, Info = 6, Debug = 7 };

void setVerbose(bool verbose);
bool verbose();
void write(Level level, const QString& text);

inline void error(const QString& text) {
    write(Level::Error, text);
}
inline void warning(const QString& text) {
    write(Level::Warning, text);
}
inline void info(const QString& text) {
    write(Level::Info, text);
}
// Only with --verbose.
inline void debug(const QString& text) {
    write(Level::Debug, text);
}

} // namespace Log
