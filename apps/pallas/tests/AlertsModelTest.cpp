/*
 * Checks how alert states become rows, how a failed read is shown and how ticked alerts are
 * cleared. Decoding tests run offline, where they set the state variables by hand and ReadCycle
 * decodes them. The other tests run against a simulated line with chosen alerts and can inject
 * faults. A recording view captures what the model reports, and the boxes and wire traffic are
 * compared with it.
 */
#include "status/AlertsModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::pallas {
namespace alerts_model_test {

// Most calls overwrite the last value, but the timer calls are appended to a list, so a test can
// check their order as well as the final state.
class RecordingAlertsView final : public AlertsView {
public:
    void ShowGlobalStatus(bool o, bool a) override {
        occurred = o;
        active = a;
    }
    void ShowRows(const std::vector<AlertRow>& rows) override { shown = rows; }
    void EnableSelection(bool enable) override { selection = enable; }
    void SetReadTimer(bool running) override { timers.push_back(running); }

    bool occurred = false;
    bool active = false;
    bool selection = false;
    std::vector<AlertRow> shown;
    std::vector<bool> timers;
};

class AlertsModelTest : public test::PallasLineTest {
protected:
    // The result is used without a null test, so the name must be one the loaded map has.
    static void SetByte(const std::string& name, std::uint8_t value) {
        kv::devframework::FindDeviceVariable(name.c_str(), true)->SetValue(&value, 1);
    }
    static void SetText(const std::string& name, const char* text) {
        ASSERT_TRUE(kv::devframework::FindDeviceVariable(name.c_str(), true)->UpdateAt(0, text));
    }
    // Offline the reads change no variable, so the test's states are what the cycle decodes.
    void StartOffline(std::uint8_t mfgId) {
        ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, true));
        SetIdentity(mfgId, 205);
        // Every alert starts clear, so the rows after a cycle come only from the states a test
        // sets itself.
        for (int i = 0; i < kAlertCount; ++i) {
            SetByte("alert_status" + std::to_string(i), 0);
        }
    }
    // Finds a row by its alert number, since its position depends on which other alerts are
    // listed. Use the pointer before the next ReadCycle, which may change the rows.
    const AlertRow* RowOf(int alert) const {
        for (const AlertRow& row : m_alerts.Rows()) {
            if (row.alert == alert) {
                return &row;
            }
        }
        return nullptr;
    }

    // The view is declared before the model because the model is constructed with it; members are
    // built in this order and destroyed in reverse.
    RecordingAlertsView m_view;
    AlertsModel m_alerts{m_view};
};

// For a case that is not listed there is no row to compare, so red and description have no effect.
struct AlertCase {
    const char* name;
    std::uint8_t mfgId;
    int alert;
    std::uint8_t state;
    bool listed;
    bool red;
    const char* description;
};

class AlertsDecodeTest : public AlertsModelTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(AlertsDecodeTest, AStateListsTheAlertWithItsColourAndText) {
    const AlertCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOffline(c.mfgId));
    SetByte("alert_status" + std::to_string(c.alert), c.state);
    // Offline the detail read copies the shared detail variables into the alert's own.
    SetText("alert_start_date", "01/02/2026");
    SetText("alert_start_time", "10:11:12");
    m_alerts.ReadCycle();
    const AlertRow* row = RowOf(c.alert);
    ASSERT_EQ(row != nullptr, c.listed);
    EXPECT_EQ(m_view.selection, c.listed);
    // One cycle stops the read timer at its start and arms it again at its end, also when it finds
    // no alert.
    EXPECT_EQ(m_view.timers, (std::vector<bool>{false, true}));
    if (row == nullptr) {
        return;
    }
    EXPECT_EQ(row->background, c.red ? kAlertActiveBackground : kAlertBackground);
    EXPECT_EQ(row->name, AlertTable()[static_cast<std::size_t>(c.alert)].name);
    EXPECT_EQ(row->description, c.description);
    EXPECT_EQ(row->start.substr(0, 10), "01/02/2026");
    EXPECT_FALSE(row->ticked);
}

// Only the two low bits of a state count: 0xFD ends in binary 01 and so reads as 0x01, occurred
// but not active. For a two-state alert 0x03 is active and red, 0x01 is past and not red, and 0x02
// is not listed. An occurrence-only alert such as 5 is listed for 0x02 and 0x03 alike and is never
// red. The identity selects the wording: 101 gives texts with PALLAS, 224 gives LANCET.
const AlertCase kAlertCases[] = {
    {"TwoStateActive", 101, 0, 0x03, true, true,
     "The direct power voltage is currently outside of the permitted range for proper "
     "operation"},
    {"TwoStateOccurred", 101, 0, 0x01, true, false,
     "The direct power voltage was outside of the permitted range for proper operation"},
    {"TwoStateBitsTwo", 101, 0, 0x02, false, false, ""},
    {"HigherBitsIgnored", 101, 16, 0xFD, true, false, "The radio module was malfunctioning"},
    {"OccurrenceOnlyNeverRed", 101, 5, 0x03, true, false,
     "The PALLAS has experienced a stack overflow"},
    {"OccurrenceOnlyBitsTwo", 101, 5, 0x02, true, false,
     "The PALLAS has experienced a stack overflow"},
    {"Clear", 101, 19, 0x00, false, false, ""},
    {"LancetOccurred", 224, 5, 0x01, true, false, "The LANCET has experienced a stack overflow"},
    {"LancetActive", 224, 15, 0x03, true, true,
     "The LANCET has failed to join the WirelessHART Network"},
    {"LancetSameTextWithoutName", 224, 1, 0x01, true, false,
     "The loop current was outside the permitted range for proper operation"},
};

INSTANTIATE_TEST_SUITE_P(States, AlertsDecodeTest, ::testing::ValuesIn(kAlertCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlertsModelTest, AnAlertThatEndsKeepsItsRowAndTickTurnsWhiteAndGainsItsStopTime) {
    ASSERT_NO_FATAL_FAILURE(StartOffline(101));
    SetByte("alert_status3", 0x03);
    SetByte("alert_status9", 0x01);
    // The stop time is filled in before the first cycle, so the empty stop text checked below
    // comes from the alert's active state and not from missing data.
    SetText("alert_stop_date", "03/04/2026");
    SetText("alert_stop_time", "05:06:07");
    m_alerts.ReadCycle();
    ASSERT_EQ(m_alerts.Rows().size(), 2U);
    EXPECT_TRUE(RowOf(3)->stop.empty()) << "an active alert has no stop time";
    // SetTicked takes a row position, not an alert number: row 0 holds alert 3 and row 1 holds
    // alert 9.
    m_alerts.SetTicked(0, true);
    // Going from 0x03 to 0x01 ends the alert but keeps its occurrence, so the row is updated in
    // place. The later 0x00 removes it and moves alert 9 up to row 0.
    SetByte("alert_status3", 0x01);
    m_alerts.ReadCycle();
    ASSERT_EQ(m_alerts.Rows().size(), 2U);
    const AlertRow& row = m_alerts.Rows()[0];
    EXPECT_EQ(row.alert, 3);
    EXPECT_TRUE(row.ticked);
    EXPECT_EQ(row.background, kAlertBackground);
    // Nineteen characters are the date (10), a blank and the time (8).
    EXPECT_EQ(row.stop.substr(0, 19), "03/04/2026 05:06:07");
    EXPECT_EQ(row.description,
              "The power mode detected on the inputs for the PALLAS previously did not match the "
              "power mode configuration settings");
    SetByte("alert_status3", 0x00);
    m_alerts.ReadCycle();
    ASSERT_EQ(m_alerts.Rows().size(), 1U);
    EXPECT_EQ(m_alerts.Rows()[0].alert, 9);
}

TEST_F(AlertsModelTest, TheReadCycleListsTheDevicesAlertsWithTheirTimes) {
    // The alerts are set before Start so that the simulated device has them from its first reply.
    m_options.alerts = {2, 5, 15};
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    m_alerts.ReadCycle();
    // The list shows command 162 once although three requests were sent, so the number of detail
    // reads has to be taken from their first data bytes on the next check.
    EXPECT_EQ(Wire(), (std::vector<test::WireRequest>{{161, -1}, {162, -1}}));
    EXPECT_EQ(FirstBytesOf(162), (std::vector<int>{2, 5, 15})) << "one detail read per alert";
    ASSERT_EQ(m_alerts.Rows().size(), 3U);
    EXPECT_EQ(m_alerts.Rows()[0].alert, 2);
    EXPECT_EQ(m_alerts.Rows()[0].background, kAlertActiveBackground);
    EXPECT_EQ(m_alerts.Rows()[1].background, kAlertBackground) << "occurrence-only";
    EXPECT_EQ(m_alerts.Rows()[0].start.size(), 19U) << m_alerts.Rows()[0].start;
    EXPECT_TRUE(m_view.active);
    EXPECT_TRUE(m_view.occurred);
}

TEST_F(AlertsModelTest, AFailedReadSaysSoAndDoesNotShowTheOldListAsLive) {
    m_options.alerts = {2, 5};
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    m_alerts.ReadCycle();
    ASSERT_EQ(m_view.shown.size(), 2U);
    ASSERT_TRUE(m_view.active);
    ASSERT_TRUE(m_view.selection);
    // The line goes silent: the status read fails, then a detail read fails.
    struct Loss {
        const char* name;
        int answeredBefore;  // requests answered before the line goes silent
    };
    // Both read steps are covered: with 0 answered the status read itself fails, and with 1 the
    // status is answered and the first detail read fails. Either way the rows must go, because
    // part of a new list is no better than an old one.
    for (const Loss loss : {Loss{"status read", 0}, Loss{"detail read", 1}}) {
        SCOPED_TRACE(loss.name);
        // A good cycle refills the list that the previous round emptied; without it the second
        // round could not show that a failure clears anything.
        m_alerts.ReadCycle();
        ASSERT_EQ(m_view.shown.size(), 2U) << "a good cycle first";
        m_alerts.TickAll(true);
        const std::size_t boxes = m_notifier.Boxes().size();
        // One default fault is scripted for each request that should still be answered, and the
        // no-reply rate of 1.0 then silences the rest.
        m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(
                                   static_cast<std::size_t>(loss.answeredBefore)));
        m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
        m_alerts.ReadCycle();
        m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
        // Boxes pile up over both rounds, so the count is compared with the one taken just before
        // the failure: exactly one more is allowed.
        ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1) << "the read failed and says so";
        EXPECT_EQ(m_notifier.Boxes().back().type, MB_OK | MB_ICONERROR);
        EXPECT_TRUE(m_view.shown.empty()) << "the old list is not shown as live";
        EXPECT_TRUE(m_alerts.Rows().empty());
        EXPECT_FALSE(m_view.active);
        EXPECT_FALSE(m_view.occurred);
        EXPECT_FALSE(m_view.selection);
        EXPECT_EQ(m_view.timers.back(), true) << "the next cycle is armed";
    }
    m_alerts.ReadCycle();
    ASSERT_EQ(m_view.shown.size(), 2U) << "the list comes back with the line";
    EXPECT_TRUE(m_view.active);
    // TickAll ticked the rows before each loss, so an unticked row here shows that the list was
    // built anew and not brought back.
    EXPECT_FALSE(m_view.shown[0].ticked) << "ticks do not outlive a failed read";
}

TEST_F(AlertsModelTest, ClearWithNothingTickedSendsNothing) {
    m_options.alerts = {2};
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    m_alerts.ReadCycle();
    ClearWire();
    m_alerts.ClearAlerts();
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "please select at least one Alert before clear Alerts.");
    EXPECT_TRUE(Wire().empty());
    EXPECT_EQ(m_alerts.Rows().size(), 1U);
}

TEST_F(AlertsModelTest, ClearSends157ForEachTickedRowFromTheLast) {
    m_options.alerts = {4, 5, 9};
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    m_alerts.ReadCycle();
    ASSERT_EQ(m_alerts.Rows().size(), 3U);
    // Rows 0 and 2 hold alerts 4 and 9. Working from the last row up means that removing row 2
    // leaves row 0 where it was, hence the order 9, 4 on the wire.
    m_alerts.SetTicked(0, true);
    m_alerts.SetTicked(2, true);
    ClearWire();
    // The answer No comes first: it must leave the rows and their ticks alone, since the second
    // call clears the same two without ticking them again.
    m_notifier.QueueAnswer(IDNO);
    m_alerts.ClearAlerts();
    EXPECT_TRUE(Wire().empty()) << "only Yes clears";
    m_notifier.QueueAnswer(IDYES);
    m_alerts.ClearAlerts();
    EXPECT_EQ(FirstBytesOf(157), (std::vector<int>{9, 4}));
    ASSERT_EQ(m_alerts.Rows().size(), 1U);
    EXPECT_EQ(m_alerts.Rows()[0].alert, 5);
    EXPECT_EQ(m_view.shown.size(), 1U);
    // Both boxes are the question, one for each call, so the clearing itself showed no error.
    ASSERT_EQ(m_notifier.Boxes().size(), 2U);
    EXPECT_EQ(m_notifier.Boxes()[1].text, "Do you really want to CLEAR those ALERTS you selected?");
    // Reading again separates a real clear from a row merely removed from the display: the device
    // now reports one alert.
    m_alerts.ReadCycle();
    EXPECT_EQ(m_alerts.Rows().size(), 1U) << "the device cleared them";
}

TEST_F(AlertsModelTest, AClearTheDeviceRefusesStillRemovesTheRow) {
    m_options.alerts = {6};
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    m_alerts.ReadCycle();
    m_alerts.TickAll(true);
    // Busy: the device answers without clearing (a lost request could still reach it late).
    m_line.SetFaultRate(kv::hartsim::FaultKind::Busy, 1.0);
    m_notifier.QueueAnswer(IDYES);
    m_alerts.ClearAlerts();
    // The line must answer again before the next cycle, or the read would fail and leave the list
    // empty for a different reason.
    m_line.SetFaultRate(kv::hartsim::FaultKind::Busy, 0.0);
    EXPECT_TRUE(m_alerts.Rows().empty());
    m_alerts.ReadCycle();
    ASSERT_EQ(m_alerts.Rows().size(), 1U) << "the next cycle lists it again";
    EXPECT_FALSE(m_alerts.Rows()[0].ticked);
}

}  // namespace alerts_model_test
}  // namespace kv::pallas
