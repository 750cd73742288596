/*
 * Checks the launcher's options dialog from the settings it opens with to what OK stores. The
 * constructor loads the widgets from the settings and closes the launcher's port; accept validates
 * the entries, then updates the settings object and the profile file at its settingsPath. Each
 * test builds its own LauncherUiEnvironment, so settings, server calls, message boxes and queued
 * dialog results start fresh. The port list is passed in as a function, which makes the tests
 * independent of the ports of the machine they run on.
 */
#include "ui/COptions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "LauncherUiSupport.h"
#include "kv/platform/ProfileFile.h"
#include "settings/CKvHelp.h"
#include "settings/DesktopOpen.h"

namespace kv::launcher {
namespace {

using test::LauncherUiEnvironment;
using test::SaveShot;
using Texts = std::vector<std::string>;

// COM1 is a prefix of COM10, so a loose name match would pick the wrong port.
const COptions::PortLister kPorts = [] { return Texts{"COM1", "COM3", "COM10"}; };

// A missing child is reported by name before the caller uses the pointer, which tells a renamed
// widget from a wrong value.
template <class T>
T* Child(QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(COptionsTest, OpensWithTheSettingsAndClosesTheLaunchersPort) {
    LauncherUiEnvironment env;
    env.settings.comPort = 10;
    env.settings.primaryMaster = true;
    COptions dialog(env.settings, *env.server, nullptr, kPorts);
    // Checked straight after construction: closing the port is the constructor's work and needs
    // neither show nor accept.
    EXPECT_EQ(env.server->CallTexts(), (Texts{"CloseComPort()"}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("34. Options"));
    EXPECT_EQ(Child<QComboBox>(dialog, "portList")->currentText(), QStringLiteral("COM10"));
    EXPECT_TRUE(Child<QRadioButton>(dialog, "primaryMasterRadio")->isChecked());
    // The polling list, address, UDP port and multiplexer type are not set by this test; they are
    // what a fresh environment leads to.
    EXPECT_EQ(Child<QLineEdit>(dialog, "specificEdit")->text(), QStringLiteral("0,1,15"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "specificEdit")->toolTip(),
              QStringLiteral("Type polling address separated with a comma"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "ipAddressEdit")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "udpPortEdit")->text(), QStringLiteral("5094"));
    EXPECT_EQ(Child<QComboBox>(dialog, "muxTypeCombo")->currentText(),
              QStringLiteral("MTL-Cornerstone"));
    dialog.show();
    SaveShot(dialog, QStringLiteral("options-modem"));
}

TEST(COptionsTest, F1InAFieldOpensTheOptionsPageOfTheLaunchersBook) {
    LauncherUiEnvironment env;
    COptions dialog(env.settings, *env.server, nullptr, kPorts);
    std::vector<std::string> opened;
    CKvHelp::Instance()->SetOpenFunction([&opened](const std::string& page) {
        opened.push_back(page);
        return true;
    });
    // The key goes to the edit field and not to the dialog, so this also checks that F1 works
    // while a field has the focus.
    QTest::keyClick(Child<QLineEdit>(dialog, "specificEdit"), Qt::Key_F1);
    // The opener above holds a reference to the local list, so the shared help object must get the
    // desktop one back before the test ends.
    CKvHelp::Instance()->SetOpenFunction(kv::devframework::OpenWithDesktop);
    const std::filesystem::path page =
        CKvHelp::DefaultHelpFolder() / (std::to_string(COptions::kHelpTopic) + ".html");
    EXPECT_EQ(opened, std::vector<std::string>{page.string()});
    // The page must really exist on disk, so the test needs the help folder in place with a page
    // named after the topic number.
    EXPECT_TRUE(std::filesystem::is_regular_file(page));
}

TEST(COptionsTest, PortListSelectsByExactName) {
    struct Case {
        int comPort;
        const char* shown;  // empty: nothing selected
    };
    // Ports 2 and 0 are not in the list. A combo box selects its first item when filled, so an
    // empty text means the dialog cleared the selection itself.
    const Case cases[] = {{1, "COM1"}, {10, "COM10"}, {3, "COM3"}, {2, ""}, {0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comPort);
        LauncherUiEnvironment env;
        env.settings.comPort = static_cast<std::uint8_t>(c.comPort);
        COptions dialog(env.settings, *env.server, nullptr, [] {
            // COM10 stands before COM1 on purpose: a search by prefix for port 1 would stop at
            // COM10.
            return Texts{"COM10", "COM1", "COM3"};
        });
        EXPECT_EQ(Child<QComboBox>(dialog, "portList")->currentText().toStdString(), c.shown);
    }
}

TEST(COptionsTest, OkRefusesBadEntriesAndStays) {
    struct Case {
        const char* name;
        const char* specific;
        const char* box;
    };
    // Each entry breaks one rule: no address at all, a space inside the list although 0 and 1 are
    // good numbers, an address above the range, and an empty place between two commas.
    const Case cases[] = {
        {"empty", "", "invalid specific polling addresses"},
        {"blank", "0, 1", "invalid specific polling addresses"},
        {"too_high", "64", "invalid specific polling addresses"},
        {"double_comma", "1,,2", "invalid specific polling addresses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherUiEnvironment env;
        COptions dialog(env.settings, *env.server, nullptr, kPorts);
        Child<QLineEdit>(dialog, "specificEdit")->setText(QString::fromLatin1(c.specific));
        // Drops the CloseComPort recorded by the constructor, so the check for an empty record
        // below covers accept alone.
        env.server->ClearCalls();
        dialog.accept();
        // Rejected is also the result a dialog starts with, so this shows that accept did not go
        // through, not that the window closed.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        ASSERT_EQ(env.notifier.Boxes().size(), 1u);
        EXPECT_EQ(env.notifier.Boxes()[0].text, c.box);
        EXPECT_TRUE(env.server->CallTexts().empty());
        // The default comes back only when the key is absent, which proves that a refused entry
        // never reached the file.
        EXPECT_EQ(kv::platform::GetPrivateProfileString("HART", "MultidropSpecific", "<none>",
                                                        env.settings.settingsPath),
                  "<none>");
    }
}

TEST(COptionsTest, OtherPortOutsideTheRangeIsRefused) {
    LauncherUiEnvironment env;
    env.settings.comPort = 7;
    // With no ports listed, the number typed into the other-port field is the only port entry.
    COptions dialog(env.settings, *env.server, nullptr, [] { return Texts{}; });
    Child<QLineEdit>(dialog, "otherPortEdit")->setText(QStringLiteral("100"));
    dialog.accept();
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    EXPECT_EQ(env.notifier.Boxes()[0].text, "Invalid com port number");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(COptionsTest, AcceptedListsAreStored) {
    // "05" must be stored exactly as typed, not rewritten as "5".
    for (const char* list : {"0,1,15", "05"}) {
        SCOPED_TRACE(list);
        LauncherUiEnvironment env;
        COptions dialog(env.settings, *env.server, nullptr, kPorts);
        Child<QLineEdit>(dialog, "specificEdit")->setText(QString::fromLatin1(list));
        Child<QComboBox>(dialog, "portList")->setCurrentText(QStringLiteral("COM3"));
        dialog.accept();
        EXPECT_TRUE(env.notifier.Boxes().empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The port is kept in two forms: the number 3 in the settings and the full name COM3 in
        // the profile file.
        EXPECT_EQ(env.settings.comPort, 3);
        EXPECT_EQ(kv::platform::GetPrivateProfileString("HART", "MultidropSpecific", "",
                                                        env.settings.settingsPath),
                  list);
        EXPECT_EQ(
            kv::platform::GetPrivateProfileString("JVP", "Port", "", env.settings.settingsPath),
            "COM3");
    }
}

TEST(COptionsTest, LevelBelow8LocksBaudAndMultiplexer) {
    struct Case {
        int level;
        bool mux;
        bool muxBox;
        bool baud;
    };
    // Level 8 is the lowest that unlocks the controls, and 7 locks both even with the multiplexer
    // on. The last case shows that baud needs the multiplexer as well: level 9 without it leaves
    // the check box enabled but baud locked.
    const Case cases[] = {{9, true, true, true},
                          {8, true, true, true},
                          {7, true, false, false},
                          {9, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " mux " << c.mux);
        LauncherUiEnvironment env;
        env.settings.userLevel = static_cast<std::uint8_t>(c.level);
        env.settings.muxOn = c.mux;
        COptions dialog(env.settings, *env.server, nullptr, kPorts);
        EXPECT_EQ(Child<QCheckBox>(dialog, "useMuxCheck")->isEnabled(), c.muxBox);
        EXPECT_EQ(Child<QRadioButton>(dialog, "baud19200Radio")->isEnabled(), c.baud);
    }
}

TEST(COptionsTest, HartServerClearsMultiplexer) {
    LauncherUiEnvironment env;
    env.settings.muxOn = true;
    COptions dialog(env.settings, *env.server, nullptr, kPorts);
    // click() toggles the box as a user would and emits clicked, which setChecked does not. The
    // exclusion is tried in both directions, each click setting one box and clearing the other.
    Child<QCheckBox>(dialog, "useHartServerCheck")->click();
    EXPECT_FALSE(Child<QCheckBox>(dialog, "useMuxCheck")->isChecked());
    Child<QCheckBox>(dialog, "useMuxCheck")->click();
    EXPECT_FALSE(Child<QCheckBox>(dialog, "useHartServerCheck")->isChecked());
}

TEST(COptionsTest, GatewayShowsItsAddressInsteadOfBaudAndNodes) {
    LauncherUiEnvironment env;
    env.settings.muxOn = true;
    env.settings.muxType = 6;
    COptions dialog(env.settings, *env.server, nullptr, kPorts);
    // Needed for the visible checks: before show, isVisible is false for every group and the two
    // negative checks would pass without proving anything.
    dialog.show();
    EXPECT_TRUE(Child<QGroupBox>(dialog, "udpGroup")->isVisible());
    EXPECT_FALSE(Child<QGroupBox>(dialog, "baudGroup")->isVisible());
    EXPECT_FALSE(Child<QGroupBox>(dialog, "nodesGroup")->isVisible());
    SaveShot(dialog, QStringLiteral("options-gateway"));
    // Changing the type in the open dialog must swap the groups at once, without OK or reopening.
    Child<QComboBox>(dialog, "muxTypeCombo")->setCurrentText(QStringLiteral("PF-2700G"));
    EXPECT_FALSE(Child<QGroupBox>(dialog, "udpGroup")->isVisible());
    EXPECT_TRUE(Child<QGroupBox>(dialog, "baudGroup")->isVisible());
    SaveShot(dialog, QStringLiteral("options-multiplexer"));
}

TEST(COptionsTest, LoadingFromAFileAsksForTheDeviceListFile) {
    LauncherUiEnvironment env;
    COptions dialog(env.settings, *env.server, nullptr, kPorts);
    const QString chosen = QString::fromStdString((env.folders.Root() / "plant.dev").string());
    // Queued before the click, because the click is what opens the file dialog. The cast holds
    // only if that dialog is a QFileDialog; its object name is checked afterwards. The callback
    // refers to the local path, which must live until then.
    env.dialogs.QueueResult(QDialog::Accepted, [&](QDialog& fileDialog) {
        static_cast<QFileDialog&>(fileDialog).selectFile(chosen);
    });
    Child<QCheckBox>(dialog, "useFileCheck")->click();
    ASSERT_EQ(env.dialogs.Records().size(), 1u);
    EXPECT_EQ(env.dialogs.Records()[0].objectName, QStringLiteral("deviceListFileDialog"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "filePathEdit")->text(), chosen);
    dialog.accept();
    EXPECT_TRUE(env.settings.useDeviceListFile);
    EXPECT_EQ(env.settings.deviceListFile, chosen.toStdString());
}

TEST(COptionsTest, OkWithSelectedNodesWritesTheirMask) {
    LauncherUiEnvironment env;
    env.settings.muxOn = true;
    COptions dialog(env.settings, *env.server, nullptr, kPorts);
    Child<QRadioButton>(dialog, "selectedNodesRadio")->click();
    auto* nodes = Child<QListWidget>(dialog, "nodeList");
    // Starts from no selected rows, so the mask below comes from the two chosen ones alone.
    nodes->clearSelection();
    nodes->item(2)->setSelected(true);
    nodes->item(5)->setSelected(true);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Row n sets bit n, and the mask is stored as decimal text: rows 2 and 5 give 4 + 32 = 36.
    EXPECT_EQ(kv::platform::GetPrivateProfileString("Mux", "Nodes Selection", "",
                                                    env.settings.settingsPath),
              "36");
    // The type is stored by its displayed name, not by its number.
    EXPECT_EQ(
        kv::platform::GetPrivateProfileString("Mux", "MuxType", "", env.settings.settingsPath),
        "MTL-Cornerstone");
}

}  // namespace
}  // namespace kv::launcher
