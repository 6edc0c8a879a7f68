// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AccessibleNames.h"

#include "ui/ComLed.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Marks the labels whose caption is a channel's state.
constexpr const char* ChannelStateProperty = "channelState";

// A channel's state: named after its channel, its caption ("0" or "1") read as its state.
class ChannelStateAccessible : public QAccessibleWidget {
public:
    explicit ChannelStateAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        const QString state = static_cast<const QLabel*>(widget())->text();
        if (kind == QAccessible::Value)
            return state;
        // The state, then the channel's name when the profile gives it one: "1, Chauffage".
        if (kind == QAccessible::Description) {
            const QString name = widget()->accessibleDescription();
            return name.isEmpty() ? state : QStringLiteral("%1, %2").arg(state, name);
        }
        return QAccessibleWidget::text(kind);
    }
};

// A light is an indicator; its description says whether it is lit.
class LightAccessible : public QAccessibleWidget {
public:
    explicit LightAccessible(ComLed* light) : QAccessibleWidget(light, QAccessible::Indicator) {}
};

QAccessibleInterface* windowAccessibles(const QString& /*className*/, QObject* object) {
    if (auto* label = qobject_cast<QLabel*>(object);
        label && label->property(ChannelStateProperty).toBool())
        return new ChannelStateAccessible(label);
    if (auto* light = qobject_cast<ComLed*>(object))
        return new LightAccessible(light);
    return nullptr;
}

void installWindowAccessibles() {
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessibles);
        return true;
    }();
    Q_UNUSED(installed);
}

// The toolkit may have made the control's interface already (a label's, as soon as its text is
// set): drop it, so that the next query gets the window's own.
template <typename Own> void forgetEarlierInterface(QWidget* control) {
    QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(control);
    if (earlier && !dynamic_cast<Own*>(earlier))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
}

} // namespace

void nameLight(ComLed* light, const QString& name) {
    installWindowAccessibles();
    light->setAccessibleName(name);
    forgetEarlierInterface<LightAccessible>(light);
}

void nameChannelState(QLabel* state, int n) {
    installWindowAccessibles();
    state->setProperty(ChannelStateProperty, true);
    state->setAccessibleName(QStringLiteral("Voie %1").arg(n));
    forgetEarlierInterface<ChannelStateAccessible>(state);
}

void nameByCaption(QLabel* label, QLineEdit* field) {
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}

void namePaintButton(QPushButton* paint) {
    paint->setAccessibleName(
        QStringLiteral("%1, valeur des cases choisies%2")
            .arg(paint->text(), paint->isChecked() ? QStringLiteral(", active") : QString()));
}
