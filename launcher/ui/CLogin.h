#pragma once
// The login page: user name and password, checked against the user file; on success the user's
// level is stored and the device list page is shown. The status line says why a login failed.
// UI thread only.

#include <string>

#include "ui/PropertyPage.h"

class CMainSheet;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::launcher {
struct LauncherSettings;
}
namespace kv::ui {
class LabelControl;
}

class CLogin : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    static constexpr int kHelpBeforeLogin = 2;
    static constexpr int kHelpAfterLogin = 3;

    CLogin(kv::launcher::LauncherSettings& settings, CMainSheet* sheet);

    // Command 1021 ("Login"), also the Enter key on the page and on the sheet.
    void OnLogin();
    bool LoggedIn() const { return m_loggedIn; }
    QString StatusText() const;
    QLineEdit* UserNameEdit() const { return m_userName; }
    QLineEdit* PasswordEdit() const { return m_password; }

protected:
    void OnInitDialog() override;
    // The user name takes the keys typed as soon as the page shows.
    void OnSetActive() override;
    bool OnEnterKey() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Checks the entered name and password against the user file (an old record of the user
    // is rewritten with the strong hash) and takes the level; on failure sets the status text.
    bool CheckUserLogin();
    // Tells an administrator that the user file still holds records with the old hash.
    void TellOfOldRecords(std::size_t count);
    void OnHelp() override;
    void OnAboutProduct();

    kv::launcher::LauncherSettings& m_settings;
    CMainSheet* m_mainSheet;
    kv::ui::LabelControl* m_productLabel;
    kv::ui::LabelControl* m_trademarkLabel;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QLabel* m_status;
    QCheckBox* m_administer;
    QPushButton* m_loginButton;
    bool m_loggedIn = false;
};
