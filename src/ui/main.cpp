// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/HandlerGuard.h"
#include "ui/ProgramIcon.h"
#include "ui/QuitOnSignals.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// Qt's own dialogs (the file dialogs) speak French like the rest of the window.
void installFrenchTranslation(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Desktops find the installed entry, and so its icon and name, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("ondavel"));
    QApplication::setWindowIcon(programIcon());
    QApplication::setStyle(QStringLiteral("Windows"));
    installFrenchTranslation(app);

    // An error while the window is being built is shown, then the program ends; whatever
    // happens, the exit code is 0.
    std::unique_ptr<TForm1> form;
    runGuarded([&] { form = std::make_unique<TForm1>(); });
    if (!form)
        return 0;
    // A signal quits as "OK" to the quit question would, the board left safe.
    QuitOnSignals signalCatcher;
    QObject::connect(&signalCatcher, &QuitOnSignals::caught, form.get(), &TForm1::quitOnSignal);
    form->show();
    QApplication::exec();
    return 0;
}
