// The Power, Wireless, Wired and Time tabs and the sub-device scan dialog offscreen on an
// offline device object: what they show of the variables, their change reports, the cutoff
// voltage's refusal with the focus back on its edit, and screenshots that are looked at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <string>
#include <vector>

#include "PallasUiSupport.h"
#include "Screenshots.h"
#include "configure/CIOSystemPanel.h"
#include "configure/CPowerPanel.h"
#include "configure/CSubDeviceScanDlg.h"
#include "configure/CTimePanel.h"
#include "configure/CWirelessPanel.h"
#include "configure/ConfigureValues.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "overview/OverviewPage.h"
#include "startup/PallasState.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::pallas {
namespace configure_panels_test {

// Base for the panel tests: SetUp fills the offline device's variables, a test builds its panel
// with m_report, and each flag the panel reports lands in m_reports in order. Panels are locals of
// the test body, so they are gone before the vector their callback writes to.
class ConfigurePanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::StartOfflinePallas());
        // Raw device values, chosen so that the tabs have something to convert: a turn-on time of
        // 80000 is shown as 2.5 (80000 / 32000), master_mode 1 as Primary, and radio_power_output1
        // 7 has no entry of its own and appears as 0 dBm. Changing a value here changes the texts
        // the tests expect.
        const std::pair<const char*, double> values[] = {
            {"adapter_power", 4}, {"loop_power_mode", 2}, {"loop_turn_on_time_setting", 80000},
            {"loop_idle_time_setting", 320000}, {"loop_connect_estimated_percent", 200},
            {"loop_switch_cutoff_en", 1}, {"loop_switch_cutoff_voltage", 6.5},
            {"network_id", 1229}, {"join_mode", 2}, {"radio_power_output1", 7},
            {"dust_otap_setting", 0}, {"master_mode", 1}, {"retry_count", 3},
            {"scan_on_power_up_enable_code", 1}, {"start_poll_address", 0},
            {"End_poll_address", 15}, {"sub_dev_time_sync_enable_code", 0},
            {"PollingAddress", 0}, {"system_uptime", 86461},
        };
        for (const auto& [name, value] : values) {
            SetConfigNumber(name, value);
        }
    }
    // Runs after a failed SetUp as well, so variables written for one test don't reach the next.
    void TearDown() override { CHartDevice::DestroyInstance(); }
    static void Shot(QWidget& widget, const char* name) {
        // expandedTo takes the larger of each dimension, so a hint of 600x500 becomes 760x500 and
        // a large panel is never squeezed.
        widget.resize(widget.sizeHint().expandedTo(QSize(760, 420)));
        EXPECT_TRUE(kv::ui::test::Render(widget, 1.0)
                        .save(kv::ui::test::ShotsDir() + QStringLiteral("/k50-%1.png").arg(name)));
    }
    // The scan's 2000 ms waits pass at once.
    kv::platform::FastTimeSource m_clock{1000.0};
    // Refers to m_clock, which therefore has to be declared first: members are destroyed in
    // reverse order, so the override ends before its clock does.
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
    std::vector<bool> m_reports;
    std::function<void(bool)> m_report = [this](bool modified) { m_reports.push_back(modified); };
};

TEST_F(ConfigurePanelsTest, PowerShowsTheVariablesAndReportsARadioChangedAndChangedBack) {
    CPowerPanel panel(m_report);
    panel.UpdateFromDevice(false);
    EXPECT_TRUE(panel.AdapterPower(4)->isChecked());
    EXPECT_EQ(panel.TurnOnTime()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(panel.CutoffVoltage()->maxLength(), 4) << "at most four characters can be typed";
    EXPECT_TRUE(m_reports.empty()) << "showing is no change";
    panel.AdapterPower(0)->click();
    // Goes back to the stored adapter_power of 4. The flag comes from comparing with the device
    // and not from the mere act of clicking, hence true and then false.
    panel.AdapterPower(4)->click();
    EXPECT_EQ(m_reports, (std::vector<bool>{true, false}));
    Shot(panel, "power");
}

TEST_F(ConfigurePanelsTest, PowerRefusesACutoffOutOfRangeWithTheFocusBackOnItsEdit) {
    CPowerPanel panel(m_report);
    panel.UpdateFromDevice(false);
    panel.show();
    // A widget has the focus only while its window is active, so the hasFocus check below needs
    // the panel shown, activated and its events processed first.
    panel.activateWindow();
    QApplication::processEvents();
    // Exactly four characters, so the edit's maxLength of 4 doesn't cut it and the range check
    // sees the whole number.
    panel.CutoffVoltage()->setText(QStringLiteral("32.1"));
    EXPECT_FALSE(panel.ApplyToDevice());
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kCutoffRangeMessage);
    EXPECT_TRUE(panel.CutoffVoltage()->hasFocus());
    // The refused entry is selected in full, so the next key typed replaces it.
    EXPECT_EQ(panel.CutoffVoltage()->selectedText(), QStringLiteral("32.1"));
}

TEST_F(ConfigurePanelsTest, ValuesOutsideTheListsSelectNothing) {
    // Overwrites the 4 from SetUp, and has to come before UpdateFromDevice reads it.
    SetConfigNumber("adapter_power", 9);
    CPowerPanel panel(m_report);
    panel.UpdateFromDevice(false);
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(panel.AdapterPower(i)->isChecked()) << i;
    }
    // An unknown device value leaves every button unchecked, yet that difference must not count as
    // the user's change.
    EXPECT_FALSE(panel.IsModified());
}

TEST_F(ConfigurePanelsTest, WirelessShowsZeroDbmForAnOddPowerAndAnyChangeReportsModified) {
    CWirelessPanel panel(m_report);
    panel.UpdateFromDevice(false);
    // The leading spaces belong to the list entry's text, and the comparison is exact.
    EXPECT_EQ(panel.RadioPower()->currentText(), QStringLiteral("    0 dBm"));
    EXPECT_EQ(panel.Otap()->currentText(), QStringLiteral("Enabled"));
    // Right after loading the panel is unmodified even though 0 dBm is shown for a stored 7; the
    // difference counts once some control changes.
    EXPECT_FALSE(panel.Modified());
    panel.NetworkId()->setText(QStringLiteral("1230"));
    panel.NetworkId()->setText(QStringLiteral("1229"));  // back to the device's id
    EXPECT_EQ(m_reports, (std::vector<bool>{true, true})) << "the radio power still differs";
    EXPECT_TRUE(panel.Modified());
    Shot(panel, "wireless");
}

TEST_F(ConfigurePanelsTest, WiredShowsPrimaryForMasterModeOne) {
    CIOSystemPanel panel(m_report);
    panel.UpdateFromDevice(false);
    EXPECT_EQ(panel.MasterMode()->currentText(), QStringLiteral("Primary"));
    panel.MasterMode()->setCurrentIndex(1);
    // Index 0 is the entry shown at loading, so returning to it reports false, unlike on the
    // wireless panel, where another control still differs.
    panel.MasterMode()->setCurrentIndex(0);
    EXPECT_EQ(m_reports, (std::vector<bool>{true, false}));
    // A start above the end (11 to 10) is refused; further down 10 to 10 passes, so a range of one
    // address is valid.
    panel.ScanStart()->setText(QStringLiteral("11"));
    panel.ScanEnd()->setText(QStringLiteral("10"));
    EXPECT_FALSE(panel.ValidateEntries());
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(m_notifier.Boxes().empty());
    EXPECT_EQ(m_notifier.Boxes().back().text, kScanRangeMessage);
    panel.ScanStart()->setText(QStringLiteral("10"));
    EXPECT_TRUE(panel.ValidateEntries());
    Shot(panel, "wired");
}

TEST_F(ConfigurePanelsTest, TimeShowsWholeSecondsOfUptime) {
    CTimePanel panel;
    panel.UpdateFromDevice(false);
    // 86461 is 86400 + 61, one day, one minute and one second; the tab shows the plain count and
    // doesn't split it into days and hours.
    EXPECT_EQ(panel.Uptime()->text(), QStringLiteral("86461"));
    EXPECT_TRUE(panel.Uptime()->isReadOnly());
    Shot(panel, "time");
}

// Adds three sub-devices to the variables, as a finished scan would have left them, for the dialog
// to turn into rows.
class SubDeviceScanDialogTest : public ConfigurePanelsTest {
protected:
    void SetUp() override {
        // Comes first because the writes below need the device object that the base class starts.
        ConfigurePanelsTest::SetUp();
        struct SubDevice {
            const char* tag;
            const char* longTag;
            double polling, manufacturer, type, id, revision;
        };
        // Addresses 64 and 65 lie on either side of the limit: the dialog lists 64 and leaves out
        // 65. The one left out stands in the middle, so a row's position and its sub-device number
        // differ after it.
        const SubDevice devices[] = {{"POS1", "WIRED POSITIONER", 0, 101, 0x65CA, 0xB201, 5},
                                     {"FAR65", "DEVICE AT ADDRESS 65", 65, 38, 0x2677, 8001, 7},
                                     {"EDGE64", "DEVICE AT ADDRESS 64", 64, 38, 0x2678, 8002, 7}};
        SetConfigNumber("sub_device_count", 3);
        for (int i = 1; i <= 3; ++i) {
            const SubDevice& d = devices[i - 1];
            // Variable names count from 1 while the array counts from 0: for i = 2,
            // "subdev_id1_dev_tag" becomes "subdev_id1_dev_tag_2" and takes devices[1].
            const auto name = [i](const char* base) { return base + ("_" + std::to_string(i)); };
            ASSERT_NO_FATAL_FAILURE(test::SetDeviceText(name("subdev_id1_dev_tag").c_str(), d.tag));
            ASSERT_NO_FATAL_FAILURE(
                test::SetDeviceText(name("subdev_id1_long_tag").c_str(), d.longTag));
            SetConfigNumber(name("subdev_id1_polling_address"), d.polling);
            SetConfigNumber(name("subdev_id1_manuf_id"), d.manufacturer);
            SetConfigNumber(name("subdev_id1_dev_type"), d.type);
            SetConfigNumber(name("subdev_id1_dev_id"), d.id);
            SetConfigNumber(name("subdev_id1_univ_cmd_rev"), d.revision);
        }
    }
};

TEST_F(SubDeviceScanDialogTest, ScansOnceShownThenShowsTheRowsAndOk) {
    CSubDeviceScanDlg dialog;
    // Offline, each canned read would copy the one response record into every sub-device;
    // the rows come from the variables as an online scan leaves them.
    int scans = 0;
    // Replaced before show(), since showing the dialog is what sets the scan going.
    dialog.run = [&scans] {
        ++scans;
        return SubDeviceRows(3);
    };
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scanning..."));
    dialog.show();
    EXPECT_TRUE(dialog.Table()->isHidden());
    EXPECT_TRUE(dialog.OkButton()->isHidden());
    // The scan runs from the event loop. The limit of 100 rounds makes a scan that never finishes
    // fail the title check instead of hanging the test.
    for (int i = 0; i < 100 && dialog.windowTitle() != QStringLiteral("Sub devices"); ++i) {
        QApplication::processEvents();
    }
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sub devices"));
    EXPECT_EQ(scans, 1);
    EXPECT_FALSE(dialog.Table()->isHidden());
    EXPECT_FALSE(dialog.OkButton()->isHidden());
    // Fatal, because item() returns null for a missing row and the lines below dereference it.
    ASSERT_EQ(dialog.Table()->rowCount(), 2) << "the device at 65 has no row";
    EXPECT_EQ(dialog.Table()->item(0, 4)->text(), QStringLiteral("Brokmar"));
    // The first column holds the sub-device's number, 3, and not its place in the table, which is
    // 2.
    EXPECT_EQ(dialog.Table()->item(1, 0)->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.Table()->item(1, 3)->text(), QStringLiteral("64"));
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0)
                    .save(kv::ui::test::ShotsDir() + QStringLiteral("/k50-sub-devices.png")));
}

TEST_F(SubDeviceScanDialogTest, TheOverviewsSubDevicesCommandOpensTheScan) {
    kv::ui::ScriptedModalRunner runner;
    // Answers the modal dialog in advance, so the command returns without anybody pressing a
    // button.
    runner.QueueResult(QDialog::Accepted);
    OverviewPage page([] { return nullptr; }, [] {});
    page.OnCommand(OverviewPage::kCmdSubDevices);
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].objectName, QStringLiteral("subDeviceScanDialog"));
}

}  // namespace configure_panels_test
}  // namespace kv::pallas
