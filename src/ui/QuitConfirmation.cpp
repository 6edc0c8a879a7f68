#include "ui/QuitConfirmation.h"

#include <QMessageBox>
#include <QPushButton>

bool confirmQuit(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"),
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
