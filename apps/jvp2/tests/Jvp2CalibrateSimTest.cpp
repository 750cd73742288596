// The Calibrate page of Orlent JVP2 through the real HART I/O server on a pseudo-terminal to the
// simulated positioner (fast clock): the entries' checks in the page's order, the damping
// direction in "Damping", Apply on the frame log (also on a noisy or vanishing line), the open
// stop adjustment, manual find stops with scripted prompts, hot swap, the signal and pressure
// calibrations, the procedures handed to the runner (a tuning that did not finish writes nothing
// and shows what the device holds; after a run that lost the line or could not stop the tuning
// nothing is read or written), and the menus' greying.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "Jvp2CalibrateFixture.h"
#include "Jvp2SetupRunFixture.h"
#include "TuneLeftCases.h"
#include "calibrate/Jvp2CalibrateWire.h"
#include "console/LibraryText.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2CommandData.h"
#include "helpers/NumericEntry.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/SimDevice.h"
#include "setup/BoundProcedureRun.h"
#include "setup/SetupMeasurements.h"
#include "sheet/Jvp2Sheet.h"

namespace kv::jvp2::test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// Command numbers as they stand in the frame log. The expected lists in the tests are in wire
// order, so they fix which commands go out and also which goes first.
constexpr int kReadMode = 249;
constexpr int kWriteSignal = 181;
constexpr int kWritePid = 173;
constexpr int kReadPid = 216;

// Valid entries the cases start from.
Jvp2TuningTexts ValidTexts() {
    // Each text passes the page's checks by itself and together with the others, so a case that
    // edits one entry is refused for that entry alone. The direction is not set here; a case that
    // needs one sets it, as "damping 250 closed" does.
    Jvp2TuningTexts t;
    t.p = "2500";
    t.i = "700";
    t.d = "0";
    t.padj = "1500";
    t.deadZone = "0.05";
    t.beta = "0";
    t.positionCompensation = "15";
    t.damping = "0";
    t.lowSignal = "4";
    t.highSignal = "20";
    t.openStop = "100.0";
    return t;
}

// A case's readable name as a test name.
std::string CaseName(std::string name) {
    // GoogleTest takes only letters, digits and underscores in a parameter's name, so "low 3.5 raw
    // 3000" becomes "low_3_5_raw_3000". Names in one table must still differ after this. The cast
    // is needed because isalnum is undefined for a negative char.
    std::replace_if(
        name.begin(), name.end(),
        [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) == 0; }, '_');
    return name;
}

// Commands sent, without the Monitor's mode reads.
std::vector<int> WithoutModeReads(std::vector<int> commands) {
    // The list came by value, so the log itself keeps its mode reads. A log of 249, 181, 249, 173
    // compares as 181, 173, whatever the number of polls that fell in between.
    std::erase(commands, kReadMode);
    return commands;
}

using Jvp2CalibrateSimTest = Jvp2CalibrateLine;

// One edit on top of fresh valid entries, and the text expected back. When both text pointers are
// null the entries must pass without a box; a symbol is looked up in the library texts, while
// fixedText is compared as it stands.
struct ValidationCase {
    const char* name;
    std::function<void(Jvp2TuningTexts&)> edit;
    const char* symbol;     // the refusal's text symbol; null: accepted, or see `fixedText`
    const char* fixedText;  // a refusal with the framework's text
};

// Rows sit on both sides of a limit where they can: 3.79 is refused and 3.8 passes, P and Padj of
// 5 and 5 pass while 5 and 4 do not. Low 14.1 with high 20 still spans 5.9 mA, so the low limit is
// what refuses it. The last row must stay a refusal of the high signal, because the test looks at
// the focused field after the loop. Its text holds the letter O, not a zero.
const ValidationCase kValidationCases[] = {
    {"valid", [](Jvp2TuningTexts&) {}, nullptr, nullptr},
    {"span below 5 mA", [](Jvp2TuningTexts& t) { t.lowSignal = "10"; t.highSignal = "14.9"; },
     "sCL1_5", nullptr},
    {"low signal 3.79", [](Jvp2TuningTexts& t) { t.lowSignal = "3.79"; }, "sCL1_6", nullptr},
    {"low signal 3.8", [](Jvp2TuningTexts& t) { t.lowSignal = "3.8"; }, nullptr, nullptr},
    {"low signal 14.1", [](Jvp2TuningTexts& t) { t.lowSignal = "14.1"; }, "sCL1_6", nullptr},
    {"high signal 20.21", [](Jvp2TuningTexts& t) { t.highSignal = "20.21"; }, "sCL1_7", nullptr},
    {"high signal 20.2", [](Jvp2TuningTexts& t) { t.highSignal = "20.2"; }, nullptr, nullptr},
    {"P 5001", [](Jvp2TuningTexts& t) { t.p = "5001"; }, "sCL2_3", nullptr},
    {"I -1", [](Jvp2TuningTexts& t) { t.i = "-1"; }, "sCL2_4", nullptr},
    {"D 201", [](Jvp2TuningTexts& t) { t.d = "201"; }, "sCL2_5", nullptr},
    {"Padj 3001", [](Jvp2TuningTexts& t) { t.padj = "3001"; }, "sCL2_6", nullptr},
    {"P 5 Padj 5 passes the sum", [](Jvp2TuningTexts& t) { t.p = "5"; t.padj = "5"; }, nullptr,
     nullptr},
    {"P 5 Padj 4", [](Jvp2TuningTexts& t) { t.p = "5"; t.padj = "4"; }, "sCL2_18", nullptr},
    {"Beta 10", [](Jvp2TuningTexts& t) { t.beta = "10"; }, "sCL2_7", nullptr},
    {"dead zone 5.01", [](Jvp2TuningTexts& t) { t.deadZone = "5.01"; }, "sCL2_8", nullptr},
    {"position compensation 1", [](Jvp2TuningTexts& t) { t.positionCompensation = "1"; },
     "sCL2_9", nullptr},
    {"damping 251", [](Jvp2TuningTexts& t) { t.damping = "251"; }, "sCL2_10a", nullptr},
    {"damping 250 closed", [](Jvp2TuningTexts& t) { t.damping = "250"; t.direction = 2; },
     nullptr, nullptr},
    // Two failures: the earlier check of the order is told.
    {"P and Beta", [](Jvp2TuningTexts& t) { t.p = "-1"; t.beta = "10"; }, "sCL2_3", nullptr},
    {"P not an integer", [](Jvp2TuningTexts& t) { t.p = "12a"; }, nullptr,
     kv::devframework::kIntegerEntryMessage},
    {"high signal not a number", [](Jvp2TuningTexts& t) { t.highSignal = "2O"; }, nullptr,
     kv::devframework::kNumberEntryMessage},
};

TEST_F(Jvp2CalibrateSimTest, ValidationStopsAtTheFirstFailureInThePagesOrder) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands&) {
        for (const ValidationCase& c : kValidationCases) {
            SCOPED_TRACE(c.name);
            // Starting again from valid entries keeps a row's bad value out of the next row, so
            // the rows can be reordered or added to, apart from the last one.
            m_cal.texts = ValidTexts();
            c.edit(m_cal.texts);
            // The notifier keeps the boxes of the whole test, so the count taken here separates
            // this row's boxes from those of earlier rows.
            const std::size_t boxes = m_notifier.Boxes().size();
            const bool valid = model.ValidateTuning();
            const std::vector<std::string> told = BoxesSince(boxes);
            const bool refused = c.symbol != nullptr || c.fixedText != nullptr;
            EXPECT_EQ(valid, !refused);
            if (refused) {
                // Exactly one box shows that checking ended at the first failure: with P at -1 and
                // Beta at 10, only the text for P may appear. The assertion also guards the index
                // into the list below it.
                ASSERT_EQ(told.size(), 1U);
                EXPECT_EQ(told[0], c.symbol != nullptr ? Rc(c.symbol) : std::string(c.fixedText));
            } else {
                EXPECT_TRUE(told.empty());
            }
        }
        EXPECT_EQ(m_cal.focused, Jvp2CalibrateField::HighSignal) << "the refused entry";
        EXPECT_TRUE(WithoutModeReads(Commands()).empty()) << "checks send nothing";
    });
}

TEST_F(Jvp2CalibrateSimTest, OutsideSetupEverythingPassesAndNothingIsModified) {
    StartLine();
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands&) {
        model.EnableControls(true);
        // Both entries would be refused in setup: P is below its range and "12a" is no integer.
        // They are put in while setup is on and setup is then left, so passing below can only come
        // from the page being out of setup.
        m_cal.texts.p = "-1";
        m_cal.texts.i = "12a";
        model.EnableControls(false);
        EXPECT_TRUE(model.ValidateTuning());
        EXPECT_FALSE(model.IsModified());
        EXPECT_FALSE(m_cal.enabling.tuning);
    });
}

TEST_F(Jvp2CalibrateSimTest, BelowLevelTwoThePageStaysReadOnly) {
    StartLine(SetupDevice());
    RunCalibrate(
        [&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands&) {
            // RunCalibrate has already asked for the controls with EnableControls(true). At level
            // 1 that request must not take effect, so the enabling still equals a default-made
            // one.
            EXPECT_FALSE(model.Setup());
            EXPECT_EQ(m_cal.enabling, Jvp2CalibrateEnabling{});
        },
        "-l1");
}

TEST_F(Jvp2CalibrateSimTest, OldFirmwareKeepsDampingPlain) {
    kv::hartsim::Jvp2Options options = SetupDevice();
    // With this firmware the page hides the directions and takes a smaller damping: 10 is refused
    // with sCL2_10 and 9 passes. With directions shown the limit is 250 and the refusal is
    // sCL2_10a.
    options.firmware = {1, 2, 1};
    StartLine(options);
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands& commands) {
        EXPECT_FALSE(m_cal.directionsShown);
        m_cal.texts = ValidTexts();
        m_cal.texts.damping = "10";
        m_notifier.QueueAnswer(IDOK);
        EXPECT_FALSE(model.ValidateTuning());
        EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier).back(), Rc("sCL2_10"));
        m_cal.texts.damping = "9";
        // Were the direction used, 9 closed would travel as -1009, in the way 250 closed travels
        // as -1250. The device must get the plain 9.
        m_cal.texts.direction = 2;  // no radios: the word is the edit's value
        commands.OnApply();
        EXPECT_EQ(WithoutModeReads(Commands()), (std::vector<int>{kWriteSignal, kWritePid}));
        EXPECT_EQ(DeviceInt16("Damping"), 9);
    });
}

TEST_F(Jvp2CalibrateSimTest, DampingDirectionTravelsInDampingAndBack) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands& commands) {
        EXPECT_TRUE(m_cal.directionsShown);
        m_cal.texts.damping = "250";
        m_cal.texts.direction = kv::appkit::kDampingClosed;
        model.OnEntryChanged();
        EXPECT_TRUE(m_cal.apply);
        commands.OnApply();
        // The one signed word carries both entries: closed is minus the sum of 1000 and the
        // damping, so 250 gives -1250. Open is the damping negated, so 5 gives -5, and both
        // directions leave it positive.
        EXPECT_EQ(DeviceInt16("Damping"), -1250);
        EXPECT_FALSE(model.Modified());

        // Read back from the device, the page shows 250 closed and is unchanged.
        ASSERT_TRUE(calwire::SendTaken(kReadPid));
        // The refresh has three steps in a fixed order: read 216, process its reply, then load the
        // texts. The load comes last because it fills the page from what the first two have
        // brought in.
        PostProcessCommandData(kReadPid);
        model.LoadTuningValues();
        EXPECT_EQ(m_cal.texts.damping, "250");
        EXPECT_EQ(m_cal.texts.direction, kv::appkit::kDampingClosed);
        EXPECT_FALSE(model.IsModified());

        // 5 open, unchanged, raises no question; a new direction alone does.
        Device([](kv::hartsim::Jvp2Model& d) {
            // The cast gives the 16-bit pattern of the negative number, 65531 for -5. DeviceInt16
            // casts the other way when it reads a variable back.
            d.Table().SetNumber("Damping", static_cast<std::uint16_t>(-5));
        });
        // The edit above changed only the simulated device's table, so the value has to be read
        // over the line again before the page can show it.
        ASSERT_TRUE(calwire::SendTaken(kReadPid));
        PostProcessCommandData(kReadPid);
        model.LoadTuningValues();
        EXPECT_EQ(m_cal.texts.damping, "5");
        EXPECT_EQ(m_cal.texts.direction, kv::appkit::kDampingOpen);
        EXPECT_FALSE(model.IsModified());
        m_cal.texts.direction = kv::appkit::kDampingBoth;
        // No OnEntryChanged was called after the direction was changed, so IsModified has to
        // compare the entries itself. Damping 5 is the same number in both directions and open,
        // but the word differs: 5 against -5.
        EXPECT_TRUE(model.IsModified());

        // -1000 is no direction's: it loads as it stands and is refused.
        Device([](kv::hartsim::Jvp2Model& d) {
            d.Table().SetNumber("Damping", static_cast<std::uint16_t>(-1000));
        });
        ASSERT_TRUE(calwire::SendTaken(kReadPid));
        PostProcessCommandData(kReadPid);
        model.LoadTuningValues();
        // The word is kept visible as -1000 instead of being turned into some direction and a
        // damping of 0. The check that follows then refuses it, so it cannot be written back
        // unnoticed.
        EXPECT_EQ(m_cal.texts.damping, "-1000");
        EXPECT_EQ(m_cal.texts.direction, kv::appkit::kDampingBoth);
        m_notifier.QueueAnswer(IDOK);
        EXPECT_FALSE(model.ValidateTuning());
        EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier).back(), Rc("sCL2_10a"));
    });
}

TEST_F(Jvp2CalibrateSimTest, ApplyWritesTheSignalRangeThenThePid) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands& commands) {
        // Unchanged: Apply sends nothing.
        commands.OnApply();
        EXPECT_TRUE(WithoutModeReads(Commands()).empty());

        m_cal.texts.p = "3000";
        m_cal.texts.lowSignal = "4.5";
        // Assigning to the recorded texts notifies nobody, since the view is a plain record. This
        // call takes the place of the edit's change notification, on which the model marks itself
        // modified and enables Apply.
        model.OnEntryChanged();
        commands.OnApply();
        EXPECT_EQ(WithoutModeReads(Commands()), (std::vector<int>{kWriteSignal, kWritePid}));
        EXPECT_EQ(DeviceInt16("P"), 3000);
        EXPECT_FLOAT_EQ(DeviceFloat("LowSignal"), 4.5F);
        EXPECT_EQ(DeviceInt16("DeadZone"), 8) << "the shown dead zone keeps the device's value";
        EXPECT_FALSE(model.Modified());
        EXPECT_FALSE(m_cal.apply);
        // OnApply ran twice but the cursor was switched on and off once, so the unchanged call
        // must return before it touches the wait cursor. Equal counts also show that the cursor is
        // put back after the writes.
        EXPECT_EQ(m_dialogs.cursorOn, 1);
        EXPECT_EQ(m_dialogs.cursorOff, 1);
    });
}

TEST_F(Jvp2CalibrateSimTest, AFixedSignalRangeSendsOnlyThePid) {
    kv::hartsim::Jvp2Options options = SetupDevice();
    options.optionConfig = 0x81;
    StartLine(options);
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands& commands) {
        // With this option setting the signal range is greyed while the tuning stays open. Apply
        // must then leave 181 out altogether, not send it and have it refused.
        EXPECT_FALSE(m_cal.enabling.signalRange);
        EXPECT_TRUE(m_cal.enabling.tuning);
        m_cal.texts.i = "800";
        model.OnEntryChanged();
        commands.OnApply();
        EXPECT_EQ(WithoutModeReads(Commands()), std::vector<int>{kWritePid});
        EXPECT_EQ(DeviceInt16("I"), 800);
    });
}

TEST_F(Jvp2CalibrateSimTest, AWriteTheDeviceRefusesKeepsThePageModified) {
    kv::hartsim::Jvp2Options options = SetupDevice();
    options.writeProtected = true;
    StartLine(options);
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands& commands) {
        m_cal.texts.p = "3000";
        model.OnEntryChanged();
        // The server's boxes for the two refused writes.
        m_notifier.QueueAnswer(IDIGNORE);
        m_notifier.QueueAnswer(IDIGNORE);
        const std::size_t boxes = m_notifier.Boxes().size();
        commands.OnApply();
        // Only P was changed, yet 181 goes out as well and goes first. Its refusal does not hold
        // back 173: both writes are tried and the result is judged afterwards.
        EXPECT_EQ(WithoutModeReads(Commands()), (std::vector<int>{kWriteSignal, kWritePid}));
        // The server's own boxes come first, so the page's summary has to be the last one.
        // Comparing the whole list would tie the test to the server's wording.
        EXPECT_EQ(BoxesSince(boxes).back(), kTuningWriteFailed);
        EXPECT_TRUE(model.Modified());
        EXPECT_TRUE(m_cal.apply);
        EXPECT_TRUE(model.IsModified()) << "the sheet's save stops";
        // The windowless write of the restore says so too.
        EXPECT_FALSE(MakeWindowlessCalibratePage()->WriteToDevice());
    });
}

// One state of the line during Apply and what it must leave behind. When the line vanishes the
// device is not looked at, so deviceP has no meaning in that row.
struct LineCase {
    const char* name;
    std::vector<Fault> faults;
    bool vanishes;
    int serverBoxes;  // answered Ignore
    bool written;     // both writes taken
    int deviceP;      // 173 is sent even when 181 was not taken
};

class Jvp2CalibrateLineTest : public Jvp2CalibrateLineOf<LineCase> {};

TEST_P(Jvp2CalibrateLineTest, ApplyOnANoisyLine) {
    const LineCase& c = GetParam();
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands& commands) {
        m_cal.texts.p = "3100";
        model.OnEntryChanged();
        // One Ignore is queued for each box the server is expected to raise, that is one for each
        // write that used up its tries. The count in the table has to follow the number of failing
        // writes.
        for (int i = 0; i < c.serverBoxes; ++i) {
            m_notifier.QueueAnswer(IDIGNORE);
        }
        // The faults are scripted after RunCalibrate has started the Monitor and initialised the
        // page, so they meet the writes of Apply and not the reads of the start.
        m_line.ScriptFaults(0, c.faults);
        if (c.vanishes) {
            StopLine();
        }
        // On a vanished line OnApply may throw or may return after the boxes; the test accepts
        // both. What it does not accept is an exception in a row whose writes should have been
        // taken. The page's modified state is checked either way.
        bool thrown = false;
        try {
            commands.OnApply();
        } catch (const std::exception&) {
            thrown = true;
        }
        EXPECT_FALSE(thrown && c.written);
        EXPECT_EQ(model.Modified(), !c.written) << "a write not taken stays to be applied";
        EXPECT_EQ(model.IsModified(), !c.written);
        if (!c.vanishes) {
            EXPECT_EQ(DeviceInt16("P"), c.deviceP);
        }
    });
}

// Four lost replies use up all the tries of one command. The script is then empty, so in the
// "SignalRangeLost" row 181 fails and the following 173 meets a clean line, which is why P still
// arrives as 3100.
const std::vector<Fault> kAllTriesLost(4, Fault{FaultKind::NoReply});

const LineCase kLineCases[] = {
    {"Clean", {}, false, 0, true, 3100},
    // The server's retries ride out one lost, busy or stray reply.
    {"NoReply", {{FaultKind::NoReply}}, false, 0, true, 3100},
    {"Busy", {{FaultKind::Busy}}, false, 0, true, 3100},
    {"WrongAddress", {{FaultKind::WrongAddress}}, false, 0, true, 3100},
    {"CutShort", {{FaultKind::CutShort}}, false, 0, true, 3100},
    // 181 never answered: 173 still goes, the page stays modified.
    {"SignalRangeLost", kAllTriesLost, false, 1, false, 3100},
    // A late reply is not a taken write.
    {"Delayed", {kv::hartsim::kTooLateReply}, false, 1, false, 3100},
    {"LineVanishes", {}, true, 2, false, 0},
};

// These names go to GoogleTest unchanged, so a new row's name may hold no spaces or punctuation.
// The tables with freer names pass through CaseName instead.
INSTANTIATE_TEST_SUITE_P(Faults, Jvp2CalibrateLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OpenStopCase {
    const char* name;
    const char* text;
    bool sent;
    float value;  // on the device afterwards
};

// The range is 60 to 100 with both ends included, and 0 is allowed besides, which an empty entry
// stands for. The two refused rows lie 0.1 outside the ends.
const OpenStopCase kOpenStopCases[] = {
    {"empty writes 0", "", true, 0.0F},
    {"59.9 refused", "59.9", false, 100.0F},
    {"60 sent", "60", true, 60.0F},
    {"100 sent", "100", true, 100.0F},
    {"100.1 refused", "100.1", false, 100.0F},
};

TEST_F(Jvp2CalibrateSimTest, OpenStopAdjustmentTakesZeroOrSixtyToHundred) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        for (const OpenStopCase& c : kOpenStopCases) {
            SCOPED_TRACE(c.name);
            // Each row starts with 100 on the device, so a refused row can be recognised by the
            // value being unchanged. For "100 sent" the value cannot tell, and the command list
            // has to show the write.
            Device([](kv::hartsim::Jvp2Model& d) {
                d.Table().SetFloat("OpenStopPercentage", 100.0F);
            });
            ClearWire();
            m_cal.texts = ValidTexts();
            m_cal.texts.openStop = c.text;
            const std::size_t boxes = m_notifier.Boxes().size();
            commands.OnOpenStopAdjustment();
            const std::vector<int> seen = WithoutModeReads(Commands());
            if (c.sent) {
                // 167, then the value read back through block parameter 19.
                EXPECT_EQ(seen, (std::vector<int>{167, 128}));
                EXPECT_TRUE(BoxesSince(boxes).empty());
                // The page replaces what was typed with the value read back, in one decimal: "60"
                // becomes "60.0" and the empty entry becomes "0.0".
                EXPECT_EQ(m_cal.texts.openStop,
                          kv::hartcmds::StringPrintf("%0.1f", static_cast<double>(c.value)));
            } else {
                EXPECT_TRUE(seen.empty());
                EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{Rc("sCL1_8")});
            }
            EXPECT_FLOAT_EQ(DeviceFloat("OpenStopPercentage"), c.value);
        }
    });
}

TEST_F(Jvp2CalibrateSimTest, ManualFindStopsAcceptsBothStopsAfterThePrompts) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        m_dialogs.promptAnswers = {true, true, true};
        commands.OnManualFindStops();
        EXPECT_EQ(m_dialogs.prompts, (std::vector<std::string>{kStrokeQuestion, kClosedPrompt,
                                                               kOpenPrompt}));
        // The two halves are alike: 157 closes the valve, or 158 opens it, the engineer confirms,
        // 179 accepts the stop and 136 follows. The movement is sent before its prompt, because
        // the prompt is about the valve's position.
        EXPECT_EQ(WithoutModeReads(Commands()), (std::vector<int>{157, 179, 136, 158, 179, 136}));
        std::vector<std::uint8_t> flags;
        // The command list shows 179 twice but not which stop each one accepts. That is in the
        // first data byte of the request, so the frames themselves are decoded.
        for (const auto& frame : Frames()) {
            if (kv::pallas::test::DecodeRequest(frame).command == 179) {
                const std::vector<std::uint8_t> data = kv::pallas::test::RequestData(frame);
                ASSERT_FALSE(data.empty());
                flags.push_back(data[0]);
            }
        }
        EXPECT_EQ(flags, (std::vector<std::uint8_t>{0, 1})) << "closed, then open";
        EXPECT_TRUE(kv::appkit::test::ShownBoxTexts(m_notifier).empty() ||
                    kv::appkit::test::ShownBoxTexts(m_notifier).back() != kManualFindStopsFailed);
    });
}

TEST_F(Jvp2CalibrateSimTest, ManualFindStopsEndsAtACancelledPrompt) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        // The first answer lets the stroke begin and sends 157; the second turns down the prompt
        // for the closed stop, so 179 must not follow. The later run with a single false stops at
        // the question, before anything moves.
        m_dialogs.promptAnswers = {true, false};
        commands.OnManualFindStops();
        EXPECT_EQ(WithoutModeReads(Commands()), std::vector<int>{157}) << "the valve stays closed";
        ClearWire();
        m_dialogs.promptAnswers = {false};
        commands.OnManualFindStops();
        EXPECT_TRUE(WithoutModeReads(Commands()).empty());
    });
}

TEST_F(Jvp2CalibrateSimTest, ManualFindStopsFailsOnTheStopFaultBit) {
    kv::hartsim::Jvp2Options options = SetupDevice();
    // The fault is present from the start, but the procedure finds it only after the closed stop
    // has been accepted. The expected list therefore ends with the first 136, and 158 is not sent.
    options.faults = {0, 0, 0, 0x01};
    StartLine(options);
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        m_dialogs.promptAnswers = {true, true, true};
        const std::size_t boxes = m_notifier.Boxes().size();
        commands.OnManualFindStops();
        EXPECT_EQ(WithoutModeReads(Commands()), (std::vector<int>{157, 179, 136}));
        EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{kManualFindStopsFailed});
        EXPECT_EQ(m_dialogs.prompts.size(), 2U) << "the open stop is not asked for";
    });
}

TEST_F(Jvp2CalibrateSimTest, ManualFindStopsFailsWhenTheDeviceIsLost) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        m_dialogs.promptAnswers = {true, true, true};
        // Eight lost replies are more than the tries of one command, so 157 fails for good. One
        // Ignore is enough because the procedure must end there; a second command would raise a
        // box with no answer queued for it.
        m_line.ScriptFaults(0, std::vector<Fault>(8, Fault{FaultKind::NoReply}));
        m_notifier.QueueAnswer(IDIGNORE);
        commands.OnManualFindStops();
        EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier).back(), kManualFindStopsFailed);
        EXPECT_EQ(m_dialogs.prompts.size(), 1U) << "nothing further is asked";
    });
}

TEST_F(Jvp2CalibrateSimTest, HotSwapSendsItsValuesIn178) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        // No answer has been set yet, which the scripted dialog returns as a cancel. The same call
        // is repeated below with values, so the two runs differ in the dialog's answer alone.
        commands.OnHotSwap();
        EXPECT_TRUE(WithoutModeReads(Commands()).empty()) << "cancelled";
        kv::appkit::HotSwapValues values;
        values.position = 42.5F;
        values.range = 12000;
        m_dialogs.hotSwapAnswer = values;
        commands.OnHotSwap();
        EXPECT_EQ(WithoutModeReads(Commands()), std::vector<int>{178});
        EXPECT_FLOAT_EQ(DeviceFloat("ActualPosition"), 42.5F);
        EXPECT_EQ(DeviceInt16("Range"), 12000);
        EXPECT_FLOAT_EQ(DeviceFloat("OpenStopPercentage"), 100.0F);
    });
}

struct SignalCase {
    const char* name;
    float signalMa;  // the loop current: the raw count is 200 per mA on the simulated device
    float entered;
    bool high;
    std::vector<int> commands;
    const char* told;  // symbol of the last box
};

class Jvp2SignalCalibrationTest : public Jvp2CalibrateLineOf<SignalCase> {};

// The entered value is checked first and costs no command. Then 141 reads the raw signal, and only
// if that is in range does 185 go out for the low end or 186 for the high end.
TEST_P(Jvp2SignalCalibrationTest, ChecksTheValueThenTheRawSignal) {
    const SignalCase& c = GetParam();
    kv::hartsim::Jvp2Options options = SetupDevice();
    options.signalMa = c.signalMa;
    StartLine(options);
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        m_notifier.QueueAnswer(IDOK);
        m_dialogs.sensorAnswer = SensorCalibrationEntry{c.entered, c.high};
        commands.OnCalibSignal();
        EXPECT_EQ(m_dialogs.sensors,
                  (std::vector<std::pair<std::string, std::string>>{{"Signal Value", "mA"}}));
        EXPECT_EQ(WithoutModeReads(Commands()), c.commands);
        EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier).back(), Rc(c.told));
        // The entered value is kept in the refused cases too, because the table includes them and
        // this check runs for each row.
        EXPECT_FLOAT_EQ(commands.SignalCalibrationValue(), c.entered);
    });
}

// The currents are chosen for their raw counts, not as real loop currents: 15 mA gives 3000 and
// passes, 14.995 mA gives 2999 and is refused. At the high end 107.5 mA gives 21500 and passes,
// 107.505 mA gives 21501. The last two rows fail on the entered value, so no command is expected.
const SignalCase kSignalCases[] = {
    {"low 3.5 raw 3000", 15.0F, 3.5F, false, {141, 185}, "sCL5_84"},
    {"high 21 raw 21500", 107.5F, 21.0F, true, {141, 186}, "sCL5_84"},
    {"low raw 2999", 14.995F, 3.5F, false, {141}, "sSIG8"},
    {"high raw 21501", 107.505F, 21.0F, true, {141}, "sSIG8"},
    {"low 3.49", 15.0F, 3.49F, false, {}, "sSIG6"},
    {"high 15.9", 80.0F, 15.9F, true, {}, "sSIG10"},
};

INSTANTIATE_TEST_SUITE_P(Ends, Jvp2SignalCalibrationTest, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Jvp2CalibrateSimTest, PressureCalibrationLimitsByUnit) {
    struct Case {
        const char* name;
        std::uint8_t unit;
        float entered;
        bool high;
        float pres;   // the bound pressure when calibrating
        float slope;  // the bound "PresSlope"
        int command;  // 0: none sent
        std::string told;
    };
    // One line serves all the units. The rows change the program's bound variables instead of the
    // device, so no restart is needed between them.
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        // The limits follow the unit: the low end goes up to 0.6 bar and 9 psi, the high end runs
        // from 0.7 to 8 bar. The vented check divides the pressure by the slope, 20 / 0.004 = 5000
        // counts, so a slope of 0 must be refused before it can serve as a divisor.
        const std::vector<Case> cases = {
            {"bar low 0.6", 7, 0.6F, false, 0.0F, 0.0002758F, 187, Rc("sCL5_84")},
            {"bar low 0.61", 7, 0.61F, false, 0.0F, 0.0002758F, 0,
             kv::appkit::FillLibraryText(Rc("sSIG15"), {"bar", 0.6F})},
            {"bar high 0.7", 7, 0.7F, true, 0.0F, 0.0002758F, 188, Rc("sCL5_84")},
            {"bar high 8.01", 7, 8.01F, true, 0.0F, 0.0002758F, 0,
             kv::appkit::FillLibraryText(Rc("sSIG19"), {"bar", 0.7F, 8.0F})},
            {"kPa low 60", 12, 60.0F, false, 0.0F, 0.02758F, 187, Rc("sCL5_84")},
            {"psi high 120", 6, 120.0F, true, 0.0F, 0.004F, 188, Rc("sCL5_84")},
            {"psi low 9.1", 6, 9.1F, false, 0.0F, 0.004F, 0,
             kv::appkit::FillLibraryText(Rc("sSIG15"), {"psi", 9.0F})},
            // The sensor is not vented: 20 psi is 5000 counts.
            {"psi low under pressure", 6, 0.0F, false, 20.0F, 0.004F, 0, Rc("sSIG18")},
            // No slope: nothing shows the sensor vented.
            {"no slope", 6, 0.0F, false, 0.0F, 0.0F, 0, Rc("sSIG18")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SetBound("PresUnits", c.unit);
            SetBound("Pres", c.pres);
            SetBound("PresSlope", c.slope);
            ClearWire();
            m_notifier.QueueAnswer(IDOK);
            m_dialogs.sensorAnswer = SensorCalibrationEntry{c.entered, c.high};
            commands.OnCalibPressure();
            const std::vector<int> seen = WithoutModeReads(Commands());
            EXPECT_EQ(seen, c.command == 0 ? std::vector<int>{} : std::vector<int>{c.command});
            EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier).back(), c.told);
            if (c.command != 0) {
                // The high or low flag picks both the command, 188 or 187, and the variable it
                // fills, so a mix-up of the two ends shows here even when the command is right.
                EXPECT_FLOAT_EQ(DeviceFloat(c.high ? "HighCalPressure" : "LowCalPressure"),
                                c.entered);
            }
        }
        EXPECT_EQ(m_dialogs.sensors.front().first, "Pressure Value");
        EXPECT_EQ(m_dialogs.sensors.front().second, "bar");
    });
}

TEST_F(Jvp2CalibrateSimTest, WithoutARunnerTheProceduresSendNothing) {
    StartLine(SetupDevice());
    RunCalibrate(
        [&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
            commands.OnRunFindStops();
            commands.OnRunAutoTune();
            // The whole list of boxes is compared, not just the last one, so neither procedure may
            // ask its usual question first when there is no runner to hand the run to.
            EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier),
                      (std::vector<std::string>{std::string("Run Find Stops is ") + kNotAvailableYet,
                                                std::string("Run Auto Tune is ") + kNotAvailableYet}));
            EXPECT_TRUE(WithoutModeReads(Commands()).empty());
        },
        "", false);
}

TEST_F(Jvp2CalibrateSimTest, FindStopsRunsTheRunnerWithTheTimerStopped) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        m_notifier.QueueAnswer(IDCANCEL);
        commands.OnRunFindStops();
        EXPECT_TRUE(m_runner.runs.empty()) << "the question cancelled";
        // Drops what the page's start and the cancelled attempt recorded, so the comparison below
        // sees the timer calls of the accepted run alone.
        m_cal.timers.clear();
        m_notifier.QueueAnswer(IDOK);
        // Plays the device's part while the run is going on: the value found is put on the device
        // and into the bound variable. The page has to show it as 87.5 once the runner returns.
        m_runner.during = [&] {
            Device([](kv::hartsim::Jvp2Model& d) {
                d.Table().SetFloat("OpenStopPercentage", 87.5F);
            });
            SetBound("OpenStopPercentage", 87.5F);
        };
        commands.OnRunFindStops();
        ASSERT_EQ(m_runner.runs.size(), 1U);
        EXPECT_EQ(m_runner.runs[0], (Jvp2CalibrateRun{kFindStopsTask, "Position Calibration",
                                                      "Position Calibration",
                                                      "Find Stops Complete", 0.0F}));
        // The order matters: the timer is stopped before the run and started again after it, so
        // the page does not refresh itself in the middle of the procedure.
        EXPECT_EQ(m_cal.timers, (std::vector<std::string>{"Kill3", "Set3"}));
        EXPECT_EQ(m_cal.texts.openStop, "87.5");
    });
}

// What the device has fitted, how the engineer answers and how the runner ends, with the commands
// that must result. An empty command list means that the runner must not be reached at all.
struct AutoTuneCase {
    const char* name;
    std::uint8_t optionConfig;
    std::optional<float> supplyAnswer;  // none: the prompt is cancelled
    bool asked;
    int runnerResult;
    std::vector<int> commands;
    float supply;  // in the run and in TuneParameter2
};

class Jvp2AutoTuneTest : public Jvp2CalibrateLineOf<AutoTuneCase> {};

TEST_P(Jvp2AutoTuneTest, BuildsItsStepsAndHandsTheRunToTheRunner) {
    const AutoTuneCase& c = GetParam();
    kv::hartsim::Jvp2Options options = SetupDevice();
    options.optionConfig = c.optionConfig;
    StartLine(options);
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        m_notifier.QueueAnswer(IDOK);  // sCMON1b
        m_dialogs.inputAnswer = c.supplyAnswer;
        m_runner.result = c.runnerResult;
        // The start value lies outside the travel, so a callback that did not run cannot pass for
        // 50. The position is read inside the run because that is when the valve has to be held.
        float manualPos = -1.0F;
        m_runner.during = [&] { manualPos = DeviceFloat("ManualPos"); };
        commands.OnRunAutoTune();
        EXPECT_EQ(m_dialogs.inputs.size(), c.asked ? 1U : 0U);
        if (c.asked) {
            EXPECT_EQ(m_dialogs.inputs[0], (std::pair<std::string, float>{
                                               Rc("sCL5_79") + " (psi)", 30.0F}));
        }
        EXPECT_EQ(WithoutModeReads(Commands()), c.commands);
        if (c.commands.empty()) {
            EXPECT_TRUE(m_runner.runs.empty());
            return;
        }
        ASSERT_EQ(m_runner.runs.size(), 1U);
        EXPECT_EQ(m_runner.runs[0].task, kAutoTuneTask);
        EXPECT_EQ(m_runner.runs[0].completion, "Autotune Complete");
        EXPECT_FLOAT_EQ(m_runner.runs[0].supplyPressure, c.supply);
        EXPECT_FLOAT_EQ(Bound<float>("TuneParameter2"), c.supply);
        EXPECT_FLOAT_EQ(manualPos, 50.0F) << "the valve held at mid travel";
    });
}

// 135, 156 and 150 prepare the device before the run, 216 reads the result and 173 writes the set
// back. A cancelled run keeps the read and drops the write. With a sensor fitted no pressure is
// asked for and the supply stays 0; without one, cancelling the prompt ends everything before the
// first command.
const AutoTuneCase kAutoTuneCases[] = {
    {"sensor fitted, no prompt", 0x01, std::nullopt, false, IDOK, {135, 156, 150, 216, 173}, 0.0F},
    {"no sensor, asked", 0x00, 45.0F, true, IDOK, {135, 156, 150, 216, 173}, 45.0F},
    {"no sensor, cancelled", 0x00, std::nullopt, true, IDOK, {}, 0.0F},
    {"runner cancelled", 0x01, std::nullopt, false, IDCANCEL, {135, 156, 150, 216}, 0.0F},
};

INSTANTIATE_TEST_SUITE_P(Cases, Jvp2AutoTuneTest, ::testing::ValuesIn(kAutoTuneCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Jvp2CalibrateSimTest, AutoTunePutsBackBetaAndDampingWhenTheTuningLeftThem) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands& commands) {
        m_cal.texts = ValidTexts();
        m_cal.texts.beta = "3";
        m_cal.texts.damping = "20";
        m_cal.texts.direction = kv::appkit::kDampingClosed;
        m_notifier.QueueAnswer(IDOK);
        m_runner.during = [&] {
            Device([](kv::hartsim::Jvp2Model& d) {
                // The tuning changes P, which the page must take over, and leaves 12 in Beta, a
                // value its own checks would refuse since 10 is already too high.
                d.Table().SetNumber("P", 1800);
                d.Table().SetNumber("Beta", 12);
            });
        };
        commands.OnRunAutoTune();
        EXPECT_EQ(m_cal.texts.p, "1800");
        EXPECT_EQ(m_cal.texts.beta, "3");
        EXPECT_EQ(m_cal.texts.damping, "20");
        EXPECT_EQ(m_cal.texts.direction, kv::appkit::kDampingClosed);
        EXPECT_EQ(DeviceInt16("Beta"), 3);
        // 20 closed goes back to the device as -(1000 + 20) = -1020. The restored Beta and damping
        // are written together with the tuned P, so page and device agree afterwards and nothing
        // counts as modified.
        EXPECT_EQ(DeviceInt16("Damping"), -1020);
        EXPECT_EQ(DeviceInt16("P"), 1800);
        EXPECT_FALSE(model.IsModified());
    });
}

// A run that failed or was cancelled has written what the device should keep (the runner puts
// back the damping and beta of a failed tuning), or nothing: the page writes none of its values
// over it and shows what the device holds.
TEST_F(Jvp2CalibrateSimTest, AnAutoTuneThatDidNotFinishWritesNothingAndShowsTheDevice) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands& commands) {
        m_cal.texts = ValidTexts();
        m_notifier.QueueAnswer(IDOK);
        m_runner.result = IDCANCEL;
        m_runner.during = [&] {
            Device([](kv::hartsim::Jvp2Model& d) {
                // Both numbers differ from the page's entries of 2500 and 700. The checks can
                // therefore tell the device's values from the old entries, and a write of the old
                // entries would show as well.
                d.Table().SetNumber("P", 1800);
                d.Table().SetNumber("I", 650);
            });
        };
        commands.OnRunAutoTune();
        EXPECT_EQ(WithoutModeReads(Commands()), (std::vector<int>{135, 156, 150, kReadPid}));
        EXPECT_EQ(DeviceInt16("P"), 1800) << "nothing written over the device's values";
        EXPECT_EQ(m_cal.texts.p, "1800");
        EXPECT_EQ(m_cal.texts.i, "650");
        EXPECT_FALSE(model.IsModified());
    });
}

// The read-back after a cancelled or a good run goes unanswered (the line lost after the run's
// end): the page tells it once, in its own words and without the server's box, and writes
// nothing.
TEST_F(Jvp2CalibrateSimTest, AReadBackLostAfterTheRunIsToldOnce) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        int tries = 0;
        // The number of lost replies is taken from the server's own setting, so the read after the
        // run uses up its tries whatever that setting is.
        ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
        for (const int result : {IDCANCEL, IDOK}) {
            SCOPED_TRACE(result);
            ClearWire();
            m_cal.texts = ValidTexts();
            m_notifier.QueueAnswer(IDOK);
            m_runner.result = result;
            std::size_t boxes = 0;
            // The box count and the faults are set inside the run, not before it. The question box
            // is then not counted, and the three commands that prepare the device still get their
            // replies.
            m_runner.during = [&] {
                boxes = m_notifier.Boxes().size();
                m_line.ScriptFaults(0, std::vector<Fault>(static_cast<std::size_t>(tries),
                                                          Fault{FaultKind::NoReply}));
            };
            commands.OnRunAutoTune();
            // Clears whatever is left of the script, so the second round begins on a clean line.
            m_line.ScriptFaults(0, {});
            // The list is the same for both results. Even after a good run 173 must not follow,
            // because without the read there is no tuned set to write back.
            EXPECT_EQ(WithoutModeReads(Commands()), (std::vector<int>{135, 156, 150, kReadPid}));
            EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{kv::appkit::kTunedValuesNotRead});
        }
    });
}

// After a good run the device does not take the tuned set written back: the box says it may
// still hold the tuning's result code.
TEST_F(Jvp2CalibrateSimTest, ATunedSetTheDeviceDoesNotTakeBackIsTold) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        m_cal.texts = ValidTexts();
        m_notifier.QueueAnswer(IDOK);
        m_notifier.QueueAnswer(IDIGNORE);  // the server's box for the refused write
        // The protection is switched on during the run, so the commands before it are still taken
        // and the write-back is the first to be refused. Protecting the device from the start
        // would disturb the preparation instead.
        m_runner.during = [&] {
            m_line.EditDevice(0,
                              [](kv::hartsim::SimDevice& d) { d.State().writeProtected = true; });
        };
        const std::size_t boxes = m_notifier.Boxes().size();
        commands.OnRunAutoTune();
        EXPECT_EQ(WithoutModeReads(Commands()),
                  (std::vector<int>{135, 156, 150, kReadPid, kWritePid}));
        // Calling back() on an empty list is undefined, so the list is checked first and the test
        // ends here if no box came.
        ASSERT_FALSE(BoxesSince(boxes).empty());
        EXPECT_EQ(BoxesSince(boxes).back(), kv::appkit::kTunedValuesNotWritten);
    });
}

// The page's runner on the line: the program's tasks run over the Monitor, the run's end kept.
class LineCalibrateRunner final : public Jvp2CalibrateRunner {
public:
    // Both references are kept for the runner's whole life, so the line run and the Monitor must
    // outlive it.
    LineCalibrateRunner(Jvp2LineRun& line, Jvp2MonitorModel& monitor)
        : m_line(line), m_monitor(monitor) {}
    kv::appkit::TaskRun Run(const Jvp2CalibrateRun& run) override {
        // Bounds the run, so a task that does not come to an end by itself cannot go on without
        // limit.
        constexpr int kMaxTicks = 600;
        m_line.texts = kv::appkit::ProcedureRunTexts(run.title, run.heading, run.completion);
        const int result = m_line.Run(
            m_monitor, kv::appkit::ProcedureRequestOf(run.task, run.supplyPressure), kMaxTicks);
        // The callback runs after the task has ended but before the result reaches the page, so
        // what it records marks the border between the run's own traffic and the page's. It may be
        // left unset, and calling an empty std::function would throw.
        if (afterRun) {
            afterRun();
        }
        return {result, m_line.end};
    }
    std::function<void()> afterRun;  // once the run has ended, before the page goes on

private:
    Jvp2LineRun& m_line;
    Jvp2MonitorModel& m_monitor;
};

class Jvp2TuneLeftTest : public Jvp2CalibrateLineOf<kv::appkit::test::TuneLeftCase> {};

// The line silent while the positioner tunes, or a stop it never takes: the runner has told the
// engineer ("Lost Communications", "sWAIT1") and the device may tune on, so the page reads
// nothing of it (no mid-tuning values taken as the device's and marked written) and writes
// nothing over it.
TEST_P(Jvp2TuneLeftTest, RunAutoTuneLeavesTheDeviceAloneAfterARunThatLostIt) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        Jvp2LineRun line(m_notifier, m_clock);
        LineCalibrateRunner runner(line, *m_monitor);
        // Replaces the recording runner that RunCalibrate installed, so here the real tasks run on
        // the line. The runner is held by address and has to live until OnRunAutoTune returns.
        commands.SetRunner(&runner);
        kv::appkit::test::TuneLeft left(m_line, GetParam());
        line.beforeSend = [&](int command) { left.BeforeSend(command); };
        line.afterTick = [&](kv::appkit::SetupRunner& r) { left.AfterTick(r); };
        // Notes how many commands and boxes there were when the run ended. ExpectLeftAlone gets
        // the counts after the page has finished, so anything the page added on its own can be
        // seen.
        runner.afterRun = [&] { left.RunEnded(Commands(false).size(), m_notifier.Boxes().size()); };
        m_cal.texts = ValidTexts();
        m_notifier.QueueAnswer(IDOK);  // sCMON1b
        commands.OnRunAutoTune();
        left.ExpectLeftAlone(Commands(false), m_notifier.Boxes().size(), line.end);
    });
}

INSTANTIATE_TEST_SUITE_P(Ends, Jvp2TuneLeftTest,
                         ::testing::ValuesIn(kv::appkit::test::TuneLeftCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2CalibrateSimTest, AutoTuneRefusesActivePositionLimits) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel&, Jvp2CalibrateCommands& commands) {
        // The limits are set in the bound variables alone. The refusal has to come from what the
        // program already holds, which is why no command may appear and the runner stays unused.
        SetBound("ConfigFlags2", static_cast<std::uint8_t>(0x04));
        SetBound("LowPositionLimit", 35.1F);
        commands.OnRunAutoTune();
        EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier).back(), Rc("sCL5_80"));
        EXPECT_TRUE(m_runner.runs.empty());
        EXPECT_TRUE(WithoutModeReads(Commands()).empty());
    });
}

TEST_F(Jvp2CalibrateSimTest, MenusGreyBySetupAndLevel) {
    struct Case {
        int level;
        bool setup;
        std::vector<int> enabled;
    };
    const std::vector<int> always = {kCalDetachTrend, kCalHelp};
    // The ids are listed in menu order, since the vectors are compared element by element. From
    // level 4 to 3 the two runs and the open stop adjustment go; at level 2 the manual find stops,
    // the factory reset and the hot swap go too.
    const std::vector<Case> cases = {
        {4, false, always},
        {4, true,
         {kCalRunFindStops, kCalManualFindStops, kCalOpenStopAdjustment, kCalRunAutoTune,
          kCalFullOpen, kCalFullClosed, kCalSetMidScale, kCalResetToFactory, kCalHotSwap,
          kCalDetachTrend, kCalHelp}},
        {3, true,
         {kCalManualFindStops, kCalFullOpen, kCalFullClosed, kCalSetMidScale, kCalResetToFactory,
          kCalHotSwap, kCalDetachTrend, kCalHelp}},
        {2, true, {kCalFullOpen, kCalFullClosed, kCalSetMidScale, kCalDetachTrend, kCalHelp}},
        {1, true, always},  // level 1 never gets setup
    };
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.level);
            // The level is changed under a running page, so EnableControls has to follow it: that
            // call decides again whether the page gets setup.
            Jvp2().launch.userLevel = c.level;
            model.EnableControls(c.setup);
            std::vector<int> enabled;
            for (const auto& item : model.MenuItems(false)) {
                // Separators are entries of the same list and carry an id of their own, so they
                // are skipped before the enabled ids are collected.
                if (item.id != kv::appkit::kMonitorMenuSeparator && item.enabled) {
                    enabled.push_back(item.id);
                }
            }
            EXPECT_EQ(enabled, c.enabled);
        }
        // Detaching the trend is enabled in every row above, with or without setup; once the trend
        // is detached the same command must be greyed.
        EXPECT_FALSE(model.IsCommandEnabled(kCalDetachTrend, true)) << "while detached";
    });
}

TEST_F(Jvp2CalibrateSimTest, TheTimerShowsTheMonitorsValuesAndSendsNothing) {
    StartLine(SetupDevice());
    RunCalibrate([&](Jvp2CalibrateModel& model, Jvp2CalibrateCommands&) {
        // The timer works from the bound values, which are set here without any read. 12.345 shows
        // as " 12.35", two decimals padded to six characters, while the pressure is not padded and
        // 1.5 shows as "1.50".
        SetBound("Sig", 12.345F);
        SetBound("Pres", 1.5F);
        model.OnTimer(kCalibrateTimer);
        EXPECT_EQ(m_cal.signal, " 12.35");
        EXPECT_EQ(m_cal.pressure, "1.50");
        EXPECT_TRUE(WithoutModeReads(Commands()).empty());
        // Activating the page starts timer 3 and leaving it stops the timer again. OnKillActive
        // must also return true, or the sheet would not let the user change pages.
        model.OnSetActive();
        EXPECT_EQ(m_cal.timers.back(), "Set3");
        EXPECT_TRUE(model.OnKillActive());
        EXPECT_EQ(m_cal.timers.back(), "Kill3");
    });
}

}  // namespace
}  // namespace kv::jvp2::test
