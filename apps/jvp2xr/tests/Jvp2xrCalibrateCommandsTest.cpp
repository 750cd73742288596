/*
 * Drives the Calibrate page's commands and the live tuning wizard, mostly against a simulated
 * positioner, and checks what went over the wire, what the device then holds and what the user was
 * told. A typical test starts the line, sets device values, and builds the page in WithCalibrate.
 * Box answers and dialog values must be queued before the command is called, because the command
 * uses them up while it runs. Auto tune and find stops go to a scripted runner that records each
 * run and can change the device in its `during` hook. Where a test has several steps, ClearWire
 * separates their commands, while boxes pile up and are counted or read from the back.
 */
#include "calibrate/Jvp2xrCalibrateCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Jvp2xrCalibrateFixture.h"
#include "calibrate/Jvp2xrLiveTuningDevice.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/ProfileFile.h"
#include "positioner/ResetToFactory.h"
#include "setup/SetupMeasurements.h"
#include "sheet/Jvp2xrSheet.h"

namespace kv::jvp2xr::calibrate_commands_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// Gives 0 for a command that was not sent, which lets a test rule out one command without fixing
// the rest of the sequence.
int CalCount(const std::vector<int>& commands, int command) {
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

class Jvp2xrCalibrateCommandsTest : public test::Jvp2xrCalibrateLine {};

// One typed text and its outcome; value is compared just for the cases that are sent.
struct OpenStopCase {
    const char* name;
    const char* text;
    bool sent;
    float value;
};

TEST_F(Jvp2xrCalibrateCommandsTest, OpenStopAdjustmentSendsZeroOrSixtyToHundred) {
    // The allowed values are 0 and 60 to 100 with both ends included, so 59.9 and 100.1 lie just
    // outside. An empty entry counts as 0 and is sent.
    const OpenStopCase cases[] = {
        {"zero", "0", true, 0.0F},          {"empty is zero", "", true, 0.0F},
        {"59.9 refused", "59.9", false, 0}, {"100.1 refused", "100.1", false, 0},
        {"60", "60", true, 60.0F},          {"100", "100", true, 100.0F},
    };
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        for (const OpenStopCase& c : cases) {
            SCOPED_TRACE(c.name);
            ClearWire();
            // The boxes are not cleared between cases, so the count before the call is what shows
            // that exactly one was added.
            const std::size_t before = m_notifier.Boxes().size();
            // Starts from what the page shows and changes one field, so the other entries stay as
            // the page filled them in.
            CalibrateEntries entries = m_calView.shown;
            entries.openStop = c.text;
            m_calView.typed = entries;
            rig.commands.OnOpenStopAdjustment();
            ASSERT_EQ(m_notifier.Boxes().size(), before + 1);
            if (c.sent) {
                EXPECT_EQ(Commands(), (std::vector<int>{167}));
                EXPECT_EQ(m_notifier.Boxes().back().text, kOpenStopSetText);
                // Reads the simulator's own table, which proves that the number reached the device
                // and not merely that 167 was sent.
                Device([&](kv::hartsim::Jvp2XrModel& d) {
                    EXPECT_FLOAT_EQ(d.Table().Float("OpenStopPercentage"), c.value);
                });
            } else {
                EXPECT_TRUE(Commands().empty());
                EXPECT_EQ(m_notifier.Boxes().back().text, Rc("sCL1_8"));
            }
        }
        CalibrateEntries entries = m_calView.shown;
        entries.openStop = "80";
        m_calView.typed = entries;
        // Eight busy replies are queued so that the retries of the command cannot get through. The
        // script is emptied right after the call, because replies left in it would spoil later
        // commands.
        m_line.ScriptFaults(0, std::vector<Fault>(8, Fault{FaultKind::Busy}));
        rig.commands.OnOpenStopAdjustment();
        m_line.ScriptFaults(0, {});
        EXPECT_EQ(m_notifier.Boxes().back().text, kOpenStopFailedText)
            << "a busy device did not take the value";
    });
}

// One calibration attempt: the loop current the device sees, the value entered for it, and which
// end of the range is calibrated.
struct SignalCase {
    const char* name;
    float deviceMa;  // the loop signal, which gives the raw count
    double value;
    bool high;
    const char* refusal;  // null: calibrated
};

TEST_F(Jvp2xrCalibrateCommandsTest, SignalCalibrationChecksTheValueAndTheRawSignal) {
    // The low end takes 3.5 to 8 and the high end 16 to 21, ends included; 3.49 and 21.01 are just
    // outside. The last two cases enter a valid value while the loop is at 12 mA, which fits
    // neither end, so the raw signal alone causes the refusal.
    const SignalCase cases[] = {
        {"low 3.5", 5.0F, 3.5, false, nullptr},
        {"low 8", 5.0F, 8.0, false, nullptr},
        {"high 16", 20.0F, 16.0, true, nullptr},
        {"high 21", 20.0F, 21.0, true, nullptr},
        {"low 3.49", 5.0F, 3.49, false, "sSIG6"},
        {"high 21.01", 20.0F, 21.01, true, "sSIG10"},
        {"low with a raw signal out of range", 12.0F, 5.0, false, "sSIG8"},
        {"high with a raw signal out of range", 12.0F, 20.0, true, "sSIG8"},
    };
    StartCalLine();
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Device([&](kv::hartsim::Jvp2XrModel& d) { d.SetSignal(c.deviceMa); });
        WithCalibrate([&](CalibrateRig& rig) {
            m_dialogs.signal = SignalCalibrationEntry{c.value, c.high};
            // Answers the first box, sCL5_85. The second box of the two counted below carries the
            // result.
            m_notifier.QueueAnswer(IDOK);
            const std::size_t before = m_notifier.Boxes().size();
            rig.commands.OnCalibSignal();
            const auto boxes = m_notifier.Boxes();
            ASSERT_EQ(boxes.size(), before + 2);
            EXPECT_EQ(boxes[before].text, Rc("sCL5_85"));
            const std::vector<int> seen = Commands();
            if (c.refusal != nullptr) {
                EXPECT_EQ(boxes.back().text, Rc(c.refusal));
                // Just 185 is ruled out here, because a refused calibration may still have read
                // from the device.
                EXPECT_EQ(CalCount(seen, 185), 0);
                // Leaves the lambda and not the loop, so the next case still runs.
                return;
            }
            // 141 must come before 185: once the calibration is sent, a check of the raw signal
            // could no longer stop it.
            EXPECT_EQ(seen, (std::vector<int>{141, 185}));
            EXPECT_EQ(boxes.back().text, Rc("sCL5_84"));
            Device([&](kv::hartsim::Jvp2XrModel& d) {
                // Sensor 0 selects the signal, where the pressure zero sends 1. Type tells the
                // ends apart, 1 for high and 0 for low.
                EXPECT_EQ(d.Table().Number("Sensor"), 0U);
                EXPECT_EQ(d.Table().Number("Type"), c.high ? 1U : 0U);
                EXPECT_FLOAT_EQ(d.Table().Float("CalValue"), static_cast<float>(c.value));
            });
        });
    }
}

// Yes sends a single 185 for sensor 1. The wire is cleared before the second attempt, as the first
// 185 would otherwise hide whether No sent anything.
TEST_F(Jvp2xrCalibrateCommandsTest, PressureZeroSucceedsOrListsThePressuresOutOfTolerance) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        m_notifier.QueueAnswer(IDYES);
        rig.commands.OnCalibPressure();
        EXPECT_EQ(Commands(), (std::vector<int>{185}));
        EXPECT_EQ(m_notifier.Boxes().back().text, Rc("sCL5_84"));
        Device([](kv::hartsim::Jvp2XrModel& d) { EXPECT_EQ(d.Table().Number("Sensor"), 1U); });
        ClearWire();
        m_notifier.QueueAnswer(IDNO);
        rig.commands.OnCalibPressure();
        EXPECT_TRUE(Commands().empty()) << "No ends before anything is sent";
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, AFailedPressureZeroNamesOnlyThePressuresOutsideTolerance) {
    kv::hartsim::Jvp2XrOptions options;
    // Makes the simulated device fail the zero, which leads the page into its second step of
    // reading the pressures.
    options.zeroFailsWithAir = true;
    StartCalLine(options);
    WithCalibrate([&](CalibrateRig& rig) {
        m_notifier.QueueAnswer(IDYES);
        rig.commands.OnCalibPressure();
        // 201 follows only after the failure; the successful zero in the test before sends 185
        // alone.
        EXPECT_EQ(Commands(), (std::vector<int>{185, 201}));
        const std::string text = m_notifier.Boxes().back().text;
        // Read after the command, so the expected text uses the pressure that the page itself had
        // at hand when it built the message.
        const float supply = Bound<float>("Pres3");
        EXPECT_NE(text.find("Calibration failed."), std::string::npos);
        EXPECT_NE(text.find(kv::hartcmds::StringPrintf("Supply Pressure = %.3f\r\n", supply)),
                  std::string::npos);
        EXPECT_EQ(text.find("IP Pressure"), std::string::npos) << "0 psi is within tolerance";
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, ManualFindStopsOnTheWire) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        // One answer per prompt, taken in order: the start, the closed stop and the open stop.
        // False stands for Cancel.
        m_dialogs.prompts = {true, true, true};
        rig.commands.OnManualFindStops();
        // The same three steps run for the closed and then the open stop: 155 moves the valve, 179
        // accepts the stop and 136 fetches the fault bytes. 169 is sent once, after both stops
        // have passed.
        EXPECT_EQ(Commands(), (std::vector<int>{155, 179, 136, 155, 179, 136, 169}));
        EXPECT_EQ(m_dialogs.promptTexts.size(), 3U);
        EXPECT_TRUE(m_notifier.Boxes().empty()) << "nothing is shown on success at 100 %";
        // Air to open (ConfigFlags1 bit 1): the open stop is accepted with flag 1.
        Device([](kv::hartsim::Jvp2XrModel& d) {
            EXPECT_EQ(d.Table().Number("StopLowHighFlag"), 1U);
        });
        ClearWire();
        // The first prompt is accepted, so 155 has already gone out when the closed prompt is
        // cancelled; no 179 may follow, as that would accept a stop the user had not confirmed.
        m_dialogs.prompts = {true, false};
        rig.commands.OnManualFindStops();
        EXPECT_EQ(Commands(), (std::vector<int>{155})) << "Cancel at the closed prompt ends";
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, ManualFindStopsFailsOnTheStopFault) {
    StartCalLine();
    // The fault is present before the procedure starts and is noticed when 136 is read after the
    // first 179. The open half is then skipped, although prompts for it are queued.
    Device([](kv::hartsim::Jvp2XrModel& d) { d.Table().SetNumber("FaultCode4", 1); });
    WithCalibrate([&](CalibrateRig& rig) {
        m_dialogs.prompts = {true, true, true};
        rig.commands.OnManualFindStops();
        EXPECT_EQ(Commands(), (std::vector<int>{155, 179, 136}));
        ASSERT_FALSE(m_notifier.Boxes().empty());
        EXPECT_EQ(m_notifier.Boxes().back().text, kManualFindStopsFailed);
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, ManualFindStopsIsRefusedInMarginalPower) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        // The check comes before the first prompt, so neither a question nor a command may appear.
        Monitor().marginalPower = 1;
        rig.commands.OnManualFindStops();
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(m_dialogs.promptTexts.empty());
        EXPECT_EQ(m_notifier.Boxes().back().text, kMarginalPowerText);
        // Monitor() is shared state that outlives this page, so the flag is put back by hand.
        Monitor().marginalPower = 0;
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, HotSwapSendsTheDialogValuesIn178) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        // Values that differ from one another, so that two fields swapped in the 178 request would
        // show in the device's table.
        m_dialogs.hotSwap = kv::appkit::HotSwapValues{270.5F, 1, 40.0F, 90.0F, 10000};
        rig.commands.OnHotSwap();
        EXPECT_EQ(Commands(), (std::vector<int>{178}));
        Device([](kv::hartsim::Jvp2XrModel& d) {
            EXPECT_FLOAT_EQ(d.Table().Float("Rotation"), 270.5F);
            EXPECT_EQ(d.Table().Number("Dir"), 1U);
            EXPECT_FLOAT_EQ(d.Table().Float("ActualPosition"), 40.0F);
            EXPECT_FLOAT_EQ(d.Table().Float("OpenStopPercentage"), 90.0F);
        });
        ClearWire();
        // No values stands for a cancelled dialog, after which nothing may be sent.
        m_dialogs.hotSwap.reset();
        rig.commands.OnHotSwap();
        EXPECT_TRUE(Commands().empty());
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, ResetToFactoryAsksSendsAndReports) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        // Three rounds: Cancel sends nothing, OK sends 183 and reports success, and OK with a busy
        // device reports failure.
        m_notifier.QueueAnswer(IDCANCEL);
        rig.commands.OnResetToFactory();
        EXPECT_TRUE(Commands().empty());
        m_notifier.QueueAnswer(IDOK);
        rig.commands.OnResetToFactory();
        EXPECT_EQ(Commands(), (std::vector<int>{183}));
        EXPECT_EQ(m_notifier.Boxes().back().text, Rc("sCL5_82"));
        ClearWire();
        m_notifier.QueueAnswer(IDOK);
        m_line.ScriptFaults(0, std::vector<Fault>(8, Fault{FaultKind::Busy}));
        rig.commands.OnResetToFactory();
        m_line.ScriptFaults(0, {});
        EXPECT_EQ(m_notifier.Boxes().back().text, kv::appkit::kResetToFactoryFailed);
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, StrokesAndTheMidScaleSetpoint) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        // Full open is a 155 followed by 154 with type 3; the order is part of the check.
        rig.commands.OnFullOpen();
        EXPECT_EQ(Commands(), (std::vector<int>{155, 154}));
        Device([](kv::hartsim::Jvp2XrModel& d) { EXPECT_EQ(d.Table().Number("Type"), 3U); });
        ClearWire();
        // Each call takes one input. 160.5 is refused without a command, and 42.0 is sent with 155
        // and becomes the Monitor's setpoint.
        m_dialogs.inputs = {160.5, 42.0};
        rig.commands.OnSetMidScale();
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(m_notifier.Boxes().back().text, Rc("sQ2MON8"));
        rig.commands.OnSetMidScale();
        EXPECT_EQ(Commands(), (std::vector<int>{155}));
        EXPECT_FLOAT_EQ(Monitor().setpointPercent, 42.0F);
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, WithoutARunnerTheProceduresAreNotAvailableAndSendNothing) {
    StartCalLine();
    // Must be set before WithCalibrate, which builds the page with or without the runner.
    m_withRunner = false;
    WithCalibrate([&](CalibrateRig& rig) {
        rig.commands.OnRunAutoTune();
        rig.commands.OnRunFindStops();
        EXPECT_TRUE(Commands().empty());
        // One box for each of the two procedures, so neither may fail silently.
        const std::vector<std::string> texts = Texts();
        ASSERT_EQ(texts.size(), 2U);
        for (const std::string& text : texts) {
            EXPECT_NE(text.find(kNotAvailableYet), std::string::npos) << text;
        }
    });
}

// A supply pressure in psi as the device measures it, and the one that the tuning run must be
// given.
struct SupplyCase {
    const char* name;
    float measured;
    double expected;
};

TEST_F(Jvp2xrCalibrateCommandsTest, AutoTuneTakesTheMeasuredSupplyWithinTheLimits) {
    // 20 and 120 psi are themselves accepted, while 19.99 and 120.01 are replaced by 30. The run
    // starts in all four cases, so an odd reading changes the pressure and does not refuse the
    // tuning.
    const SupplyCase cases[] = {
        {"20 psi is used", 20.0F, 20.0}, {"19.99 psi falls back to 30", 19.99F, 30.0},
        {"120 psi is used", 120.0F, 120.0}, {"120.01 falls back", 120.01F, 30.0}};
    StartCalLine();
    for (const SupplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Device([&](kv::hartsim::Jvp2XrModel& d) { d.Table().SetFloat("SupplyPresF", c.measured); });
        // Forgets the run of the previous case, so that the size check and the index 0 below refer
        // to this one.
        m_runner = {};
        WithCalibrate([&](CalibrateRig& rig) {
            m_notifier.QueueAnswer(IDOK);  // sCMON1b
            // One input is enough, because with a pressure sensor the supply is measured and not
            // asked for.
            m_dialogs.inputs = {0.0};      // aggressiveness
            rig.commands.OnRunAutoTune();
            ASSERT_EQ(m_runner.runs.size(), 1U);
            EXPECT_EQ(m_runner.tasks[0], kAutoTuneTask);
            // Compared with a tolerance, since the pressure has passed through a float before it
            // reaches the double here.
            EXPECT_NEAR(m_runner.runs[0].supplyPressure, c.expected, 1e-4);
            EXPECT_NEAR(Bound<float>("SupplyPres"), c.expected, 1e-4);
            const std::vector<int> seen = Commands();
            ASSERT_GE(seen.size(), 2U);
            // The supply is read with 201 before 155 sets the valve going.
            EXPECT_EQ(seen[0], 201);
            EXPECT_EQ(seen[1], 155);
        });
    }
}

// An entry in the unit under test; range is the text of limits expected in the refusal, written in
// that same unit.
struct UnitCase {
    const char* name;
    std::uint8_t unit;
    double entered;
    const char* range;  // null: accepted
};

TEST_F(Jvp2xrCalibrateCommandsTest, AutoTuneAsksTheSupplyByUnitWithoutItsSensor) {
    // The limits are 20 to 120 psi converted to each unit: 1.379 to 8.274 bar and 138 to 827 kPa.
    // So 1.0 bar and 900 kPa are refused, although both numbers might look plausible in another
    // unit.
    const UnitCase cases[] = {
        {"bar accepted", 7, 2.0, nullptr},
        {"bar below", 7, 1.0, "(1.379, 8.274)"},
        {"kPa accepted", 12, 200.0, nullptr},
        {"kPa above", 12, 900.0, "(138, 827)"},
        {"psi below", 6, 19.0, "(20, 120)"},
    };
    kv::hartsim::Jvp2XrOptions options;
    options.optionConfig[0] = 0x53;  // no supply pressure sensor
    StartCalLine(options);
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is set in the device and in the bound byte alike, so the page works with this
        // case's unit whichever of them it takes.
        Device([&](kv::hartsim::Jvp2XrModel& d) { d.Table().SetNumber("PresUnits", c.unit); });
        m_runner = {};
        WithCalibrate([&](CalibrateRig& rig) {
            *BoundBytes("PresUnits") = c.unit;
            m_dialogs.inputPrompts.clear();
            m_notifier.QueueAnswer(IDOK);
            // Without the sensor two questions are asked, the supply first and the aggressiveness
            // second. A refused supply leaves the 3.0 unused.
            m_dialogs.inputs = {c.entered, 3.0};
            rig.commands.OnRunAutoTune();
            ASSERT_FALSE(m_dialogs.inputPrompts.empty());
            EXPECT_NE(m_dialogs.inputPrompts[0].find(kv::devframework::FormatUnitsCode(c.unit)),
                      std::string::npos);
            if (c.range == nullptr) {
                ASSERT_EQ(m_runner.runs.size(), 1U);
                // The runner gets the number as typed, in the chosen unit: 2.0 bar stays 2.0 and
                // is not turned into psi.
                EXPECT_DOUBLE_EQ(m_runner.runs[0].supplyPressure, c.entered);
                return;
            }
            EXPECT_TRUE(m_runner.runs.empty());
            // The refusal comes before the first command, so the valve has not been touched.
            EXPECT_TRUE(Commands().empty());
            const std::string text = m_notifier.Boxes().back().text;
            EXPECT_NE(text.find(c.range), std::string::npos) << text;
            EXPECT_NE(text.find(kv::devframework::FormatUnitsCode(c.unit)), std::string::npos);
        });
    }
}

TEST_F(Jvp2xrCalibrateCommandsTest, AutoTuneClampsTheAggressiveness) {
    // Values beyond 9 either way are cut to the nearest limit and the tuning goes on: 12 becomes 9
    // and -15 becomes -9, while 4 is kept.
    const std::pair<double, int> cases[] = {{12, 9}, {-15, -9}, {4, 4}};
    StartCalLine();
    for (const auto& [entered, stored] : cases) {
        SCOPED_TRACE(entered);
        WithCalibrate([&](CalibrateRig& rig) {
            m_notifier.QueueAnswer(IDOK);
            m_dialogs.inputs = {entered};
            rig.commands.OnRunAutoTune();
            // The byte holds a signed value, so -9 is stored as 0xF7 and would compare as 247
            // without the cast.
            EXPECT_EQ(static_cast<std::int8_t>(BoundByte("Aggressiveness")), stored);
            EXPECT_EQ(BoundByte("TuneParameter1"), 0);
        });
    }
}

TEST_F(Jvp2xrCalibrateCommandsTest, FindStopsRunsTheTaskAndShowsTheNewOpenStop) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        m_notifier.QueueAnswer(IDCANCEL);
        rig.commands.OnRunFindStops();
        EXPECT_TRUE(m_runner.tasks.empty()) << "Cancel at the warning ends";
        // Plays the part of the procedure by changing the bound open stop during the run. The page
        // must pick it up afterwards and show 87.5.
        m_runner.during = [] { SetBound("OpenStopPercentage", 87.5F); };
        m_notifier.QueueAnswer(IDOK);
        // Drops the timer calls made earlier, so that the pair checked below belongs to this run.
        m_calView.timers.clear();
        rig.commands.OnRunFindStops();
        EXPECT_EQ(m_runner.tasks, (std::vector<int>{kFindStopsTask}));
        EXPECT_EQ(m_runner.runs[0].caption, "Position Calibration");
        EXPECT_EQ(m_calView.shown.openStop, "87.5");
        // Timer 3 is stopped and then started again around the run; the reverse order would leave
        // the page without its timer.
        EXPECT_EQ(m_calView.timers, (std::vector<std::string>{"KillTimer 3", "SetTimer 3"}));
        EXPECT_TRUE(Commands().empty()) << "the runner sends the procedure itself";
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, AutoTuneAsksAboutASmallIntegralTermFirst) {
    StartCalLine();
    // Set on the device before the page is built. An integral term of 4 is small enough to bring
    // up the extra question before the usual warning.
    Device([](kv::hartsim::Jvp2XrModel& d) { d.Table().SetNumber("I", 4); });
    WithCalibrate([&](CalibrateRig& rig) {
        m_notifier.QueueAnswer(IDCANCEL);
        rig.commands.OnRunAutoTune();
        // Cancel at this first question must end the command, so there is exactly one box, no run
        // and nothing on the wire.
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_EQ(m_notifier.Boxes()[0].text, Rc("sCL2_19"));
        EXPECT_EQ(m_notifier.Boxes()[0].caption, "");
        EXPECT_TRUE(m_runner.runs.empty());
        EXPECT_TRUE(Commands().empty());
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, AutoTuneIsRefusedWithSoftwareLimitStops) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        *BoundBytes("ConfigFlags2") = 0x06;  // low limit on, limits active
        // No answer is queued, because the refusal has to come before the questions of a normal
        // run.
        rig.commands.OnRunAutoTune();
        EXPECT_EQ(m_notifier.Boxes().back().text, kSoftwareLimitsText);
        EXPECT_TRUE(m_runner.runs.empty());
        EXPECT_TRUE(Commands().empty());
    });
}

// A run that failed, was stopped or was cancelled has written what the device should keep (the
// runner puts back the beta and stroke time of a failed tuning), or nothing: the page writes none
// of its values over it and shows what the device holds.
TEST_F(Jvp2xrCalibrateCommandsTest, AnAutoTuneThatDidNotFinishWritesNothingAndShowsTheDevice) {
    // Both ways of ending without success are tried on the same page, one after the other.
    const std::pair<const char*, int> results[] = {{"cancelled", IDCANCEL},
                                                   {"stopped", kRunnerStopped}};
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        for (const auto& [name, result] : results) {
            SCOPED_TRACE(name);
            ClearWire();
            m_runner.result = result;
            // Changes P and D behind the page's back, as a run that wrote to the device would. The
            // page's old values then differ from the device, and writing them back would be
            // noticed.
            m_runner.during = [&] {
                Device([](kv::hartsim::Jvp2XrModel& d) {
                    d.Table().SetNumber("P", 1234);
                    d.Table().SetNumber("D", 77);
                });
            };
            m_notifier.QueueAnswer(IDOK);
            m_dialogs.inputs = {0.0};
            rig.commands.OnRunAutoTune();
            const std::vector<int> seen = Commands();
            // 173 writes the tuning set, so a single one here would put the page's old values over
            // what the run left.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 173), 0)
                << ::testing::PrintToString(seen);
            ASSERT_FALSE(seen.empty());
            // The last exchange is the read of the tuning set, which is where the 1234 and 77
            // shown below come from.
            EXPECT_EQ(seen.back(), 216);
            Device([](kv::hartsim::Jvp2XrModel& d) { EXPECT_EQ(d.Table().Number("P"), 1234U); });
            EXPECT_EQ(m_calView.shown.p, 1234);
            EXPECT_EQ(m_calView.shown.d, 77);
            // Values just read from the device are not edits, so there must be nothing left for
            // Apply.
            EXPECT_FALSE(rig.model.Changed());
        }
    });
}

// After a good run the device does not take the tuned set written back: the box says it may
// still hold the tuning's result code, and the page stays changed for Apply.
TEST_F(Jvp2xrCalibrateCommandsTest, ATunedSetTheDeviceDoesNotTakeBackIsTold) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        // Write protection is switched on during the run and not before, so the run itself
        // succeeds and the write-back afterwards is the step that gets refused.
        m_runner.during = [&] {
            m_line.EditDevice(0,
                              [](kv::hartsim::SimDevice& d) { d.State().writeProtected = true; });
        };
        m_notifier.QueueAnswer(IDOK);
        m_notifier.QueueAnswer(IDIGNORE);  // the server's box for the refused write
        m_dialogs.inputs = {0.0};
        rig.commands.OnRunAutoTune();
        const std::vector<int> seen = Commands();
        ASSERT_GE(seen.size(), 2U);
        // The order matters: 216 first reads the tuned set, and then 173 tries to write it back.
        EXPECT_EQ(seen[seen.size() - 2], 216);
        EXPECT_EQ(seen.back(), 173);
        ASSERT_FALSE(m_notifier.Boxes().empty());
        EXPECT_EQ(m_notifier.Boxes().back().text, kv::appkit::kTunedValuesNotWritten);
        // The tuned values are still waiting to be written, so the user can try again with Apply.
        EXPECT_TRUE(rig.model.Unwritten());
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, ATuneWithBetaTenOrMoreKeepsThePageBetaAndStrokeTime) {
    StartCalLine();
    Device([](kv::hartsim::Jvp2XrModel& d) {
        d.Table().SetNumber("Beta", 3);
        // A negative value needs the cast into the unsigned field, where -1007 is held as 64529.
        // The model reads it as a stroke time of 7 in the closing direction, as checked below.
        d.Table().SetNumber("Damping", static_cast<std::uint16_t>(-1007));
    });
    WithCalibrate([&](CalibrateRig& rig) {
        // The run leaves a new P but also a beta of 12 and a damping of 0. The page should take
        // over the P and put its own beta and stroke time back.
        m_runner.during = [&] {
            Device([](kv::hartsim::Jvp2XrModel& d) {
                d.Table().SetNumber("Beta", 12);
                d.Table().SetNumber("P", 2345);
                d.Table().SetNumber("Damping", 0);
            });
        };
        m_notifier.QueueAnswer(IDOK);
        m_dialogs.inputs = {0.0};
        rig.commands.OnRunAutoTune();
        const std::vector<int> seen = Commands();
        ASSERT_GE(seen.size(), 2U);
        EXPECT_EQ(seen[seen.size() - 2], 216);
        EXPECT_EQ(seen.back(), 173);
        EXPECT_EQ(m_calView.shown.p, 2345);
        // Still the values from before the run, although 216 had just read 12 and 0 from the
        // device.
        EXPECT_EQ(rig.model.Values().beta, 3);
        EXPECT_EQ(rig.model.Values().strokeTime, 7);
        EXPECT_EQ(rig.model.Values().direction, kStrokeClosed);
        Device([](kv::hartsim::Jvp2XrModel& d) {
            // The 173 has restored beta and damping in the device, and the tuned P of 2345 has
            // survived that write.
            EXPECT_EQ(d.Table().Number("Beta"), 3U);
            EXPECT_EQ(static_cast<std::int16_t>(d.Table().Number("Damping")), -1007);
            EXPECT_EQ(d.Table().Number("P"), 2345U);
        });
    });
}

// The tuned set's read-back is lost, after a good run or after one that ended "Lost
// Communications" (its result row has told it): nothing is written over the tuning, and the user
// is told once, in the page's words, without the server's box.
TEST_F(Jvp2xrCalibrateCommandsTest, ATunedSetThatCouldNotBeReadIsNotOverwritten) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        // A good run and a cancelled one must end alike when the read fails, since the page does
        // not know the tuned values in either case.
        for (const int result : {IDOK, IDCANCEL}) {
            SCOPED_TRACE(result);
            ClearWire();
            m_runner.result = result;
            std::size_t boxes = 0;
            m_runner.during = [&] {
                // Counted inside the run, so that the questions asked before it are left out and
                // the comparison below sees just what follows.
                boxes = m_notifier.Boxes().size();
                Device([](kv::hartsim::Jvp2XrModel& d) { d.Table().SetNumber("P", 2345); });
                // The first try and the server's three retries of the read.
                m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::NoReply}));
            };
            m_notifier.QueueAnswer(IDOK);
            m_dialogs.inputs = {0.0};
            rig.commands.OnRunAutoTune();
            m_line.ScriptFaults(0, {});
            const std::vector<int> seen = Commands();
            ASSERT_FALSE(seen.empty());
            // The failed 216 is the last command. A 173 after it would write the page's old values
            // over the tuned 2345.
            EXPECT_EQ(seen.back(), 216);
            const std::vector<std::string> texts = Texts();
            // Guards the iterator arithmetic below, which needs at least that many texts.
            ASSERT_GE(texts.size(), boxes);
            EXPECT_EQ(
                std::vector<std::string>(texts.begin() + static_cast<long>(boxes), texts.end()),
                std::vector<std::string>{kv::appkit::kTunedValuesNotRead});
            Device([](kv::hartsim::Jvp2XrModel& d) { EXPECT_EQ(d.Table().Number("P"), 2345U); });
        }
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, AdvancedParametersAskForApplyWhenTheyChange) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        kv::appkit::TuningValues changed = rig.model.Values();
        // Picks a beta that is sure to differ from the present one: 6 if it is 5, otherwise 5. An
        // equal value would not count as a change and no reminder would appear.
        changed.beta = changed.beta == 5 ? 6 : 5;
        m_dialogs.advanced = changed;
        rig.commands.OnAdvancedParameters();
        EXPECT_TRUE(m_calView.apply);
        EXPECT_EQ(m_notifier.Boxes().back().text, kApplyReminder);
        // The dialog changes just the page; the device is written when the user applies.
        EXPECT_TRUE(Commands().empty());
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, LiveTuningWarnsOfBumplessAndSharesTheMonitorBusyFlag) {
    StartCalLine();
    WithCalibrate([&](CalibrateRig& rig) {
        *BoundBytes("ConfigFlags1") = 0x42;
        // Bit 0x40 of the flags set above is bumpless, which brings up this question. No must end
        // the command before the shared busy flag is taken.
        m_notifier.QueueAnswer(IDNO);
        rig.commands.OnLiveTuning();
        EXPECT_TRUE(m_dialogs.wizardCalls.empty());
        EXPECT_FALSE(Monitor().modeCheckBusy) << "No leaves the polling running";
        // Checks the flag from inside the wizard, where it must be held; the check after the call
        // shows that it is released again.
        m_dialogs.wizard = [] { EXPECT_TRUE(Monitor().modeCheckBusy); };
        m_notifier.QueueAnswer(IDYES);
        rig.commands.OnLiveTuning();
        EXPECT_EQ(m_dialogs.wizardCalls, (std::vector<bool>{true}));
        EXPECT_FALSE(Monitor().modeCheckBusy);
        // Now the flag belongs to someone else. The command must return without opening the
        // wizard, and the test clears the flag itself.
        Monitor().modeCheckBusy = true;
        rig.commands.OnLiveTuning();
        EXPECT_EQ(m_dialogs.wizardCalls.size(), 1U) << "ignored while the Monitor is busy";
        Monitor().modeCheckBusy = false;
    });
}

// The wizard's write on the wire: setup mode, 165 with bumpless off, 173, 165 with bumpless
// back on, normal mode.
TEST_F(Jvp2xrCalibrateCommandsTest, LiveTuningWritesInSetupModeAndRestoresBumpless) {
    StartCalLine();
    // Bumpless starts switched on, so there is something to switch off and restore. P is 100, and
    // with a limit of 20 percent the 120 written below is the largest step allowed.
    Device([](kv::hartsim::Jvp2XrModel& d) {
        d.Table().SetNumber("ConfigFlags1", 0x42);
        d.Table().SetNumber("P", 100);
    });
    WithCalibrate([&](CalibrateRig& rig) {
        Jvp2xrLiveTuningDevice device(
            [&] { return rig.monitorCommands.SetSetupMode() == 1; },
            [&] { return rig.monitorCommands.SetNormalMode() == 1; });
        kv::appkit::LiveTuningWizardModel wizard(device, {20, true});
        // The other three values are passed back as read, so the request differs from the device
        // in P alone.
        const kv::appkit::LiveTuningEntries now = wizard.DeviceValues();
        std::string message;
        EXPECT_EQ(wizard.Apply({120, now.i, now.d, now.padj}, message),
                  kv::appkit::LiveTuningWizardModel::ApplyResult::Done);
        EXPECT_EQ(message, kv::appkit::kLiveTuningDone);
        std::vector<std::uint8_t> flags;
        std::vector<int> order;
        for (const auto& frame : Frames()) {
            const int command = kv::pallas::test::DecodeRequest(frame).command;
            // Folds repeats of the same command in a row into one entry, so the check is about the
            // order of steps and not about how often each was sent.
            if (order.empty() || order.back() != command) {
                order.push_back(command);
            }
            if (command == 165) {
                // In a HART request the command byte is followed by the byte count and then the
                // data, so two bytes on is the first data byte, the flags that 165 writes.
                flags.push_back(frame[kv::pallas::test::LayOutRequest(frame).command + 2]);
            }
        }
        std::vector<int> writes;
        // Keeps the mode, flags and tuning commands and drops the rest, so reads in between do not
        // disturb the comparison.
        std::copy_if(order.begin(), order.end(), std::back_inserter(writes),
                     [](int c) { return c == 135 || c == 165 || c == 173; });
        EXPECT_EQ(writes, (std::vector<int>{135, 165, 173, 165, 135}));
        ASSERT_EQ(flags.size(), 2U);
        // The first 165 must clear bit 0x40 and the second must set it again; the order of
        // commands alone would not show that.
        EXPECT_EQ(flags[0] & 0x40, 0);
        EXPECT_EQ(flags[1] & 0x40, 0x40);
        Device([](kv::hartsim::Jvp2XrModel& d) {
            EXPECT_EQ(d.Table().Number("P"), 120U);
            EXPECT_EQ(d.Table().Number("ConfigFlags1") & 0x40U, 0x40U);
        });
    });
}

// A write the device does not take is no success: the wizard says so and stays, the device
// keeps its P, and the device is asked back to normal mode.
TEST_F(Jvp2xrCalibrateCommandsTest, ALiveTuningWriteTheDeviceRefusesIsReportedAsFailed) {
    kv::hartsim::Jvp2XrOptions options;
    // Protected from the start, unlike the test of the tuned set, because here the wizard's own
    // write is to be refused.
    options.writeProtected = true;
    StartCalLine(options);
    Device([](kv::hartsim::Jvp2XrModel& d) { d.Table().SetNumber("P", 100); });
    WithCalibrate([&](CalibrateRig& rig) {
        Jvp2xrLiveTuningDevice device(
            [&] { return rig.monitorCommands.SetSetupMode() == 1; },
            [&] { return rig.monitorCommands.SetNormalMode() == 1; });
        kv::appkit::LiveTuningWizardModel wizard(device, {20, false});
        const kv::appkit::LiveTuningEntries now = wizard.DeviceValues();
        std::string message;
        // The change from 100 to 110 is within the 20 percent limit, so the failure comes from the
        // device and not from the check of the entries.
        EXPECT_EQ(wizard.Apply({110, now.i, now.d, now.padj}, message),
                  kv::appkit::LiveTuningWizardModel::ApplyResult::Failed);
        EXPECT_EQ(message, kv::appkit::kLiveTuningSaveFailed);
        const std::vector<int> seen = Commands();
        // The refused write is sent once and not repeated.
        EXPECT_EQ(CalCount(seen, 173), 1);
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::find(seen.rbegin(), seen.rend(), 135) != seen.rend());
        Device([](kv::hartsim::Jvp2XrModel& d) { EXPECT_EQ(d.Table().Number("P"), 100U); });
    });
}

TEST_F(Jvp2xrCalibrateCommandsTest, LiveTuningChangeLimitAgainstTheDeviceValues) {
    // No line is started here: both mode callbacks simply report success, and the checks work on
    // the bound values set below.
    Jvp2xrLiveTuningDevice device([] { return true; }, [] { return true; });
    kv::appkit::LiveTuningWizardModel wizard(device, {20, false});
    SetBound<std::int16_t>("P", 100);
    SetBound<std::int16_t>("I", 50);
    SetBound<std::int16_t>("D", 10);
    SetBound<std::int16_t>("PAdj", 0);
    // Validate returns nothing when the entries are accepted. 20 percent of 100 is 20, so 120 just
    // passes and 121 is one too many.
    EXPECT_FALSE(wizard.Validate({120, 50, 10, 0}));
    const auto over = wizard.Validate({121, 50, 10, 0});
    ASSERT_TRUE(over);
    // A search backwards from position 0 can match only at the start, so this checks how the text
    // begins.
    EXPECT_EQ(wizard.FailureText(*over).rfind("The maximum permissible change is 20% of", 0), 0U);
    // 20 percent of 0 is 0, so from here even a change of P to 1 is refused, and leaving it at 0
    // is the one entry that passes.
    SetBound<std::int16_t>("P", 0);
    SetBound<std::int16_t>("PAdj", 20);
    for (const int p : {1, 5, 10}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(wizard.Validate({p, 50, 10, 20})) << "no change from 0";
    }
    EXPECT_FALSE(wizard.Validate({0, 50, 10, 20}));
}

TEST_F(Jvp2xrCalibrateCommandsTest, LiveTuningSettingsReadZeroAsTwentyAndCapAtHundred) {
    const std::filesystem::path file = kv::devframework::DefaultSettingsPath();
    // A missing key and a 0 both give the default of 20, 150 is cut to 100 and 35 is taken as it
    // is. The null value removes the key that the case before it wrote.
    const std::pair<const char*, int> cases[] = {{"0", 20}, {"150", 100}, {nullptr, 20}, {"35", 35}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value == nullptr ? "missing" : value);
        (void)kv::platform::WritePrivateProfileString("JVP2XR", "Max Change", value, file);
        EXPECT_EQ(kv::appkit::ReadLiveTuningSettings(file, "JVP2XR").maxChange, expected);
    }
}

}  // namespace
}  // namespace kv::jvp2xr::calibrate_commands_test
