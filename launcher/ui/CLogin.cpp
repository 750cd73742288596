/*
 * Takes a user name and password, has them checked against the user file and opens the rest of the
 * launcher on success. The button and the Enter key both lead to OnLogin, which lets
 * CheckUserLogin do the check and then either shows the device list page or returns the focus to
 * the user name. The accepted user's level goes into the shared settings. The page's context menu
 * offers the about box and help, whose topic depends on whether a login has succeeded.
 */
#include "ui/CLogin.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "core/UserFile.h"
#include "kv/platform/Notifier.h"
#include "settings/CKvHelp.h"
#include "ui/CMainSheet.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"
#include "ui/LauncherLook.h"
#include "ui/QtNotifier.h"

namespace {

using kv::launcher::kProductBlue;
using kv::launcher::kProductLabelSize;
using kv::launcher::kTrademarkLabelSize;
using kv::launcher::LauncherQText;

// Gives the text symbol for a refused login. Only a missing or damaged user file has a text of its
// own; NoSuchUser gets the general refusal. Accepted is listed just to complete the switch, as
// CheckUserLogin calls this for the other results only.
const char* StatusSymbol(kv::launcher::LoginResult result) {
    using kv::launcher::LoginResult;
    namespace text = kv::launcher::text;
    switch (result) {
        case LoginResult::FileMissing:
            return text::kUserFileMissing;
        case LoginResult::FileDamaged:
            return text::kUserFileDamaged;
        case LoginResult::NoSuchUser:
        case LoginResult::Accepted:
            break;
    }
    return text::kLoginRefused;
}

}  // namespace

CLogin::CLogin(kv::launcher::LauncherSettings& settings, CMainSheet* sheet)
    : PropertyPage(QStringLiteral("Info"), sheet),
      m_settings(settings),
      m_mainSheet(sheet),
      m_productLabel(new kv::ui::LabelControl(this)),
      m_trademarkLabel(new kv::ui::LabelControl(this)),
      m_userName(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_status(new QLabel(this)),
      m_administer(new QCheckBox(tr("Administer User Names"), this)),
      m_loginButton(new QPushButton(tr("Login"), this)) {
    setObjectName(QStringLiteral("loginPage"));
    m_userName->setObjectName(QStringLiteral("userNameEdit"));
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    m_status->setWordWrap(true);
    m_administer->setObjectName(QStringLiteral("administerCheck"));
    m_administer->hide();
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    // An auto-default button can take the Enter key in a dialog; here Enter is handled by
    // OnEnterKey.
    m_loginButton->setAutoDefault(false);
    m_productLabel->setObjectName(QStringLiteral("productLabel"));
    m_trademarkLabel->setObjectName(QStringLiteral("trademarkLabel"));

    auto* title = new QHBoxLayout;
    title->addStretch(1);
    title->addWidget(m_productLabel);
    title->addWidget(m_trademarkLabel, 0, Qt::AlignTop);
    title->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(tr("User name:"), m_userName);
    form->addRow(tr("Password:"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_loginButton);
    auto* page = new QVBoxLayout(this);
    page->addLayout(title);
    page->addSpacing(12);
    page->addLayout(form);
    page->addLayout(buttons);
    page->addWidget(m_status);
    page->addWidget(m_administer);
    page->addStretch(1);

    connect(m_loginButton, &QPushButton::clicked, this,
            kv::ui::Guarded("Login", [this] { OnLogin(); }));
}

void CLogin::OnInitDialog() {
    for (auto* label : {m_productLabel, m_trademarkLabel}) {
        label->SetColor(kv::ui::ColorFromColorRef(kProductBlue));
    }
    m_productLabel->SetSizeFactor(kProductLabelSize);
    m_productLabel->SetCaption(QStringLiteral("Orlent"));
    m_trademarkLabel->SetSizeFactor(kTrademarkLabelSize);
    m_trademarkLabel->SetCaption(QStringLiteral("TM"));
    m_loggedIn = false;
}

void CLogin::OnSetActive() {
    m_userName->setFocus(Qt::OtherFocusReason);
}

QString CLogin::StatusText() const {
    return m_status->text();
}

void CLogin::OnLogin() {
    // Cleared first, so the reason for an earlier refusal does not stay beside a new attempt.
    m_status->clear();
    if (CheckUserLogin()) {
        m_mainSheet->ShowDeviceListPage();
        // Set only once the device list page has been shown; if that call throws, the page still
        // counts as not logged in.
        m_loggedIn = true;
        return;
    }
    // Refused: the next try starts again at the user name.
    m_userName->setFocus(Qt::OtherFocusReason);
    // With the old name selected, typing replaces it. The password field keeps its content.
    m_userName->selectAll();
}

// Changes the settings only on acceptance: a refused attempt leaves the user level as it was and
// returns false with the status text set.
bool CLogin::CheckUserLogin() {
    using kv::launcher::LoginResult;
    const kv::launcher::LoginOutcome outcome =
        kv::launcher::Login(kv::launcher::UserFilePath(), m_userName->text().toStdString(),
                            m_password->text().toStdString());
    if (outcome.result != LoginResult::Accepted) {
        m_status->setText(LauncherQText(StatusSymbol(outcome.result)));
        return false;
    }
    m_settings.userLevel = outcome.level;
    // The notice needs both conditions: an unrestricted user with 3 old records left sees it,
    // while the same user with 0, or a user of another level with 3, does not. It comes up before
    // the device list page, which OnLogin shows after this returns.
    if (outcome.level == kv::launcher::kUnrestrictedLevel && outcome.oldRecords > 0) {
        TellOfOldRecords(outcome.oldRecords);
    }
    return true;
}

void CLogin::TellOfOldRecords(std::size_t count) {
    kv::platform::GetNotifier().MessageBox(kv::launcher::OldRecordsText(count),
                                           m_settings.productTitle, MB_OK | MB_ICONINFORMATION,
                                           kv::ui::QtNotifier::WindowToken(this));
}

// Returns true for a refused login too: the key has been used either way.
bool CLogin::OnEnterKey() {
    OnLogin();
    return true;
}

void CLogin::contextMenuEvent(QContextMenuEvent* event) {
    kv::ui::RunGuarded("login menu", [&] {
        QMenu menu(this);
        QAction* about = menu.addAction(LauncherQText(kv::launcher::text::kAboutItem));
        QAction* help = menu.addAction(LauncherQText(kv::launcher::text::kHelpItem));
        // exec() waits for the choice and returns null when the menu is dismissed, which matches
        // neither item. The actions belong to the local menu, so they are compared before it goes
        // out of scope.
        const QAction* chosen = menu.exec(event->globalPos());
        if (chosen == about) {
            OnAboutProduct();
        } else if (chosen == help) {
            OnHelp();
        }
    });
}

void CLogin::OnHelp() {
    // Topic 2 before a successful login, topic 3 after it.
    CKvHelp::Instance()->ShowHelp(m_loggedIn ? kHelpAfterLogin : kHelpBeforeLogin);
}

void CLogin::OnAboutProduct() {
    // The text and the title both come from the settings, so a change of product wording needs no
    // change here.
    kv::platform::GetNotifier().MessageBox(m_settings.aboutText, m_settings.productTitle, MB_OK,
                                           kv::ui::QtNotifier::WindowToken(this));
}
