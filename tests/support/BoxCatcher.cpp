// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// Dynamic property set on a dialog once it has been taken, so that the next polls pass over it
// while it stays shown.
constexpr const char* handledMark = "boxCatcherHandled";

// buttons() promises no visual order, so the texts are sorted by each button's left edge on the
// screen; the box must already be laid out.
QStringList buttonTexts(QMessageBox* box) {
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

} // namespace

// A modal box's exec() blocks its caller but still runs timers, so the poll reaches the box from
// inside that call.
BoxCatcher::BoxCatcher(Answer answer) : answer_(answer) {
    poller_.setInterval(2);
    connect(&poller_, &QTimer::timeout, this, &BoxCatcher::poll);
    poller_.start();
}

QStringList BoxCatcher::captions() const {
    QStringList result;
    for (const CaughtBox& box : boxes_)
        result << box.caption;
    return result;
}

// Counts from the last clear(), not from this call: with one box already recorded, n = 2 waits for
// one more. False means the time-out came first.
bool BoxCatcher::waitForBoxes(int n, int timeoutMs) {
    return QTest::qWaitFor([&] { return boxes_.size() >= n; }, timeoutMs);
}

void BoxCatcher::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property(handledMark).toBool())
        return;
    // Marked before the callbacks: they may run the event loop, and a nested poll would otherwise
    // record the same box twice.
    modal->setProperty(handledMark, true);
    // A dialog that is shown again (the same file dialog reopened) is answered again.
    modal->installEventFilter(this);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        CaughtBox caught;
        caught.caption = box->windowTitle();
        caught.text = box->text();
        caught.icon = box->icon();
        caught.buttons = buttonTexts(box);
        if (QPushButton* preferred = box->defaultButton())
            caught.defaultButton = preferred->text();
        // Recorded before onBox and the answer, since a click may close the box.
        boxes_ << caught;
        if (onBox)
            onBox(box);
        answer(box);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && onDialog) {
        onDialog(dialog);
    }
}

// Hiding lifts the mark, and the event still goes on to the dialog.
bool BoxCatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide)
        watched->setProperty(handledMark, false);
    return QObject::eventFilter(watched, event);
}

void BoxCatcher::answer(QMessageBox* box) {
    switch (answer_) {
    case Answer::Ok:
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String("OK")) {
                button->click();
                return;
            }
        box->defaultButton()->click();
        return;
    case Answer::Cancel:
        box->escapeButton()->click();
        return;
    case Answer::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        return;
    case Answer::CloseBox:
        box->close();
        return;
    // The box stays open and marked, so it is recorded once and the test must close it.
    case Answer::Leave:
        return;
    }
}
