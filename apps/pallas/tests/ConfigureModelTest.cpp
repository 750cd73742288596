/*
 * Checks the Configure page's model in two settings. With recording panels and no device, the
 * tests follow the modified flag of each tab, the buttons derived from those flags, and the order
 * in which panels are validated and applied. With the simulated adapter, they compare the commands
 * that the configuration read and Apply All put on the line. Change reports go to the visible tab,
 * so a test selects a tab before it reports a change, and an answer for the Apply All question is
 * queued before the call.
 */
#include "configure/ConfigureModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigureLineTest.h"
#include "configure/AdapterInfoModel.h"
#include "configure/ConfigurePanel.h"
#include "configure/ConfigureValues.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::pallas {
namespace configure_model_test {

// A panel that records what the page asked of it and answers as told.
class RecordingPanel final : public ConfigurePanel {
public:
    // The panels share one log, so it shows the order of calls across tabs and not only within one
    // panel.
    RecordingPanel(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void UpdateFromDevice(bool read) override { m_log.push_back(m_name + (read ? ".read" : ".show")); }
    bool ValidateEntries() override {
        m_log.push_back(m_name + ".validate");
        return valid;
    }
    // Gives the same answer as ValidateEntries but logs another word, so a test can tell the check
    // on leaving a tab from the validation in Apply All.
    bool CheckEntries() override {
        m_log.push_back(m_name + ".check");
        return valid;
    }
    bool ApplyToDevice() override {
        m_log.push_back(m_name + ".apply");
        return applies;
    }
    bool ApplyAllToDevice() override {
        m_log.push_back(m_name + ".applyAll");
        return applies;
    }
    bool ApplyAutoBurst() override {
        m_log.push_back(m_name + ".autoBurst");
        return applies;
    }
    bool valid = true;
    bool applies = true;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// The Adapter Information panel's model behind the panel interface, entries as last shown.
class AdapterInfoModelPanel final : public ConfigurePanel {
public:
    // Replaces all entries with what the model shows, so a test that edits an entry must do it
    // after this call.
    void UpdateFromDevice(bool /*read*/) override { entries = model.Show(); }
    bool ValidateEntries() override { return model.ValidateEntries(entries); }
    bool ApplyToDevice() override { return model.ApplyToDevice(entries); }
    AdapterInfoModel model;
    AdapterInfoEntries entries;
};

// Gives each tab but Time a recording panel. The model gets plain pointers while m_panels owns the
// panels, and m_panels is declared before the model so that the panels are destroyed after it.
class ConfigureFlagTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int tab = 0; tab < kConfigureTabs; ++tab) {
            if (tab != kTabTime) {
                m_panels.push_back(std::make_unique<RecordingPanel>(kConfigureTabCaptions[tab], m_log));
                m_model.SetPanel(tab, m_panels.back().get());
            }
        }
        m_model.Initialise();
    }
    // The cast holds because SetUp registers only RecordingPanel objects. It must not be called
    // for kTabTime, which has no panel here.
    RecordingPanel& PanelOf(int tab) { return *static_cast<RecordingPanel*>(m_model.Panel(tab)); }

    kv::platform::ScriptedNotifier m_notifier;
    std::vector<std::string> m_log;
    std::vector<std::unique_ptr<RecordingPanel>> m_panels;
    ConfigureModel m_model;
};

// The report carries only a bool and no sender, so the model can only book it on the visible tab.
// Apply depends on that tab's flag alone, while Apply All stays enabled as long as another tab is
// flagged, as the switch to Power shows.
TEST_F(ConfigureFlagTest, AChangeReportMarksTheVisibleTabWhoeverSentIt) {
    m_model.SelectTab(kTabEvents);
    // A report that was queued by the burst panel arrives while Event Notification is shown.
    m_model.OnPanelModified(true);
    EXPECT_TRUE(m_model.Modified(kTabEvents));
    EXPECT_FALSE(m_model.Modified(kTabBurst));
    EXPECT_TRUE(m_model.Buttons().applyEnabled);
    EXPECT_TRUE(m_model.Buttons().applyAllEnabled);
    EXPECT_FALSE(m_model.Buttons().autoBurstEnabled) << "only on the burst tab";
    m_model.SelectTab(kTabPower);
    EXPECT_FALSE(m_model.Buttons().applyEnabled) << "Apply follows the visible tab's flag";
    EXPECT_TRUE(m_model.Buttons().applyAllEnabled);
    m_model.SelectTab(kTabEvents);
    m_model.OnPanelModified(false);
    EXPECT_FALSE(m_model.Modified(kTabEvents));
    EXPECT_FALSE(m_model.Buttons().applyAllEnabled);
}

TEST_F(ConfigureFlagTest, TheBurstTabHasItsOwnButtonRow) {
    m_model.SelectTab(kTabBurst);
    const ConfigureButtons& b = m_model.Buttons();
    EXPECT_EQ(b.applyText, "Apply Burst Msg");
    EXPECT_TRUE(b.autoBurstShown);
    EXPECT_TRUE(b.readAtOwnPlace) << "the row reads Read, Apply Auto Burst, Apply Burst Msg, Apply All";
    m_model.OnPanelModified(true);
    EXPECT_TRUE(m_model.Buttons().autoBurstEnabled);
    m_model.ApplyAutoBurst();
    EXPECT_FALSE(m_model.Modified(kTabBurst)) << "cleared whatever the result";
    EXPECT_FALSE(m_model.Buttons().autoBurstEnabled);
    m_model.SelectTab(kTabLoopCurrent);
    EXPECT_EQ(m_model.Buttons().applyText, "Apply");
    EXPECT_FALSE(m_model.Buttons().autoBurstShown);
    EXPECT_FALSE(m_model.Buttons().readAtOwnPlace);
}

// Leaving a tab checks its entries without storing them: only the tab's Apply stores them.
TEST_F(ConfigureFlagTest, LeavingPowerWirelessOrWiredChecksTheirEntriesButStillSwitches) {
    for (const int tab : {kTabPower, kTabWireless, kTabWired}) {
        m_model.SelectTab(tab);
        // The panel now refuses its entries, yet the switch must go through: the check's result
        // does not hold the user on the tab.
        PanelOf(tab).valid = false;
        m_log.clear();
        m_model.SelectTab(kTabAdapterInfo);
        EXPECT_EQ(m_log, std::vector<std::string>{std::string(kConfigureTabCaptions[tab]) + ".check"});
        EXPECT_EQ(m_model.CurrentTab(), kTabAdapterInfo);
    }
    m_log.clear();
    m_model.SelectTab(kTabPower);
    EXPECT_TRUE(m_log.empty()) << "other tabs are only hidden";
}

TEST_F(ConfigureFlagTest, AFailedApplyKeepsTheFlagAndTheButton) {
    m_model.SelectTab(kTabLoopCurrent);
    m_model.OnPanelModified(true);
    PanelOf(kTabLoopCurrent).applies = false;
    EXPECT_FALSE(m_model.ApplyPanel());
    EXPECT_TRUE(m_model.Modified(kTabLoopCurrent));
    EXPECT_TRUE(m_model.Buttons().applyEnabled);
    PanelOf(kTabLoopCurrent).applies = true;
    EXPECT_TRUE(m_model.ApplyPanel());
    EXPECT_FALSE(m_model.Modified(kTabLoopCurrent));
    EXPECT_FALSE(m_model.Buttons().applyEnabled);
    EXPECT_FALSE(m_model.Buttons().applyAllEnabled);
}

TEST_F(ConfigureFlagTest, ReadUsesTheVisiblePanelsReadAndClearsItsFlag) {
    m_model.SelectTab(kTabEvents);
    m_model.OnPanelModified(true);
    m_log.clear();
    m_model.Read();
    EXPECT_EQ(m_log, std::vector<std::string>{"Event Notification.read"});
    EXPECT_FALSE(m_model.Modified(kTabEvents));
    EXPECT_TRUE(m_model.Buttons().readEnabled);
}

// Adapter Information is validated and applied before the other tabs are looked at. With Wireless
// bad, its values have therefore already been applied when the run stops, whereas a bad Adapter
// Information tab stops it before anything is applied.
TEST_F(ConfigureFlagTest, ApplyAllStopsAtTheFirstBadTabInItsOrder) {
    struct Case {
        int badTab;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {kTabAdapterInfo, {"Adapter Information.validate"}},
        {kTabWireless,
         {"Adapter Information.validate", "Adapter Information.apply", "Power.validate",
          "Wireless.validate"}},
    };
    for (const Case& c : cases) {
        PanelOf(c.badTab).valid = false;
        m_model.SelectTab(kTabLoopCurrent);
        m_model.OnPanelModified(true);
        // Cleared after SelectTab, because leaving a tab can log a check of its own.
        m_log.clear();
        m_notifier.QueueAnswer(IDOK);
        m_model.ApplyAll();
        EXPECT_EQ(m_log, c.log);
        EXPECT_EQ(m_model.CurrentTab(), c.badTab) << "the bad tab is shown";
        EXPECT_TRUE(m_model.Modified(kTabLoopCurrent));
        // Made valid again, or the next case would stop at this tab instead of its own.
        PanelOf(c.badTab).valid = true;
    }
}

TEST_F(ConfigureFlagTest, ApplyAllAppliesTheFlaggedTabsAndDisablesBothButtonsAfterAFailure) {
    // The tabs are flagged in another order than the expected log has, which shows that Apply All
    // follows its own order and not that of the changes.
    for (const int tab : {kTabEvents, kTabBurst, kTabLoopCurrent}) {
        m_model.SelectTab(tab);
        m_model.OnPanelModified(true);
    }
    PanelOf(kTabBurst).applies = false;
    m_log.clear();
    m_notifier.QueueAnswer(IDOK);
    m_model.ApplyAll();
    // Power, Wireless and Wired are validated though they have no flag, and are not applied. The
    // failure of Burst Settings does not end the run: Event Notification is still applied after
    // it.
    EXPECT_EQ(m_log, (std::vector<std::string>{
                         "Adapter Information.validate", "Adapter Information.apply",
                         "Power.validate", "Wireless.validate", "Wired.validate",
                         "4-20mA.applyAll", "Burst Settings.applyAll",
                         "Event Notification.applyAll"}));
    EXPECT_TRUE(m_model.Modified(kTabBurst)) << "the failed tab keeps its flag";
    EXPECT_FALSE(m_model.Modified(kTabEvents));
    EXPECT_FALSE(m_model.Buttons().applyEnabled);
    // Apply All is disabled here although the burst tab is still flagged, so after a failed run
    // the button does not simply mirror the flags.
    EXPECT_FALSE(m_model.Buttons().applyAllEnabled);
    m_model.SelectTab(kTabBurst);
    m_model.OnPanelModified(true);
    EXPECT_TRUE(m_model.Buttons().applyEnabled) << "the next change enables them again";
    EXPECT_TRUE(m_model.Buttons().applyAllEnabled);
}

TEST_F(ConfigureFlagTest, ApplyAllCancelledDoesNothing) {
    m_model.OnPanelModified(true);
    m_log.clear();
    m_notifier.QueueAnswer(IDCANCEL);
    m_model.ApplyAll();
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kApplyAllQuestion);
    EXPECT_TRUE(m_log.empty());
    // No tab was selected before the report, so this also shows that Power is the visible tab
    // after Initialise.
    EXPECT_TRUE(m_model.Modified(kTabPower));
}

TEST_F(ConfigureFlagTest, RefreshesShowEveryPanelOrOnlyTheVisibleOne) {
    m_model.OnPanelModified(true);
    m_model.RefreshAllPanels(true);
    EXPECT_EQ(m_log.size(), 7U) << "every panel but Time's, which has none yet";
    EXPECT_FALSE(m_model.Modified(kTabPower));
    m_model.SelectTab(kTabEvents);
    m_log.clear();
    m_model.RefreshCurrentTab(true);
    EXPECT_TRUE(m_log.empty()) << "the current-tab refresh leaves Event Notification alone";
    m_model.SelectTab(kTabBurst);
    m_log.clear();
    m_model.RefreshCurrentTab(false);
    EXPECT_TRUE(m_log.empty()) << "nothing while the page is not active";
    m_model.RefreshCurrentTab(true);
    // The log says show and not read: this refresh asks the panel to display without a read from
    // the device.
    EXPECT_EQ(m_log, std::vector<std::string>{"Burst Settings.show"});
}

// Against the adapter model.
class ConfigureDeviceTest : public test::ConfigureLineTest {
protected:
    // The configuration is read first so that the panel has device values to show, then the date
    // entry is replaced. The wire is cleared last, so each test sees only its own requests.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
        m_model.SetPanel(kTabAdapterInfo, &m_info);
        m_model.SetPanel(kTabTime, nullptr);
        m_model.Initialise();
        ReadConfigurationData(ConfigureFrame{});
        m_info.UpdateFromDevice(false);
        m_info.entries.date = "05/03/2024";
        ClearWire();
    }

    AdapterInfoModelPanel m_info;
    ConfigureModel m_model;
};

TEST_F(ConfigureDeviceTest, TheConfigurationIsReadInItsOrder) {
    std::vector<std::string> lamp;
    ConfigureFrame frame;
    // The lamp is set once per request, starting unlit. With alternating states, the last of the
    // 28 requests leaves it lit, which the checks on the first, second and last entries confirm.
    frame.lamp = [&lamp](bool lit) { lamp.push_back(lit ? "lit" : "unlit"); };
    ReadConfigurationData(frame);
    const std::vector<test::WireRequest> expected = {
        {128, -1, false}, {146, -1, false}, {154, -1, false}, {31, 772, false},
        {31, 774, false}, {31, 798, false}, {159, -1, false}, {7, -1, false},
        {74, -1, false},  {134, -1, false}, {15, -1, false},  {170, -1, false},
        {176, -1, false}, {176, -1, false}, {176, -1, false}, {176, -1, false},
        {176, -1, false}, {176, -1, false}, {176, -1, false}, {176, -1, false},
        {31, 512, false}, {142, -1, false}, {169, -1, false}, {140, -1, false},
        {168, -1, false}, {31, 64512, false}, {138, -1, false}, {190, -1, false}};
    EXPECT_EQ(WireByData(), expected);
    // Command 176 goes out eight times and differs only in its data, so the first data byte is
    // checked to run from 1 to 8.
    EXPECT_EQ(FirstBytesOf(176), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(lamp.size(), expected.size());
    EXPECT_EQ(lamp.front(), "unlit");
    EXPECT_EQ(lamp[1], "lit");
    EXPECT_EQ(lamp.back(), "lit");
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(ConfigureDeviceTest, AFailedReadEndsItWithTheStatusText) {
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    ReadConfigurationData(ConfigureFrame{});
    // The fault is lifted before the checks, so an assertion that returns early cannot leave the
    // line without replies.
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    const auto wire = Wire();
    ASSERT_FALSE(wire.empty());
    // The loop accepts repeats of command 128, since the server may send a request again when no
    // reply comes.
    for (const test::WireRequest& r : wire) {
        EXPECT_EQ(r.command, 128) << "nothing after the failed command";
    }
}

// Time has a null panel, but its flag belongs to the model and can still be set. Apply All clears
// it without a command, so the whole list comes from Adapter Information, which is written
// although it was not flagged.
TEST_F(ConfigureDeviceTest, ApplyAllWithOnlyTimeFlaggedWritesAdapterInformationAndClearsTime) {
    m_model.SelectTab(kTabTime);
    m_model.OnPanelModified(true);
    m_notifier.QueueAnswer(IDOK);
    m_model.ApplyAll();
    EXPECT_FALSE(m_model.Modified(kTabTime));
    EXPECT_EQ(Commands(), (std::vector<int>{143, 22, 18, 17, 19, 31, 53})) << "Time sends nothing";
}

TEST_F(ConfigureDeviceTest, ApplyAllOnAWriteProtectedAdapterStopsAfterAdapterInformation) {
    m_model.SelectTab(kTabTime);
    m_model.OnPanelModified(true);
    m_model.SelectTab(kTabLoopCurrent);
    m_model.OnPanelModified(true);
    m_info.entries.writeProtect = 1;  // "Enabled"
    m_notifier.QueueAnswer(IDOK);
    m_model.ApplyAll();
    // The same seven commands as in the test above, but 143 now comes last instead of first, so
    // the other six go out before it.
    EXPECT_EQ(Commands(), (std::vector<int>{22, 18, 17, 19, 31, 53, 143}));
    // Time would be cleared without any command, so its remaining flag shows that the run ended
    // before the flagged tabs were reached.
    EXPECT_TRUE(m_model.Modified(kTabTime));
    EXPECT_TRUE(m_model.Modified(kTabLoopCurrent));
    EXPECT_FALSE(m_model.Modified(kTabAdapterInfo));
}

}  // namespace configure_model_test
}  // namespace kv::pallas
