/*
 * Checks the Calibrate page's model and its Apply command through a recording view, so what a user
 * types is set in the view and what the page shows is read back from it. The validation tests
 * build a model directly on the bound values and look at limits, greying and the display of loaded
 * values. The wire tests start the simulated positioner, read its tuning values into the model,
 * and then check the commands sent, the values the device holds afterwards and what remains marked
 * as changed after a failed write.
 */
#include "calibrate/Jvp2xrCalibrateModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Jvp2xrCalibrateFixture.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp2xr::calibrate_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// One set of typed gains and the text the check must raise for it. A case that breaks two limits
// pins the order of the checks as well.
struct GainCase {
    const char* name;
    int p, i, d, padj;
    const char* symbol;  // null: accepted
};

// Besides the single ranges, P + Padj must reach 10: 5 + 4 = 9 is refused with sCL2_18, while 5 +
// 5 and 3010 - 3000 both give exactly 10 and pass. The range cases keep the sum large enough, such
// as -1 + 20 = 19 or 5000 - 3001 = 1999, so that only the range can refuse them.
const GainCase kGainCases[] = {
    {"P 5 Padj 4 is too small", 5, 10, 10, 4, "sCL2_18"},
    {"P 5 Padj 5 passes", 5, 10, 10, 5, nullptr},
    {"P 5000 passes", 5000, 0, 0, 0, nullptr},
    {"P 5001", 5001, 0, 0, 0, "sCL2_3"},
    {"P -1", -1, 0, 0, 20, "sCL2_3"},
    {"I 1000 passes", 100, 1000, 0, 0, nullptr},
    {"I 1001", 100, 1001, 0, 0, "sCL2_4"},
    {"I -1", 100, -1, 0, 0, "sCL2_4"},
    {"D 200 passes", 100, 0, 200, 0, nullptr},
    {"D 201", 100, 0, 201, 0, "sCL2_5"},
    {"Padj -3000 with P 3010 passes", 3010, 0, 0, -3000, nullptr},
    {"Padj 3001", 100, 0, 0, 3001, "sCL2_6"},
    {"Padj -3001", 5000, 0, 0, -3001, "sCL2_6"},
    {"P checked before I", 5001, 1001, 0, 0, "sCL2_3"},
};

// No line is started for these tests. The models work on bound values and launch settings that
// each test sets directly.
class Jvp2xrCalibrateValidateTest : public test::Jvp2xrCalibrateLine {};

TEST_F(Jvp2xrCalibrateValidateTest, ChecksTheGainsInOrderWithTheirTexts) {
    Jvp2xrCalibrateModel model(m_calView);
    model.OnInitDialog();
    model.EnableControls(true);
    for (const GainCase& c : kGainCases) {
        SCOPED_TRACE(c.name);
        // The notifier keeps its boxes across the cases, so each case counts from here. A refused
        // set adds two, one from ValidateTuning and one from OnKillActive, which runs the check
        // again.
        const std::size_t before = m_notifier.Boxes().size();
        m_calView.typed = CalibrateEntries{c.p, c.i, c.d, c.padj, "100.0"};
        EXPECT_EQ(model.ValidateTuning(), c.symbol == nullptr);
        EXPECT_EQ(model.OnKillActive(), c.symbol == nullptr) << "leaving the page is refused";
        const auto boxes = m_notifier.Boxes();
        if (c.symbol == nullptr) {
            EXPECT_EQ(boxes.size(), before);
        } else {
            ASSERT_EQ(boxes.size(), before + 2);
            EXPECT_EQ(boxes.back().text, Rc(c.symbol));
        }
    }
}

// P 5 with Padj 4 would be refused on an editable page. Here it passes and does not count as a
// change, so a read-only page can be left whatever its fields hold.
TEST_F(Jvp2xrCalibrateValidateTest, NothingIsCheckedWhenThePageIsNotEditable) {
    Jvp2xrCalibrateModel model(m_calView);
    model.OnInitDialog();
    model.EnableControls(false);
    m_calView.typed = CalibrateEntries{5, 0, 0, 4, ""};
    EXPECT_TRUE(model.ValidateTuning());
    EXPECT_TRUE(model.OnKillActive());
    EXPECT_FALSE(model.IsTuningChanged());
    // ReadEntries now returns no entries at all. The check must fail on that, and the model adds
    // no box of its own.
    m_calView.conversionError = true;
    model.EnableControls(true);
    EXPECT_FALSE(model.ValidateTuning()) << "a field that is not a number stops the check";
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The access level outranks the caller: EnableControls(true) cannot make the page editable at
// level 1. Help does not depend on the level.
TEST_F(Jvp2xrCalibrateValidateTest, AccessBelowTwoLeavesThePageReadOnly) {
    Jvp2xr().launch.userLevel = 1;
    Jvp2xrCalibrateModel model(m_calView);
    model.OnInitDialog();
    model.EnableControls(true);
    EXPECT_FALSE(model.Editable());
    EXPECT_FALSE(m_calView.enabling.edits);
    EXPECT_FALSE(model.IsCommandEnabled(kCmdFullOpen, true, true));
    EXPECT_FALSE(model.IsCommandEnabled(kCmdLiveTuningSetup, true, true));
    EXPECT_TRUE(model.IsCommandEnabled(kCmdHelp, true, true));
}

struct GreyCase {
    const char* name;
    int level;
    bool editable;
    std::uint8_t optionByte0;
    std::vector<int> enabled;  // every other page command is greyed
};

TEST_F(Jvp2xrCalibrateValidateTest, MenusGreyByLevelEditabilityAndOptions) {
    const int commands[] = {kCmdRunFindStops,  kCmdManualFindStops, kCmdOpenStopAdjustment,
                            kCmdRunAutoTune,   kCmdFullOpen,        kCmdFullClosed,
                            kCmdSetMidScale,   kCmdResetToFactory,  kCmdHotSwap,
                            kCmdLiveTuningSetup};
    // Each step down from level 4 to 3 to 2 removes commands and adds none. The 0x37 case differs
    // from the first only in the option byte and loses only hot swap. Live tuning setup follows
    // the level but not editability: it is greyed at level 2, yet stays enabled on a page that is
    // not editable at level 4.
    const GreyCase cases[] = {
        {"level 4 editable", 4, true, 0x57,
         {kCmdRunFindStops, kCmdManualFindStops, kCmdOpenStopAdjustment, kCmdRunAutoTune,
          kCmdFullOpen, kCmdFullClosed, kCmdSetMidScale, kCmdResetToFactory, kCmdHotSwap,
          kCmdLiveTuningSetup}},
        {"level 3 editable", 3, true, 0x57,
         {kCmdManualFindStops, kCmdFullOpen, kCmdFullClosed, kCmdSetMidScale, kCmdResetToFactory,
          kCmdHotSwap, kCmdLiveTuningSetup}},
        {"level 2 editable", 2, true, 0x57, {kCmdFullOpen, kCmdFullClosed, kCmdSetMidScale}},
        {"option level 1 has no hot swap", 4, true, 0x37,
         {kCmdRunFindStops, kCmdManualFindStops, kCmdOpenStopAdjustment, kCmdRunAutoTune,
          kCmdFullOpen, kCmdFullClosed, kCmdSetMidScale, kCmdResetToFactory,
          kCmdLiveTuningSetup}},
        {"not editable", 4, false, 0x57, {kCmdLiveTuningSetup}},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Jvp2xr().launch.userLevel = static_cast<std::int16_t>(c.level);
        *BoundBytes("OptionConfig") = c.optionByte0;
        // Level and option byte are set first and the model is built anew, so no model state
        // carries over from the case before.
        Jvp2xrCalibrateModel model(m_calView);
        model.OnInitDialog();
        model.EnableControls(c.editable);
        for (const int id : commands) {
            const bool expected =
                std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            // Both values of the second argument must give the same answer for these ten commands.
            EXPECT_EQ(model.IsCommandEnabled(id, true, true), expected) << id;
            EXPECT_EQ(model.IsCommandEnabled(id, false, true), expected) << id;
        }
    }
    // The level lives outside the model and would outlast it. The last case already ends at 4;
    // this keeps that so if the cases are reordered.
    Jvp2xr().launch.userLevel = 4;
}

// Only the Mode byte changes between the two answers of the same model, so the mode has to be read
// at each call and not kept from OnInitDialog. The page is not editable throughout, which does not
// grey this command.
TEST_F(Jvp2xrCalibrateValidateTest, UpdateConfiguredDataIsGreyedOnlyInTheToolsMenuOfASetupPage) {
    Jvp2xrCalibrateModel model(m_calView);
    model.OnInitDialog();
    model.EnableControls(false);
    *BoundBytes("Mode") = 0;
    EXPECT_FALSE(model.IsCommandEnabled(kCmdUpdateConfiguredData, true, true));
    *BoundBytes("Mode") = 1;
    EXPECT_TRUE(model.IsCommandEnabled(kCmdUpdateConfiguredData, true, true));
    EXPECT_FALSE(model.IsCommandEnabled(kCmdDetachTrend, true, false));
}

TEST_F(Jvp2xrCalibrateValidateTest, PadjAloneOrSignDoesNotReevaluateApply) {
    Jvp2xrCalibrateModel model(m_calView);
    model.OnInitDialog();
    model.EnableControls(true);
    // The typed set already differs from the loaded one, so any evaluation would report a change.
    // Changed() staying false therefore shows that a blank text or a lone sign, which is not yet a
    // number, is skipped.
    m_calView.typed = CalibrateEntries{100, 0, 0, 7, "100.0"};
    for (const char* text : {"-", " - ", "", "  "}) {
        SCOPED_TRACE(text);
        model.OnPadjChanged(text);
        EXPECT_FALSE(model.Changed());
    }
    model.OnPadjChanged("7");
    EXPECT_TRUE(model.Changed());
    EXPECT_TRUE(m_calView.apply);
}

TEST_F(Jvp2xrCalibrateValidateTest, LoadingBeforeTheWindowChangesOnlyTheMembers) {
    // Damping packs stroke time and direction into one signed number held as unsigned: -1005 is
    // stored as 64531 and means 5 with the closed direction. The same time with the open direction
    // is -5.
    Jvp2xr().boundValues.Damping = static_cast<std::uint16_t>(-1005);
    SetBound<std::int16_t>("P", 321);
    Jvp2xrCalibrateModel model(m_calView);
    // Loading may come before the window exists. The values must then stay in the model until
    // OnInitDialog shows them.
    model.LoadTuningValues();
    EXPECT_EQ(model.Values().strokeTime, 5);
    EXPECT_EQ(model.Values().direction, kStrokeClosed);
    EXPECT_EQ(model.Values().p, 321);
    EXPECT_EQ(m_calView.shown.p, 0) << "no window yet";
    model.OnInitDialog();
    EXPECT_EQ(m_calView.shown.p, 321);
}

// WithCalibrate reads the device and opens the page before it clears the wire, so Commands() holds
// only what the test body caused.
class Jvp2xrCalibrateWireTest : public test::Jvp2xrCalibrateLine {};

TEST_F(Jvp2xrCalibrateWireTest, LoadsTheDeviceTuningAndAppliesAChangedSet) {
    StartCalLine();
    // The device values must be in place before WithCalibrate, which reads them once while opening
    // the page.
    Device([](kv::hartsim::Jvp2XrModel& d) {
        d.Table().SetNumber("Damping", static_cast<std::uint16_t>(-1005));
        d.Table().SetNumber("P", 400);
    });
    WithCalibrate([&](CalibrateRig& rig) {
        EXPECT_EQ(rig.model.Values().strokeTime, 5);
        EXPECT_EQ(rig.model.Values().direction, kStrokeClosed);
        EXPECT_EQ(m_calView.shown.p, 400);
        EXPECT_FALSE(m_calView.apply);
        m_calView.typed = CalibrateEntries{450, m_calView.shown.i, m_calView.shown.d,
                                           m_calView.shown.padj, m_calView.shown.openStop};
        rig.model.UpdateApplyButton();
        EXPECT_TRUE(m_calView.apply);
        // The direction is not among the typed entries, so it is changed in the model itself.
        // Apply must send it together with P in the single command 173, turning Damping from -1005
        // into -5.
        rig.model.Values().direction = kStrokeOpen;
        // The unsigned difference stays right even if the tick count wraps during the write.
        const std::uint32_t start = kv::platform::GetTickCount();
        rig.commands.OnApply();
        EXPECT_GE(kv::platform::GetTickCount() - start, 500U) << "the write settles 500 ms";
        EXPECT_EQ(Commands(), (std::vector<int>{173}));
        EXPECT_FALSE(rig.model.Changed());
        EXPECT_FALSE(m_calView.apply);
        Device([](kv::hartsim::Jvp2XrModel& d) {
            EXPECT_EQ(d.Table().Number("P"), 450U);
            EXPECT_EQ(static_cast<std::int16_t>(d.Table().Number("Damping")), -5);
        });
        ClearWire();
        rig.commands.OnApply();
        EXPECT_TRUE(Commands().empty()) << "nothing changed, nothing written";
    });
}

TEST_F(Jvp2xrCalibrateWireTest, AWriteTheDeviceRefusesKeepsTheChangeAndSaysSo) {
    const std::pair<const char*, Fault> faults[] = {
        {"busy", Fault{FaultKind::Busy}},
        {"refused", Fault{FaultKind::ResponseCode, 16, 0}},
    };
    StartCalLine();
    // The device never takes 777, so the second pass also starts with 777 as a real change.
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        WithCalibrate([&](CalibrateRig& rig) {
            m_calView.typed = CalibrateEntries{777, m_calView.shown.i, m_calView.shown.d,
                                               m_calView.shown.padj, m_calView.shown.openStop};
            // Eight faults outlast the first try and its retries. The answer for the failure box
            // must be queued before OnApply raises it, and the unused faults are cleared
            // afterwards so that they do not hit later traffic.
            m_line.ScriptFaults(0, std::vector<Fault>(8, fault));
            m_notifier.QueueAnswer(IDOK);
            rig.commands.OnApply();
            m_line.ScriptFaults(0, {});
            EXPECT_TRUE(rig.model.Changed());
            EXPECT_TRUE(m_calView.apply) << "Apply stays enabled";
            ASSERT_FALSE(m_notifier.Boxes().empty());
            EXPECT_EQ(m_notifier.Boxes().back().text, kTuningWriteFailed);
            EXPECT_FALSE(rig.model.WriteTuning()) << "the sheet's save stops too";
            EXPECT_EQ(rig.model.Values().p, 777) << "the entry is kept";
            Device([](kv::hartsim::Jvp2XrModel& d) { EXPECT_NE(d.Table().Number("P"), 777U); });
        });
    }
}

// The entries went into the bound values before the refused write; a second Apply still
// writes them.
TEST_F(Jvp2xrCalibrateWireTest, ApplyAgainAfterARefusedWriteWritesTheEntries) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        m_calView.typed = CalibrateEntries{777, m_calView.shown.i, m_calView.shown.d,
                                           m_calView.shown.padj, m_calView.shown.openStop};
        // Refused on the first try and on each of the server's three retries.
        m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 16, 0}));
        m_notifier.QueueAnswer(IDOK);
        rig.commands.OnApply();
        Device([](kv::hartsim::Jvp2XrModel& d) { ASSERT_NE(d.Table().Number("P"), 777U); });
        // 777 is already in the bound values, so a comparison with those alone would find no
        // difference. The change must still be reported, or the second Apply would send nothing.
        EXPECT_TRUE(rig.model.IsTuningChanged());
        ClearWire();
        rig.commands.OnApply();
        // (A refusal left over from the server's tries may make it repeat the write once.)
        const std::vector<int> seen = Commands();
        // An empty list would satisfy the count below with 0 == 0, so it is ruled out first.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 173), static_cast<long>(seen.size()));
        EXPECT_FALSE(rig.model.Changed());
        Device([](kv::hartsim::Jvp2XrModel& d) { EXPECT_EQ(d.Table().Number("P"), 777U); });
    });
}

TEST_F(Jvp2xrCalibrateWireTest, ALostWriteIsThrownAndKeepsTheChange) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        m_calView.typed = CalibrateEntries{555, m_calView.shown.i, m_calView.shown.d,
                                           m_calView.shown.padj, m_calView.shown.openStop};
        rig.model.UpdateApplyButton();
        m_line.ScriptFaults(0, std::vector<Fault>(10, Fault{FaultKind::NoReply}));
        // Starts as true so that only a false result or an exception passes; both count as a write
        // that did not happen.
        bool written = true;
        try {
            written = rig.model.WriteTuning();
        } catch (const std::exception&) {
            written = false;
        }
        m_line.ScriptFaults(0, {});
        EXPECT_FALSE(written);
        EXPECT_TRUE(rig.model.Changed());
    });
}

TEST_F(Jvp2xrCalibrateWireTest, TheTimerShowsThePolledValuesWithoutSending) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        // The values are put straight into the bound data, as polling would leave them. OnTimer
        // only formats them with two decimals, the signal padded to six characters and the
        // pressure unpadded.
        SetBound("Sig", 12.5F);
        SetBound("Pres", 7.25F);
        rig.model.OnTimer(kCalibrateTimer);
        EXPECT_EQ(m_calView.signal, " 12.50");
        EXPECT_EQ(m_calView.pressure, "7.25");
        EXPECT_TRUE(Commands().empty());
        rig.model.OnSetActive();
        rig.model.OnKillActive();
        // The exact list also shows that opening the page starts no timer: it runs only from
        // OnSetActive to OnKillActive.
        EXPECT_EQ(m_calView.timers, (std::vector<std::string>{"SetTimer 3", "KillTimer 3"}));
    });
}

TEST_F(Jvp2xrCalibrateWireTest, LiveTuningShowsOnlyInNormalModeWhenEnabled) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        // The setting is program-wide, and each change here is followed by SetModeState, which
        // passes the visibility to the view. The last step returns to normal mode with the setting
        // off, so the setting alone must hide the control.
        kv::appkit::ApplicationLiveTuning() = {true, 20};
        rig.model.SetModeState(kDisplayNormal);
        EXPECT_TRUE(m_calView.liveTuningVisible);
        EXPECT_TRUE(m_calView.liveTuningEnabled);
        rig.model.SetModeState(kDisplaySetup);
        EXPECT_FALSE(m_calView.liveTuningVisible);
        kv::appkit::ApplicationLiveTuning() = {false, 20};
        rig.model.SetModeState(kDisplayNormal);
        EXPECT_FALSE(m_calView.liveTuningVisible);
    });
}

}  // namespace
}  // namespace kv::jvp2xr::calibrate_model_test
