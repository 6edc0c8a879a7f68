// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/HandlerGuard.h"

#include "core/AppError.h"
#include "link/PortErrorText.h"
#include "ui/ErrorBoxes.h"

#include <exception>

void runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const AppError& error) {
        // An AppError already shown ends here silently, so the user gets one box for it; otherwise
        // its text comes from portErrorText rather than from what().
        if (!error.alreadyShown())
            ShowExceptionBox(portErrorText(error));
    } catch (const std::exception& error) {
        ShowExceptionBox(QString::fromLocal8Bit(error.what()));
    }
}
