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

} // namespace

bool confirmQuit(QWidget* parent) {
    ScreenCentredBox box(QMessageBox::Question, QStringLiteral("Confirmation"),
                         QStringLiteral("Voulez-vous vraiment quitter l'application ?"),
                         QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    // Both buttons share one role so that every desktop's button order keeps "OK" first.
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == ok;
}

bool confirmReplace(QWidget* parent, const QString& fileName) {
    ScreenCentredBox box(
        QMessageBox::Warning, QStringLiteral("Confirmation"),
        QStringLiteral("Le fichier « %1 » existe déjà. Le remplacer ?").arg(fileName),
        QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* replace = box.addButton(QStringLiteral("Remplacer"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    // Enter alone never loses a file.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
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
    ScreenCentredBox box(QMessageBox::Warning, QStringLiteral("Avertissement"), question,
                         QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* send = box.addButton(QStringLiteral("Envoyer"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(QStringLiteral("Ne rien envoyer"), QMessageBox::RejectRole);
    box.setDefaultButton(send);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == send;
}
