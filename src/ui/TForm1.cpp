// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TForm1.h"

#include "core/Version.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/AccessibleNames.h"
#include "ui/FocusKeeper.h"
#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/Placement.h"
#include "ui/QuitConfirmation.h"
#include "ui/ScreenCentre.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSessionManager>

namespace {

// The client area that the window's controls are placed in.
constexpr int ClientWidth = 696;
constexpr int ClientHeight = 610;

template <typename Widget> using Members = std::array<Widget * TForm1::*, TForm1::ChannelCount>;

constexpr Members<QLabel> channelLabels{
    &TForm1::Labelv1, &TForm1::Labelv2, &TForm1::Labelv3, &TForm1::Labelv4, &TForm1::Labelv5,
    &TForm1::Labelv6, &TForm1::Labelv7, &TForm1::Labelv8, &TForm1::Labelv9, &TForm1::Labelv10};
constexpr Members<QLineEdit> channelHeadings{
    &TForm1::Edit1, &TForm1::Edit2, &TForm1::Edit3, &TForm1::Edit4, &TForm1::Edit5,
    &TForm1::Edit6, &TForm1::Edit7, &TForm1::Edit8, &TForm1::Edit9, &TForm1::Edit10};
constexpr Members<QGroupBox> channelBoxes{
    &TForm1::GroupBoxVoie1, &TForm1::GroupBoxVoie2, &TForm1::GroupBoxVoie3, &TForm1::GroupBoxVoie4,
    &TForm1::GroupBoxVoie5, &TForm1::GroupBoxVoie6, &TForm1::GroupBoxVoie7, &TForm1::GroupBoxVoie8,
    &TForm1::GroupBoxVoie9, &TForm1::GroupBoxVoie10};
constexpr Members<QPushButton> channelToggles{
    &TForm1::Button1toggle, &TForm1::Button2toggle, &TForm1::Button3toggle, &TForm1::Button4toggle,
    &TForm1::Button5toggle, &TForm1::Button6toggle, &TForm1::Button7toggle, &TForm1::Button8toggle,
    &TForm1::Button9toggle, &TForm1::Button10toggle};

} // namespace

QString TForm1::caption() {
    return QStringLiteral("Ondavel     v" ONDAVEL_VERSION);
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(caption());
    setFont(pixelFont(11));

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // Only the controls take the focus: the area around them shows none.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));
    // At a fractional scale factor the window system rounds the window to whole device pixels,
    // which can leave the client area a fraction of a pixel short of the layout: that must not
    // bring up scroll bars, which would then hide a strip of the window. The layout's last pixel
    // row and column are background, so the client area may give them up.
    client->setMinimumSize(ClientWidth - 1, ClientHeight - 1);
    client->setMaximumSize(ClientWidth, ClientHeight);
    scrollArea_->setWidgetResizable(true);
    fillBackground(client, lightFaceColour());
    scrollArea_->setWidget(client);
    fillBackground(scrollArea_->viewport(), lightFaceColour());
    setCentralWidget(scrollArea_);
    resize(ClientWidth, ClientHeight);

    createTopRow(client);
    createManualPanel(client);
    createSequencerPanel(client);
    createBottomLabel(client);
    createComponents();
    narrowCaptionsToFit(client);
    setTabOrders();
    nameForScreenReaders(*this);
    connectHandlers();
    Button1->setFocus();
    keepFocusOnAControl(this);
    centreOnScreenWhenFirstShown(this);
}

TForm1::~TForm1() {
    // The timer stops and the port closes with the window; nothing is sent on the way out.
    Timer1->stop();
}

void TForm1::createComponents() {
    BoardLink1 = new BoardLink(this);
    BoardLink1->setObjectName(QStringLiteral("BoardLink1"));
    ComPort1 = &BoardLink1->port();
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    Timer1 = &Sequencer1->timer();
    Timer1->setObjectName(QStringLiteral("Timer1"));
}

void TForm1::createBottomLabel(QWidget* client) {
    place(Label5, "Label5", client, 24, 588, 308, 20,
          QStringLiteral("https://ondavel.example.org"));
    Label5->setFont(pixelFont(16, true, true));
    setTextColour(Label5, purpleColour);
}

void TForm1::connectHandlers() {
    connectTopRow();
    connectManualPanel();
    connectSequencerPanel();
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) { commitSessionData(manager); });
}

void TForm1::onClick(QPushButton* button, void (TForm1::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { runGuarded([&] { (this->*handler)(); }); });
}

void TForm1::setTabOrders() {
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button9);
    setTabOrder(Button9, GroupBoxCommande10voies);
    setTabOrder(GroupBoxCommande10voies, GroupBoxSequenceur);
}

static QFileDialog* createFileDialog(QWidget* parent, const char* name,
                                     QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    // The toolkit's own dialog behaves the same on every desktop and can be driven by tests.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

QFileDialog* TForm1::openDialog() {
    if (!OpenDialog1)
        OpenDialog1 = createFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen);
    return OpenDialog1;
}

QFileDialog* TForm1::saveDialog() {
    if (!SaveDialog1)
        SaveDialog1 = createFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave);
    return SaveDialog1;
}

QLabel*& TForm1::channelLabelSlot(int n) {
    return this->*channelLabels.at(n - 1);
}
QLineEdit*& TForm1::channelHeadingSlot(int n) {
    return this->*channelHeadings.at(n - 1);
}
QGroupBox*& TForm1::channelBoxSlot(int n) {
    return this->*channelBoxes.at(n - 1);
}
QPushButton*& TForm1::channelToggleSlot(int n) {
    return this->*channelToggles.at(n - 1);
}

QLabel* TForm1::channelLabel(int n) const {
    return this->*channelLabels.at(n - 1);
}
QLineEdit* TForm1::channelHeading(int n) const {
    return this->*channelHeadings.at(n - 1);
}
QPushButton* TForm1::channelToggle(int n) const {
    return this->*channelToggles.at(n - 1);
}

int TForm1::optionItemIndex() const {
    return RadioGroupOptionItems->checkedId();
}

void TForm1::setOptionItemIndex(int index) {
    RadioGroupOptionItems->button(index)->setChecked(true);
}

void TForm1::FormCloseQuery(bool& CanClose) {
    if (!confirmQuit(this))
        CanClose = false;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The session's quit closes the window from within the program. A close that comes from the
    // window system (the close box) means that the quit agreed to during a log-off did not
    // happen, another program having cancelled the log-off: that answer no longer holds.
    if (event->spontaneous())
        quitConfirmed_ = false;
    bool canClose = true;
    if (!quitConfirmed_)
        FormCloseQuery(canClose);
    if (canClose) {
        quitConfirmed_ = true;
        event->accept();
    } else {
        event->ignore();
    }
}

bool TForm1::sessionMayEnd(bool mayAsk) {
    // A log-off or shut-down asks the same question; "Annuler" refuses to end.
    if (quitConfirmed_ || !mayAsk)
        return true;
    bool canClose = true;
    FormCloseQuery(canClose);
    quitConfirmed_ = canClose;
    return canClose;
}

void TForm1::commitSessionData(QSessionManager& manager) {
    if (quitConfirmed_ || !manager.allowsInteraction())
        return;
    if (!sessionMayEnd(true))
        manager.cancel();
    manager.release();
}
