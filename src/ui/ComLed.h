// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QWidget>

// An indicator light: a 15 x 15 circle centred in its square, dark when off, bright when lit.
class ComLed : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Green, Yellow };

    explicit ComLed(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    bool isLit() const { return lit_; }
    QColor currentColour() const;

public slots:
    // Painted at once, also in the middle of the handler that changes it.
    void setLit(bool lit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // For screen readers: "allumé" or "éteint".
    void describeState();

    Kind kind_;
    bool lit_ = false;
};
