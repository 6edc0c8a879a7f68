// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// What a modal box showed.
struct CaughtBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // in the order they stand, left to right
    QString defaultButton;
};

// Answers the modal boxes and dialogs that come up while it lives: records each message box and
// closes it as told; hands any other modal dialog (a file dialog) to onDialog.
class BoxCatcher : public QObject {
    Q_OBJECT
public:
    enum class Answer { Ok, Cancel, Escape, CloseBox, Leave };

    explicit BoxCatcher(Answer answer = Answer::Ok);

    void setAnswer(Answer answer) { answer_ = answer; }
    // Called with each message box before it is answered, while it is shown.
    std::function<void(QMessageBox*)> onBox;
    // Called with each other modal dialog; it must close it (accept or reject).
    std::function<void(QDialog*)> onDialog;

    const QList<CaughtBox>& boxes() const { return boxes_; }
    QStringList captions() const;
    void clear() { boxes_.clear(); }
    // Runs the event loop until n boxes have been caught in all, or the time-out.
    bool waitForBoxes(int n, int timeoutMs = 5000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();
    void answer(QMessageBox* box);

    Answer answer_;
    QTimer poller_;
    QList<CaughtBox> boxes_;
};
