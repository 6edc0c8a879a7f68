// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FormUnderTest.h"

#include <QGroupBox>
#include <QTest>

#include <memory>

// The window as it is once the port is open, as far as the sequencer panel goes: the panel takes
// input. No port is opened.
inline std::unique_ptr<FormUnderTest> openSequencerWindow() {
    auto form = std::make_unique<FormUnderTest>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    form->GroupBoxSequenceur->setEnabled(true);
    return form;
}
