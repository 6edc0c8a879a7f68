// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/QuitConfirmation.h"

#include "ui/ScreenCentre.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// The box stands in the middle of the screen, wherever the window is.
class ScreenCentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // Sizes the box to its text first, and places it over its parent.
        QMessageBox::showEvent(event);
        centreOnScreen(this);
    }
};

// A question of two answers, the second also Escape's: whether the first was chosen.
struct TwoAnswers {
    QMessageBox::Icon icon = QMessageBox::Question;
    QString caption;
    QString text;
    QString first;
    QMessageBox::ButtonRole firstRole = QMessageBox::AcceptRole;
    QString second;
    QMessageBox::ButtonRole secondRole = QMessageBox::RejectRole;
    // Enter chooses the first, unless it could lose something.
    bool firstIsDefault = true;
};

bool firstChosen(QWidget* parent, const TwoAnswers& question) {
    ScreenCentredBox box(question.icon, question.caption, question.text, QMessageBox::NoButton,
                         parent);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* first = box.addButton(question.first, question.firstRole);
    QPushButton* second = box.addButton(question.second, question.secondRole);
    box.setDefaultButton(question.firstIsDefault ? first : second);
    box.setEscapeButton(second);
    box.exec();
    return box.clickedButton() == first;
}

} // namespace

bool confirmQuit(QWidget* parent) {
    // Both buttons share one role so that every desktop's button order keeps "OK" first.
    return firstChosen(parent, {QMessageBox::Question, QStringLiteral("Confirmation"),
                                QStringLiteral("Voulez-vous vraiment quitter l'application ?"),
                                QStringLiteral("OK"), QMessageBox::AcceptRole,
                                QStringLiteral("Annuler"), QMessageBox::AcceptRole, true});
}

bool confirmReplace(QWidget* parent, const QString& fileName) {
    // Enter alone never loses a file.
    return firstChosen(
        parent, {QMessageBox::Warning, QStringLiteral("Confirmation"),
                 QStringLiteral("Le fichier « %1 » existe déjà. Le remplacer ?").arg(fileName),
                 QStringLiteral("Remplacer"), QMessageBox::AcceptRole, QStringLiteral("Annuler"),
                 QMessageBox::RejectRole, false});
}

UnsavedChanges askAboutUnsavedChanges(QWidget* parent, const QString& beforeWhat) {
    ScreenCentredBox box(
        QMessageBox::Warning, QStringLiteral("Confirmation"),
        QStringLiteral("La séquence a été modifiée depuis son dernier enregistrement."),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setInformativeText(beforeWhat);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Enregistrer"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Ne pas enregistrer"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Annuler"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedChanges::Save;
    case QMessageBox::Discard:
        return UnsavedChanges::Discard;
    default:
        return UnsavedChanges::Cancel;
    }
}

bool askToEndBreaches(QWidget* parent, const QString& question) {
    return firstChosen(parent, {QMessageBox::Warning, QStringLiteral("Avertissement"), question,
                                QStringLiteral("Envoyer"), QMessageBox::AcceptRole,
                                QStringLiteral("Ne rien envoyer"), QMessageBox::RejectRole, true});
}
