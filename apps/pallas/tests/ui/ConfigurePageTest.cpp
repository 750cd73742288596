// The Configure page in a sheet of its own, offscreen on an offline device object: the tabs with
// the adapter's values, the button row, the queued change report, the 4-20 mA table's cell
// editor and the burst messages' scrolling; a screenshot of every tab.

#include "configure/CQ2Config.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <string>

#include "PallasUiSupport.h"
#include "Screenshots.h"
#include "configure/CAutoBurstPanel.h"
#include "configure/CBurstMessagePanel.h"
#include "configure/CLoopCurrentPanel.h"
#include "configure/ConfigureValues.h"
#include "configure/CustomCurve.h"
#include "configure/CEventNotificationPanel.h"
#include "configure/CEventStatusDlg.h"
#include "dialogs/DialogBase.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"
#include <QListWidget>
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "overview/BurstTable.h"
#include "startup/PallasState.h"
#include "status/PageValues.h"
#include "ui/PropertySheet.h"

namespace kv::pallas {
namespace configure_page_test {

// Fills the variables of an offline device, then builds the page in a sheet. The values come first
// so that the panels have something to show; a test that changes a shown variable later has to
// refresh the panels itself.
class ConfigurePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::StartOfflinePallas());
        ASSERT_NO_FATAL_FAILURE(test::SetDeviceText("Tag", "PALLAS01"));
        ASSERT_NO_FATAL_FAILURE(test::SetDeviceText("longTag", "TANK FARM 3 ADAPTER"));
        ASSERT_NO_FATAL_FAILURE(test::SetDeviceText("Descriptor", "WIRELESS ADAPTER"));
        ASSERT_NO_FATAL_FAILURE(test::SetDeviceText("Message", "INSTALLED 2024"));
        // Day, month and years since 1900: 5, 3 and 124 show as 05 MAR 2024.
        SetConfigByteAt("Date", 0, 5);
        SetConfigByteAt("Date", 1, 3);
        SetConfigByteAt("Date", 2, 124);
        // Several values show in another form than they are stored. 0x4445 holds the letters D and
        // E and shows as Germany; 0x2C shifted right by 3 gives hardware revision 5; 160000 at
        // 32000 to the second shows as 5; a sub-device index of 0xFFFF shows as Unassigned.
        const std::pair<const char*, double> values[] = {
            {"MfgID", 101}, {"DeviceType", 205}, {"DeviceID", 123456}, {"CmdRev", 7},
            {"TxRev", 2}, {"HWRev", 0x2C}, {"SWRev", 3}, {"AssyNumber", 4711},
            {"country_code", 0x4445}, {"TV Units", 33}, {"pv_Units", 39}, {"Damping", 0.5},
            {"pv_URV", 100}, {"pv_LRV", 0}, {"var0_fault_current_upper", 21.75},
            {"var0_fault_current_lower", 3.6}, {"var0_prop_current_upper", 20.5},
            {"var0_prop_current_lower", 3.8}, {"wireless_module_manufacturer_id", 0x6016},
            {"wireless_module_device_type", 0xE0A3}, {"auto_burst_mode", 3},
            {"auto_burst_type", 1}, {"burst_setting_sub_dev_index_map_1", 0xFFFF},
            {"burst_mode_control_clone_0", 2}, {"burst_mode_command_clone_0", 9},
            {"burst_update_time_clone_0", 160000}, {"burst_max_update_time_clone_0", 1920000},
            {"burst_message_slot_device_variable_clone_0", 12.345},
            {"burst_message_slot_dev_var_units_code_clone_0", 39},
            {"burst_message_slot_dev_var_status_clone_0", 0xC0},
            // The Power, Wireless and Wired tabs check their entries when they are left.
            {"adapter_power", 4}, {"loop_power_mode", 1}, {"loop_turn_on_time_setting", 64000},
            {"loop_idle_time_setting", 320000}, {"loop_switch_cutoff_voltage", 6.5},
            {"network_id", 1229}, {"join_mode", 2}, {"radio_power_output1", 10},
            {"master_mode", 1}, {"retry_count", 3}, {"End_poll_address", 15},
            {"system_uptime", 86461},
        };
        for (const auto& [name, value] : values) {
            SetConfigNumber(name, value);
        }
        // Row r pairs 4.0 + 0.5 * (r - 1) mA with 3.125 * (r - 1), so row 1 is 4.0 and 0, row 3 is
        // 5.0 and 6.25, and row 32 is 19.5 and 96.875.
        for (int r = 1; r <= 32; ++r) {
            SetConfigNumber("pv_lookup_ma_value" + std::to_string(r), 4.0 + 0.5 * (r - 1));
            SetConfigNumber("pv_lookup_eng_value" + std::to_string(r), 3.125 * (r - 1));
        }
        // Three burst messages, set before the page is built; one test counts a panel for each.
        ResetBurstTable(3);
        m_page = new CQ2Config({});
        m_sheet.AddPage(m_page);
        m_sheet.Create();
        m_sheet.SetActivePage(m_page);
        m_sheet.resize(1000, 640);
    }
    // The burst table and the device object are shared by the tests, so both are put back.
    void TearDown() override {
        ResetBurstTable(0);
        CHartDevice::DestroyInstance();
    }
    void Shot(const char* name) {
        EXPECT_TRUE(kv::ui::test::Render(m_sheet, 1.0)
                        .save(kv::ui::test::ShotsDir() + QStringLiteral("/i49-%1.png").arg(name)));
    }

    // The sub-device list's waits of a second pass on a fast clock.
    kv::platform::FastTimeSource m_clock{1000.0};
    // Members are destroyed in reverse order, so the sheet is gone before the notifier and the
    // clock it runs on.
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::PropertySheet m_sheet{QStringLiteral("Configure test")};
    CQ2Config* m_page = nullptr;
};

TEST_F(ConfigurePageTest, EveryTabShowsTheAdaptersValues) {
    // One name for each tab in tab order, used in the file name; a tab added to kConfigureTabs
    // needs a name here, or the loop reads past the array.
    const char* names[] = {"power", "wireless", "wired", "loop-current", "burst", "events",
                           "adapter-info", "time"};
    for (int tab = 0; tab < kConfigureTabs; ++tab) {
        m_page->Tabs()->setCurrentIndex(tab);
        // Runs what the change of tab has queued before the model is asked and the picture is
        // taken.
        QApplication::processEvents();
        EXPECT_EQ(m_page->Model().CurrentTab(), tab);
        Shot(names[tab]);
    }
    auto* tag = m_page->findChild<QLineEdit*>(QStringLiteral("infoTag"));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->text().toStdString(), "PALLAS01");
    EXPECT_EQ(m_page->findChild<QComboBox*>(QStringLiteral("infoCountry"))->currentText().toStdString(),
              "Germany");
    EXPECT_EQ(m_page->findChild<QLineEdit*>(QStringLiteral("infoField7"))->text().toStdString(), "5")
        << "hardware revision";
    EXPECT_EQ(m_page->findChild<QLineEdit*>(QStringLiteral("infoDate"))->text().toStdString(),
              "05 MAR 2024");
}

TEST_F(ConfigurePageTest, ConfigureIOOpensTheIOConfigureDialogOverThePage) {
    kv::ui::ScriptedModalRunner runner;
    bool combosEnabled = false;
    // The callback runs while the dialog is open. The state of the box is copied out there, so
    // that it can be checked after the dialog has closed.
    runner.QueueResult(IDCANCEL, [&combosEnabled](QDialog& d) {
        combosEnabled = d.findChild<QComboBox*>(kv::dialogs::ControlName(1060))->isEnabled();
    });
    // Setup mode on an adapter whose option byte 0 says the output switches are fitted.
    SetConfigByteAt("OptionConfig", 0, 0x08);
    m_page->Legacy().EnableControls(true);
    m_page->Legacy().OnConfigureIO();
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].objectName, QStringLiteral("ioConfigDialog"));
    EXPECT_EQ(runner.Records()[0].title, QStringLiteral("I/O Configure"));
    EXPECT_EQ(runner.Records()[0].parentWindow, m_page->window()->objectName());
    EXPECT_TRUE(combosEnabled);
    EXPECT_FALSE(m_page->Legacy().Modified()) << "Cancel changes nothing";
}

TEST_F(ConfigurePageTest, TheButtonRowFollowsTheTab) {
    m_page->Tabs()->setCurrentIndex(kTabBurst);
    EXPECT_EQ(m_page->ApplyButton()->text().toStdString(), "Apply Burst Msg");
    // isHidden tells what was done to the button itself, whether or not the sheet is on screen.
    EXPECT_FALSE(m_page->AutoBurstButton()->isHidden());
    EXPECT_LT(m_page->ReadButton()->x(), m_page->AutoBurstButton()->x());
    EXPECT_LT(m_page->AutoBurstButton()->x(), m_page->ApplyButton()->x());
    EXPECT_LT(m_page->ApplyButton()->x(), m_page->ApplyAllButton()->x());
    m_page->Tabs()->setCurrentIndex(kTabAdapterInfo);
    QApplication::processEvents();
    EXPECT_EQ(m_page->ApplyButton()->text().toStdString(), "Apply");
    EXPECT_TRUE(m_page->AutoBurstButton()->isHidden());
    // No entry was edited, so there is nothing to apply.
    EXPECT_FALSE(m_page->ApplyButton()->isEnabled());
}

// A change report marks the tab that is visible when it is handled, not the one that was edited,
// so the event loop must run before a test looks at the marks.
TEST_F(ConfigurePageTest, AnEditMarksTheVisibleTabWhenItsReportArrives) {
    m_page->Tabs()->setCurrentIndex(kTabAdapterInfo);
    m_page->findChild<QLineEdit*>(QStringLiteral("infoTag"))->setText(QStringLiteral("NEW"));
    EXPECT_FALSE(m_page->Model().Modified(kTabAdapterInfo)) << "the report is queued";
    // The tab changes before the report is handled: it marks the tab now visible.
    m_page->Tabs()->setCurrentIndex(kTabLoopCurrent);
    QApplication::processEvents();
    EXPECT_TRUE(m_page->Model().Modified(kTabLoopCurrent));
    EXPECT_FALSE(m_page->Model().Modified(kTabAdapterInfo));
    EXPECT_TRUE(m_page->ApplyButton()->isEnabled());
    EXPECT_TRUE(m_page->ApplyAllButton()->isEnabled());
}

TEST_F(ConfigurePageTest, TheTableCellEditorTakesNumbersOnly) {
    m_page->Tabs()->setCurrentIndex(kTabLoopCurrent);
    // The cast relies on this tab's widget being the loop current panel.
    auto* panel = static_cast<CLoopCurrentPanel*>(m_page->PanelWidget(kTabLoopCurrent));
    panel->EditCell(0, 0);
    EXPECT_TRUE(panel->CellEditor()->isHidden()) << "the Index column opens no editor";
    // Row 2 is the third row, 4.0 + 0.5 * 2 mA, shown with two decimals.
    panel->EditCell(2, 1);
    EXPECT_EQ(panel->CellEditor()->text().toStdString(), "5.00");
    // A text that only begins like a number: the whole of it has to parse, or 0 would be taken.
    panel->CellEditor()->setText(QStringLiteral("0abc"));
    EXPECT_FALSE(panel->EndCellEdit());
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Please enter a number.");
    EXPECT_EQ(panel->Table()->item(2, 1)->text().toStdString(), "5.00") << "the cell keeps its text";
    EXPECT_FALSE(panel->CellEditor()->isHidden()) << "the editor stays";
    // 5 and 5.00 are the same number, but the comparison is made on the texts, so this counts as
    // an edit.
    panel->CellEditor()->setText(QStringLiteral("5"));
    EXPECT_TRUE(panel->EndCellEdit());
    EXPECT_EQ(panel->Table()->item(2, 1)->text().toStdString(), "5");
    QApplication::processEvents();
    EXPECT_TRUE(m_page->Model().Modified(kTabLoopCurrent)) << "the texts differ: a change";
}

TEST_F(ConfigurePageTest, BurstMessagesShowTheirRecordsAndScroll) {
    m_page->Tabs()->setCurrentIndex(kTabBurst);
    QApplication::processEvents();
    CAutoBurstPanel* burst = m_page->BurstPanel();
    ASSERT_EQ(burst->MessagePanels().size(), 3U);
    CBurstMessagePanel* first = burst->MessagePanels()[0];
    CBurstMessagePanel* second = burst->MessagePanels()[1];
    EXPECT_EQ(second->SubDevice()->currentText().toStdString(), "Unassigned") << "0xFFFF";
    EXPECT_TRUE(second->IsSubDeviceUnassigned());
    // Stored command 9 is the fourth item of the list.
    EXPECT_EQ(first->Command()->currentIndex(), 3);
    EXPECT_EQ(first->UpdatePeriod()->text().toStdString(), "5");
    EXPECT_EQ(first->QualityLabel()->text().toStdString(), "Quality: Good");
    EXPECT_FALSE(burst->ScrollBar()->isHidden());
    const int h = burst->PanelHeight();
    EXPECT_EQ(burst->ScrollBar()->maximum(), 3 * h);
    // Measured in the burst panel's own coordinates, so the move shows whichever inner widget is
    // scrolled.
    const int y = first->mapTo(burst, QPoint(0, 0)).y();
    // A line step is half a message panel, so two down and one up end where one down did.
    burst->ScrollMessages(BurstScroll::LineDown, 0);
    EXPECT_EQ(burst->ScrollPosition(), h / 2);
    EXPECT_EQ(first->mapTo(burst, QPoint(0, 0)).y(), y - h / 2);
    burst->ScrollMessages(BurstScroll::LineDown, 0);
    burst->ScrollMessages(BurstScroll::LineUp, 0);
    EXPECT_EQ(burst->ScrollPosition(), h / 2);
}

TEST_F(ConfigurePageTest, TheEventTabShowsEventZeroAndItsStatusDialog) {
    SetConfigNumber("event_status_notification_0", 0x62);  // enabled; device status and more status pending
    ASSERT_NO_FATAL_FAILURE(test::SetDeviceText("DATE_OF_FIRST_UNACK_EVENT_0", "05/03/2024"));
    // Item n of a list is byte n / 8, bit n % 8, counted from the list's first byte. Byte 15 with
    // 0x01 is item 48 of list 1, which starts at byte 9; byte 24 with 0x80 is item 55 of list 2,
    // which starts at byte 18.
    SetConfigByteAt("command_48_data_0", 15, 0x01);
    SetConfigByteAt("event_mask_0", 24, 0x80);
    SetConfigNumber("sub_dev_index_map", 0xFFFF);
    // The page was built in SetUp, before these values were set, so its panels have to read them
    // again.
    m_page->RefreshAllPanels();
    m_page->Tabs()->setCurrentIndex(kTabEvents);
    QApplication::processEvents();
    CEventNotificationPanel* events = m_page->EventPanel();
    EXPECT_EQ(events->CurrentEvent(), 0);
    EXPECT_EQ(events->List(2)->item(55)->checkState(), Qt::Checked);
    EXPECT_EQ(events->List(2)->item(55)->text().toStdString(), "Fld dev stat23-8");
    EXPECT_EQ(events->SubDevice()->currentText().toStdString(), "Unassigned")
        << "0xFFFF selects the last item";
    // The dialog is given the event tab's model, so both work on the same event.
    CEventStatusDlg dialog(events->Model(), m_page);
    EXPECT_FALSE(dialog.Lamp(0)->IsLit());
    EXPECT_TRUE(dialog.Lamp(1)->IsLit());
    EXPECT_TRUE(dialog.Lamp(2)->IsLit());
    EXPECT_EQ(dialog.Date()->text().toStdString(), "05/03/2024");
    EXPECT_EQ(dialog.List(1)->item(48)->checkState(), Qt::Checked);
    EXPECT_FALSE(dialog.List(1)->item(48)->flags().testFlag(Qt::ItemIsEnabled)) << "read-only";
    dialog.show();
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0)
                    .save(kv::ui::test::ShotsDir() + QStringLiteral("/i49-event-status.png")));
}

// Adds a curve of ten points to the device and a runner that answers the dialogs; the points are
// copied before an edit and compared after it.
class CustomCurveTest : public ConfigurePageTest {
protected:
    void SetCurve() {
        // The curve reaches 255 at its fourth point, and the points after it repeat that value.
        const std::uint8_t x[] = {64, 128, 192, 255, 255, 255, 255, 255, 255, 255};
        const std::uint8_t y[] = {32, 96, 200, 255, 255, 255, 255, 255, 255, 255};
        for (int i = 0; i < 10; ++i) {
            SetConfigByteAt("Charact Xpoint", i, x[i]);
            SetConfigByteAt("Charact Ypoint", i, y[i]);
        }
    }
    std::vector<std::uint8_t> Points(const char* name) {
        std::vector<std::uint8_t> values;
        for (int i = 0; i < 10; ++i) {
            values.push_back(PageByteAt(name, i));
        }
        return values;
    }
    kv::ui::ScriptedModalRunner m_runner;
};

TEST_F(CustomCurveTest, TheRealPluginEditsTheCurve) {
    SetCurve();
    const auto x = Points("Charact Xpoint");
    // OK is pressed without an edit, so the result is Unchanged and the points stay as they were.
    m_runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    EXPECT_EQ(EditCustomCurve(m_page), CurveEditResult::Unchanged);
    EXPECT_EQ(m_runner.Unexpected(), 0);
    EXPECT_EQ(Points("Charact Xpoint"), x);
    EXPECT_EQ(CustomCurve().savedX[1], 128);
    m_runner.QueueResult(QDialog::Rejected, [](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    // Changed between the two edits: the second one copies 100, so a later restore brings back 100
    // and not the 128 of the first.
    SetConfigByteAt("Charact Xpoint", 1, 100);
    EXPECT_EQ(EditCustomCurve(m_page), CurveEditResult::Cancelled);
    EXPECT_EQ(Points("Charact Xpoint")[1], 100) << "cancelled: nothing changes";
    RestoreCurvePoints();
    EXPECT_EQ(Points("Charact Xpoint")[1], 100) << "the copies of before the last edit";
}

TEST_F(CustomCurveTest, WithoutThePluginItIsToldAndNothingChanges) {
    SetCurve();
    const auto y = Points("Charact Ypoint");
    // The second argument names the plugin, and this one does not exist. No dialog may be opened
    // then, which the empty record list shows.
    EXPECT_EQ(EditCustomCurve(m_page, "NoSuchCurveEditor"), CurveEditResult::NotInstalled);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kCurveModuleMissing);
    EXPECT_EQ(Points("Charact Ypoint"), y);
    EXPECT_TRUE(m_runner.Records().empty());
}

}  // namespace configure_page_test
}  // namespace kv::pallas
