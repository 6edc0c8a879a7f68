// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ProfileDialog.h"

#include "link/SystemErrorText.h"
#include "ui/ErrorBoxes.h"
#include "ui/FileChoice.h"

#include <QDir>

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>

namespace {

// What a profile file is called in the file dialogs.
const QString profileFilter = QStringLiteral("Profils de carte (*.ini);;Tous les fichiers (*)");

// The edit is owned by the parent; its place comes from the grid it is added to later.
QLineEdit* field(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessibleName);
    return edit;
}

// For example, "EditNom" and 3 give "EditNom3".
QString numbered(const char* stem, int n) {
    return QString::fromLatin1(stem) + QString::number(n);
}

} // namespace

// The chosen profile starts as the current one and is replaced only by an accept() that succeeds,
// so cancelling leaves it as given.
ProfileDialog::ProfileDialog(const BoardProfile& current, QWidget* parent)
    : QDialog(parent), chosen_(current) {
    setObjectName(QStringLiteral("ProfileDialog"));
    setWindowTitle(QStringLiteral("Voies et sécurité"));

    auto* channels = new QGridLayout;
    const QString nameCaption = QStringLiteral("Nom");
    const QString groupCaption = QStringLiteral("Groupe");
    const QString maxOnCaption = QStringLiteral("Durée max. (ms)");
    // Row 0 holds the captions in columns 1 to 3; column 0 is kept for the channel labels of the
    // rows below.
    int column = 1;
    for (const QString& caption : {nameCaption, groupCaption, maxOnCaption})
        channels->addWidget(new QLabel(caption, this), 0, column++);
    for (int n = 1; n <= ChannelCount; ++n) {
        // Channels count from 1 and the arrays from 0: channel 3 is on grid row 3 and at index 2.
        const auto at = std::size_t(n - 1);
        const QString channel = QStringLiteral("voie %1").arg(n);
        channels->addWidget(new QLabel(QStringLiteral("Voie %1").arg(n), this), n, 0);
        // The temporary byte array lives until the end of this whole statement, so the pointer
        // stays valid while field() copies the name. Keeping that pointer in a variable for a
        // later statement would leave it dangling.
        names_.at(at) = field(this, numbered("EditNom", n).toLatin1().constData(),
                              nameCaption + QLatin1Char(' ') + channel);
        // The line edit cuts longer text at this limit, whether typed or set by showForm.
        names_.at(at)->setMaxLength(BoardProfile::MaxNameLength);
        groups_.at(at) = field(this, numbered("EditGroupe", n).toLatin1().constData(),
                               groupCaption + QLatin1Char(' ') + channel);
        maxOnTimes_.at(at) = field(this, numbered("EditDureeMax", n).toLatin1().constData(),
                                   maxOnCaption + QLatin1Char(' ') + channel);
        channels->addWidget(names_.at(at), n, 1);
        channels->addWidget(groups_.at(at), n, 2);
        channels->addWidget(maxOnTimes_.at(at), n, 3);
    }
    groups_.front()->setToolTip(
        QStringLiteral("Les voies d'un même groupe ne sont jamais allumées ensemble."));

    auto* safety = new QGridLayout;
    // Adds one caption and field pair to the safety grid. The member is taken by reference,
    // because the new field's pointer must end up in the dialog's own member.
    const auto captioned = [this, safety](QLineEdit*& member, const char* name,
                                          const QString& caption, int row) {
        auto* label = new QLabel(caption, this);
        member = field(this, name, caption);
        label->setBuddy(member);
        safety->addWidget(label, row, 0);
        safety->addWidget(member, row, 1);
    };
    captioned(deadTime_, "EditTempsMort", QStringLiteral("Temps mort (ms)"), 0);
    captioned(startValue_, "EditDepart", QStringLiteral("Valeur de départ"), 1);
    captioned(safeValue_, "EditRepli", QStringLiteral("Valeur de repli"), 2);
    startValue_->setToolTip(QStringLiteral("Envoyée à l'ouverture du port (000 à 3FF)."));
    safeValue_->setToolTip(QStringLiteral("Envoyée à la fin d'une lecture et en quittant."));

    import_ = new QPushButton(QStringLiteral("Importer…"), this);
    import_->setObjectName(QStringLiteral("ButtonImporter"));
    export_ = new QPushButton(QStringLiteral("Exporter…"), this);
    export_->setObjectName(QStringLiteral("ButtonExporter"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("ButtonAnnuler"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(import_);
    buttons->addWidget(export_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    // The three layouts were made without a parent; adding them here hands them to the dialog's
    // main layout. Their widgets already belong to the dialog.
    auto* all = new QVBoxLayout(this);
    all->addLayout(channels);
    all->addLayout(safety);
    all->addLayout(buttons);

    connect(import_, &QPushButton::clicked, this, &ProfileDialog::importProfile);
    connect(export_, &QPushButton::clicked, this, &ProfileDialog::exportProfile);
    // "OK" goes to this class's accept(), which closes the dialog only once the profile is checked
    // and saved.
    connect(ok, &QPushButton::clicked, this, &ProfileDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ProfileDialog::reject);

    // This must come last among the steps that build the form, since showForm writes to every
    // field through its pointer.
    showForm(ProfileForm::of(current));
}

// Copies texts only, with no check. The constructor and a successful import both fill the fields
// through here.
void ProfileDialog::showForm(const ProfileForm& form) {
    for (std::size_t at = 0; at < std::size_t(ChannelCount); ++at) {
        names_.at(at)->setText(form.names.at(at));
        groups_.at(at)->setText(form.groups.at(at));
        maxOnTimes_.at(at)->setText(form.maxOnTimes.at(at));
    }
    deadTime_->setText(form.deadTime);
    startValue_->setText(form.startValue);
    safeValue_->setText(form.safeValue);
}

// The reverse of showForm: it gathers the raw texts, valid or not, and leaves judging them to
// profileOfForm. A field added to one of the two methods must be added to the other.
ProfileForm ProfileDialog::form() const {
    ProfileForm form;
    for (std::size_t at = 0; at < std::size_t(ChannelCount); ++at) {
        form.names.at(at) = names_.at(at)->text();
        form.groups.at(at) = groups_.at(at)->text();
        form.maxOnTimes.at(at) = maxOnTimes_.at(at)->text();
    }
    form.deadTime = deadTime_->text();
    form.startValue = startValue_->text();
    form.safeValue = safeValue_->text();
    return form;
}

// Both "OK" and the export pass through here. It returns the profile read from the fields, or
// shows the fault, puts the cursor in the field at fault and returns nothing; callers then stop
// without a box of their own.
std::optional<BoardProfile> ProfileDialog::checkedProfile() {
    const auto read = profileOfForm(form());
    if (const auto* profile = std::get_if<BoardProfile>(&read))
        return *profile;
    const auto& fault = std::get<ProfileFormFault>(read);
    showErrorBox(fault.text, QStringLiteral("Erreur"));
    using Field = ProfileFormFault::Field;
    // Turns the fault's channel number into an index: channel 3 gives 2. A channel of 0 is raised
    // to 1 and gives 0; without qMax, the conversion of -1 to an unsigned type would give a huge
    // index.
    const auto at = std::size_t(qMax(fault.channel, 1) - 1);
    // Dereferenced after the switch, so any value added to Field needs a case that sets it.
    QLineEdit* faulty = nullptr;
    switch (fault.field) {
    case Field::Name:
        faulty = names_.at(at);
        break;
    case Field::Group:
        faulty = groups_.at(at);
        break;
    case Field::MaxOnTime:
        faulty = maxOnTimes_.at(at);
        break;
    case Field::DeadTime:
        faulty = deadTime_;
        break;
    case Field::StartValue:
        faulty = startValue_;
        break;
    case Field::SafeValue:
        faulty = safeValue_;
        break;
    }
    // Done after the box has been answered. With the whole text selected, the next key typed
    // replaces the faulty value.
    faulty->setFocus(Qt::OtherFocusReason);
    faulty->selectAll();
    return std::nullopt;
}

// The dialog closes only if the check and the save both succeed; after either failure it stays
// open with the typed texts in place.
void ProfileDialog::accept() {
    const std::optional<BoardProfile> profile = checkedProfile();
    if (!profile)
        return;
    // Saved where ondavel-cli and ondavel-mqtt look too: the rules the user just set hold for
    // every program, and the window finds them at its next start.
    const QString path = defaultBoardProfilePath();
    // A result of 0 means saved; any other value is the error code that is put into words for the
    // box.
    if (const int error = saveBoardProfile(path, *profile)) {
        showErrorBox(QStringLiteral("Impossible d'enregistrer le profil dans le fichier :\n%1\n%2")
                         .arg(QDir::toNativeSeparators(path), systemErrorText(error)),
                     QStringLiteral("Erreur"));
        return;
    }
    // Set after the file is written, so a failed save leaves the chosen profile as it was.
    chosen_ = *profile;
    QDialog::accept();
}

// Creates the dialog on the first call and stores it in the caller's member; later calls return
// that same one, and their name and mode are then ignored. Import and export each pass their own
// member, since their modes differ.
QFileDialog* ProfileDialog::fileDialog(QFileDialog*& member, const char* name,
                                       QFileDialog::AcceptMode acceptMode) {
    if (!member) {
        member = createFileDialog(this, name, acceptMode);
        member->setNameFilter(profileFilter);
        member->setDefaultSuffix(QStringLiteral("ini"));
    }
    return member;
}

// Replaces the texts of the form with those of a profile file. A cancelled choice, a refused
// profile or a file that can't be read leaves the fields untouched.
void ProfileDialog::importProfile() {
    const QString path =
        chooseFile(fileDialog(importDialog_, "ProfileImportDialog", QFileDialog::AcceptOpen));
    if (path.isEmpty())
        return;
    const ProfileLoad load = loadBoardProfile(path);
    switch (load.outcome) {
    case ProfileLoad::Outcome::Loaded:
        // Taken by "OK" only, as every other change of the form.
        showForm(ProfileForm::of(load.profile));
        return;
    case ProfileLoad::Outcome::Refused:
        // Here the file was read but its contents were not accepted, so the box quotes the
        // profile's own fault rather than a system error.
        showErrorBox(QStringLiteral("Profil non valide :\n%1\n%2")
                         .arg(QDir::toNativeSeparators(path), load.fault->text()),
                     QStringLiteral("Erreur"));
        return;
    case ProfileLoad::Outcome::Absent:
    case ProfileLoad::Outcome::Unreadable:
        // Both outcomes share one box. An absent file is described with ENOENT, while an
        // unreadable one uses the error code that came with the load.
        showErrorBox(QStringLiteral("Impossible de lire le profil :\n%1\n%2")
                         .arg(QDir::toNativeSeparators(path),
                              systemErrorText(load.outcome == ProfileLoad::Outcome::Absent
                                                  ? ENOENT
                                                  : load.systemError)),
                     QStringLiteral("Erreur"));
        return;
    }
}

// Writes the fields as they stand now, including changes not yet confirmed with "OK". It neither
// changes the chosen profile nor closes the dialog.
void ProfileDialog::exportProfile() {
    // Checked before a file is asked for, so the user does not pick a name for a form that would
    // be refused.
    const std::optional<BoardProfile> profile = checkedProfile();
    if (!profile)
        return;
    const QString path =
        chooseFile(fileDialog(exportDialog_, "ProfileExportDialog", QFileDialog::AcceptSave));
    if (path.isEmpty())
        return;
    // Uses the same writer as accept(), with the user's path in place of the default one. On
    // failure the box is shown and the form stays open.
    if (const int error = saveBoardProfile(path, *profile))
        showErrorBox(QStringLiteral("Impossible d'enregistrer le profil dans le fichier :\n%1\n%2")
                         .arg(QDir::toNativeSeparators(path), systemErrorText(error)),
                     QStringLiteral("Erreur"));
}
