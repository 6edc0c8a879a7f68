// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AccessibleNames.h"

#include "ui/ComLed.h"
#include "ui/StepGrid.h"
#include "ui/TForm1.h"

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
        if (kind == QAccessible::Description || kind == QAccessible::Value)
            return static_cast<const QLabel*>(widget())->text();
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

// The toolkit may have made the control's interface already (a label's, as soon as its text is
// set): drop it, so that the next query gets the window's own.
template <typename Own> void forgetEarlierInterface(QWidget* control) {
    QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(control);
    if (earlier && !dynamic_cast<Own*>(earlier))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
}

// A field and the caption beside it: the field takes the caption as its name, and the caption
// points to it, as a label of a form does.
void caption(QLabel* label, QLineEdit* field) {
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}

} // namespace

void nameForScreenReaders(TForm1& form) {
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessibles);
        return true;
    }();
    Q_UNUSED(installed);

    form.ComLed1->setAccessibleName(QStringLiteral("Port ouvert"));
    form.ComLed2->setAccessibleName(QStringLiteral("Émission"));
    form.ComLed3->setAccessibleName(QStringLiteral("Réception"));
    for (ComLed* light : {form.ComLed1, form.ComLed2, form.ComLed3})
        forgetEarlierInterface<LightAccessible>(light);

    for (int n = 1; n <= TForm1::ChannelCount; ++n) {
        QLabel* state = form.channelLabel(n);
        state->setProperty(ChannelStateProperty, true);
        state->setAccessibleName(QStringLiteral("Voie %1").arg(n));
        forgetEarlierInterface<ChannelStateAccessible>(state);
        form.channelHeading(n)->setAccessibleName(QStringLiteral("Titre de la voie %1").arg(n));
        QPushButton* toggle = form.channelToggle(n);
        toggle->setAccessibleName(QStringLiteral("%1 voie %2").arg(toggle->text()).arg(n));
    }
    form.ButtonValidation->setAccessibleName(QStringLiteral("Validation de la commande"));
    form.ButtonHex->setAccessibleName(QStringLiteral("Validation de la valeur hexadécimale"));
    caption(form.Label2, form.EditNewValeurHex);
    caption(form.Label1, form.EditValeurHex);

    form.StringGrid1->setAccessibleName(QStringLiteral("Table des pas"));
    // The paint buttons also say which one is the value that cells receive.
    for (QPushButton* paint : {form.ButtonChoix0, form.ButtonChoix1}) {
        const auto name = [paint] {
            paint->setAccessibleName(QStringLiteral("%1, valeur des cases choisies%2")
                                         .arg(paint->text(), paint->isChecked()
                                                                 ? QStringLiteral(", active")
                                                                 : QString()));
        };
        name();
        QObject::connect(paint, &QAbstractButton::toggled, paint, name);
    }
    form.ButtonValidationDuree->setAccessibleName(
        QStringLiteral("Validation de la durée d'un pas"));
    caption(form.LabelPas, form.EditPas);
    caption(form.Label3, form.EditPasnumero);
}
