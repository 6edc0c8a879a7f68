// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <utility>

// Runs one event handler so that no exception crosses Qt's event loop: an error that escapes
// is shown in the application's error box and the event loop goes on.
void runGuarded(const std::function<void()>& handler);

// Wraps a handler for connection to a signal of any arguments.
template <typename Handler> auto guarded(Handler handler) {
    return [handler = std::move(handler)](auto&&... args) {
        runGuarded([&] { handler(std::forward<decltype(args)>(args)...); });
    };
}
