// The program's report against the simulated JVp4000 through the real server: the reads before
// the copy (with the line's faults), the keywords over the model's variables, and the
// interactive and automatic reports with their files in a temporary folder.

#include "report/JvpReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "JvpLineFixture.h"
#include "JvpTestSupport.h"
#include "ReportTestSupport.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/ProfileFile.h"
#include "monitor/JvpConsole.h"
#include "report/CRtfReport.h"
#include "report/JvpKeywords.h"
#include "settings/ProductSettings.h"

namespace kv::jvp4000::jvp_report_test {

using kv::appkit::TemplateKind;

// Checks the report from three sides against a simulated device: the commands it sends, the text
// each keyword gives, and the finished files. SetUp starts the device, fills the variables and
// then empties the wire log, so a test sees just the commands it causes. Keyword tests change
// variables and ask for the text directly, while report tests write a template and settings, run
// the report and read the file back. Program starts are recorded in m_started and message boxes in
// m_notifier, so both can be compared. Several tests change state outside the fixture, such as
// Shell() and Diagnostics().
constexpr int kNoIndex = kv::appkit::kNoKeywordIndex;

using kv::appkit::reporttest::ReadAll;

// A device variable's value as the keyword tests set it: the whole variable (element -1) or one
// element, from its text.
struct VariableText {
    // The texts are borrowed, not owned: whoever builds a VariableText from a std::string must
    // keep that string alive until Set has returned.
    const char* variable;
    int element;
    const char* text;
};

class JvpReportTest : public test::JvpLineTest {
protected:
    void SetUp() override {
        // The member initializers only put the path together, so the folder itself has to be made
        // here before a report can write into it.
        std::filesystem::create_directories(m_temp);
        kv::appkit::ResetDiagnostics();
        // A fatal assertion in a called function leaves only that function. The macro makes SetUp
        // stop too, instead of reading from a device that did not start.
        ASSERT_NO_FATAL_FAILURE(StartJvp(false));
        // WriteSetting later writes the settings file in this folder, so the folder has to exist
        // first.
        std::filesystem::create_directories(kv::devframework::GetSettingsPath().parent_path());
        ASSERT_NO_FATAL_FAILURE(ReadJvpIdentity());
        // The values the pages read before a report: the identity, the poll, the mode, the PID
        // set, the current signature, the curve and the configuration blocks.
        kv::pallas::DeviceObjectPositioner device;
        // A sub of -1 stands for a command sent without a sub-number; 169 and 170 name the block
        // they read. The first command that does not return 1 ends the set-up.
        for (const auto& [command, sub] : std::vector<std::pair<int, int>>{
                 {0, -1}, {3, -1}, {249, -1}, {216, -1}, {192, -1}, {211, -1}, {212, -1}, {213, -1}, {169, 0},
                 {170, 177}, {170, 179}, {170, 210}, {201, -1}}) {
            ASSERT_EQ(device.Send(command, sub), 1) << command << "/" << sub;
        }
        // Has to come last: otherwise the reads above would stand in front of the report's own
        // commands in DistinctCommands.
        ClearWire();
    }
    void TearDown() override { CHartDevice::DestroyInstance(); }

    static CKvHartVariable& Var(const char* name) {
        CKvHartVariable* variable = test::JvpVariable(name);
        // An ASSERT cannot be used here because it returns without a value, and this function
        // returns a reference.
        EXPECT_NE(variable, nullptr) << name;
        return *variable;
    }
    // Update tells whether the value changed, not whether it was taken (a bad text throws).
    static void Set(const VariableText& value) {
        CKvHartVariable& variable = Var(value.variable);
        if (value.element < 0) {
            variable.Update(value.text);
        } else {
            variable.UpdateAt(value.element, value.text);
        }
    }
    // The commands of the wire, a retry counted once.
    std::vector<int> DistinctCommands() {
        // Held over the whole loop, because the same index is used in both m_frames and m_wire and
        // neither may grow in between.
        std::lock_guard guard(m_wireMutex);
        std::vector<int> commands;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            // Only a request equal to the one directly before it is dropped, so 200, 200, 200, 139
            // becomes 200, 139, while a command sent again later would still be listed. The test
            // for i == 0 keeps the first frame from being compared with an index below zero.
            if (i == 0 || !kv::pallas::test::SameRequest(m_frames[i - 1], m_frames[i])) {
                commands.push_back(m_wire[i].command);
            }
        }
        return commands;
    }
    void WriteSetting(const char* key, const std::string& value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(
            kJvpReportSection, key, value.c_str(), kv::devframework::GetSettingsPath()));
    }
    std::filesystem::path WriteTemplate(const char* name, const std::string& text) {
        const auto path = m_folder.Path() / name;
        // Binary mode keeps the template's bytes as given, with no line-end translation. The
        // unnamed stream closes at the end of the statement, so the file is complete before its
        // path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The options as the program builds them, with the starts recorded instead of run.
    kv::appkit::ReportOptions RecordingOptions(kv::appkit::StartOutcome outcome =
                                                   kv::appkit::StartOutcome::Started) {
        // Starts from the program's own options and replaces just the parts that would reach the
        // desktop, so the gate, the settings and the template handling stay those of the program.
        kv::appkit::ReportOptions options = JvpReportOptions(nullptr);
        options.showBusy = {};
        // The outcome is captured by value because the function is called after RecordingOptions
        // has returned. It also captures the fixture, so the options must not outlive the test.
        options.start = [this, outcome](const std::vector<std::string>& argv) {
            m_started.push_back(argv);
            return outcome;
        };
        // Recorded as a list with the path alone, which tells an opening by the desktop apart from
        // a start of the configured program, whose list begins with the program.
        options.openWithDesktop = [this](const std::string& path) {
            m_started.push_back({path});
            return true;
        };
        return options;
    }
    // A bar follows each text, so an empty result means that no box was shown; even a box without
    // text would leave a bar.
    std::string Boxes() const {
        std::string texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts += box.text + "|";
        }
        return texts;
    }

    std::filesystem::path m_temp = m_folder.Path() / "tmp";
    // Must stay declared after m_temp, since members are initialized in declaration order and this
    // one uses its value.
    kv::devframework::test::ScopedEnvironmentVariable m_tmpdir{"TMPDIR", m_temp.string()};
    // One argument list for each start or desktop opening, in the order they were asked for.
    std::vector<std::vector<std::string>> m_started;
};

// --- The reads before the copy ------------------------------------------------------------------

TEST_F(JvpReportTest, ReadsTheSixCommandsInOrderWithTheGate) {
    struct ReadCase {
        const char* name;
        int refused;  // the gate refuses this command (0: none)
        bool offline;
        std::vector<int> want;
    };
    // Refusing 139, 2, 137 or 142 takes out that one command and leaves the order of the others.
    // Refusing 200 or 141 changes nothing, as these two go out without the gate being asked.
    const ReadCase cases[] = {
        {"allAllowed", 0, false, {200, 139, 2, 141, 137, 142}},
        {"139Refused", 139, false, {200, 2, 141, 137, 142}},
        {"2Refused", 2, false, {200, 139, 141, 137, 142}},
        {"137Refused", 137, false, {200, 139, 2, 141, 142}},
        {"142Refused", 142, false, {200, 139, 2, 141, 137}},
        {"200IsNeverGated", 200, false, {200, 139, 2, 141, 137, 142}},
        {"141IsNeverGated", 141, false, {200, 139, 2, 141, 137, 142}},
        {"offline", 0, true, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        kv::appkit::ReportOptions options = JvpReportOptions(nullptr);
        EXPECT_EQ(options.hartLock, nullptr) << "the program has no HART lock";
        // The program's gate is copied before it is replaced, so the new one can call it. A
        // command passes only if both agree, and a refused value of 0 matches none of the six
        // reads.
        const auto gate = options.commandAllowed;
        options.commandAllowed = [gate, refused = c.refused](int command) {
            return command != refused && gate(command);
        };
        options.offline = [offline = c.offline] { return offline; };
        kv::appkit::CRtfReport report(std::move(options));
        report.ReadReportData();
        EXPECT_EQ(DistinctCommands(), c.want);
    }
    // Checked once after all cases: neither a refused command nor the offline state may bring up a
    // message.
    EXPECT_EQ(Boxes(), "");
}

TEST_F(JvpReportTest, TheProgramsOfflineStateSendsNothing) {
    // Sets the program's shared state rather than the option, so this covers the offline function
    // that the program itself supplies.
    kv::appkit::Shell().offlineMode = 1;
    ReadJvpReportData();
    EXPECT_TRUE(DistinctCommands().empty());
    // Put back because the state is shared beyond this fixture. The check above is an EXPECT, so
    // this line is reached even when it fails.
    kv::appkit::Shell().offlineMode = 0;
}

TEST_F(JvpReportTest, ALineFaultIsShownOnceAndTheReadsGoOn) {
    struct FaultCase {
        const char* name;
        std::vector<kv::hartsim::Fault> faults;  // of the first request
        bool shown;
    };
    const kv::hartsim::Fault lost{kv::hartsim::FaultKind::NoReply};
    const kv::hartsim::Fault busy{kv::hartsim::FaultKind::Busy};
    const kv::hartsim::Fault wrongAddress{kv::hartsim::FaultKind::WrongAddress};
    // Three faults in a row use up the tries of the first request, 200, and a message is due. A
    // single lost or busy reply is made good by the next try and stays silent.
    const FaultCase cases[] = {
        {"allRepliesLost", {lost, lost, lost}, true},
        {"oneReplyLost", {lost}, false},
        {"wrongAddressThrice", {wrongAddress, wrongAddress, wrongAddress}, true},
        {"busyOnceIsRetried", {busy}, false},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        // The notifier keeps the boxes of earlier cases, so each case counts from here; the same
        // number is also the index of its own first box.
        const std::size_t before = m_notifier.Boxes().size();
        m_line.ScriptFaults(0, c.faults);
        ReadJvpReportData();
        const auto boxes = m_notifier.Boxes();
        EXPECT_EQ(boxes.size() - before, c.shown ? 1U : 0U) << Boxes();
        // The EXPECT above does not stop the test, so the size is checked again before
        // boxes[before] is read.
        if (c.shown && boxes.size() > before) {
            // The message has to name the command that failed, which is the first one sent.
            EXPECT_NE(boxes[before].text.find("200"), std::string::npos) << boxes[before].text;
        }
        // The list is the same with and without faults: the repeated tries of 200 fold into one
        // entry, and the five reads after it still go out.
        EXPECT_EQ(DistinctCommands(), (std::vector<int>{200, 139, 2, 141, 137, 142}));
    }
}

// --- The keywords -------------------------------------------------------------------------------

TEST_F(JvpReportTest, TheKeywordsAreTheProgramsHundredAndThreeInOrder) {
    const auto& names = JvpKeywordNames();
    EXPECT_EQ(names.front(), "Position");
    // Fixed positions at the front, inside and at the end show a keyword added, removed or moved
    // between them, even if all names are still present.
    EXPECT_EQ(names[29], "CurveForge");
    EXPECT_EQ(names[71], "Switch1");
    EXPECT_EQ(names.back(), "URV");
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a name with itself.
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_NE(names[i], names[j]) << "twice: " << names[i];
        }
    }
}

struct KeywordCase {
    const char* name;
    const char* keyword;
    // Set in this order before the keyword is asked for; an empty list means the text comes from
    // what the model answered.
    std::vector<VariableText> values;
    std::string want;
    int index = kNoIndex;
    TemplateKind kind = TemplateKind::Text;
    const char* shortened = nullptr;  // a variable left with one value fewer than it needs
    // The value count given to the variable named in shortened; without such a variable it is not
    // used.
    int count = 0;
};

// A variable's text before a case changed it, put back after the case.
struct SavedText {
    const char* variable;
    int element;
    std::string text;
};

TEST_F(JvpReportTest, EachKeywordMakesItsTextFromTheModelsVariables) {
    ReadJvpReportData();
    // Stops here if a read failed, since many cases below expect the model's answers and would all
    // fail for that one reason.
    ASSERT_EQ(Boxes(), "");
    const VariableText noOptions{"OptionConfig", 0, "0"};
    // Units code 7 makes pressures come out in bar with three decimals: 0.25 gives " 0.250", where
    // 3.25 in psi gives "  3.25".
    const VariableText bar{"Pressure Units", -1, "7"};
    // Padding is part of each expected text. Curve points are parts of 256, so 64 gives 25.0, 128
    // gives 50.0 and 255 gives 99.6. The open and closed times are whole multiples of 3600 with
    // the rest dropped: 7199 gives 1 and 7200 gives 2. The switch function ignores its top bit, so
    // 135 counts as 7, while 8 lies beyond the table. A text of five question marks stands for an
    // unknown keyword or a value that cannot be made.
    const std::vector<KeywordCase> cases = {
        // What the model answered.
        {"tag", "Tag", {}, "JVP4000 "},
        {"descriptor", "Descriptor", {}, "SIMULATED VALVE "},
        {"mfgId", "MfgID", {}, "101"},
        {"deviceType", "DeviceType", {}, "204"},
        {"hardwareRevision", "HWRev", {}, "9"},
        {"pollingAddress", "PollingAddress", {}, "0"},
        {"signalFromTwo", "Signal", {}, " 12.00"},
        {"signalPercent", "SignalPercent", {}, "  50.0"},
        {"optionBytes", "OptionConfigEx0", {}, "0"},
        {"optionByte2", "OptionConfigEx1", {}, "1"},
        {"pressureInPsi", "Pressure", {{"Pressure", -1, "3.25"}}, "  3.25"},
        {"pressureInBar", "Pressure", {bar, {"Pressure", -1, "0.25"}}, " 0.250"},
        {"supplyPressure", "SupplyPressure", {{"Supply Pressure", -1, "45"}}, " 45.00"},
        {"presUnits", "PresUnits", {}, "psi"},
        {"damping", "Damping", {}, "10"},
        {"strokeOpenFromTheModel", "StrokeOpen", {}, "10"},
        {"pidP", "P", {}, "100"},
        {"pidBeta", "Beta", {}, "-2"},
        {"boost", "Boost", {}, "4"},
        {"bumpless", "Bumpless", {}, "On"},
        {"bumplessSpeed", "BumplessSpeed", {}, "10"},
        {"tightShutoff", "TightShutoff", {}, "On"},
        {"tightShutoffValue", "TSValue", {}, "  0.50"},
        {"upperLimitOff", "ULimitStop", {}, "Off"},
        {"upperLimitValue", "ULSValue", {}, " 100.0"},
        {"limitsNotProtected", "PreserveLimitInDiag", {}, "On"},
        {"errorBand", "PosErrorBand", {}, "   5.0"},
        {"errorTime", "PosErrorTime", {}, "  10.0 s"},
        {"errorFailTimeOff", "PosErrorFailTime", {}, "Off"},
        {"errorFailTimeOn",
         "PosErrorFailTime",
         {{"Position Error 2 enable", -1, "1"}},
         "  20.0 s"},
        {"nearClosed", "NearClosed", {}, "   2.0"},
        {"lowSignal", "LowSignal", {}, "  4.00"},
        {"highSignal", "HighSignal", {}, " 20.00"},
        {"airToOpen", "AirAction", {}, "Air to Open"},
        {"singleActing", "ActuatorType", {}, "Single Acting"},
        {"doubleActing", "ActuatorType", {{"OptionConfig", 1, "2"}}, "Double Acting"},
        {"linear", "Charact", {}, "Linear"},
        {"customCurve", "Charact", {{"SP Characterization", -1, "4"}}, "Custom"},
        {"openStop", "OpenStopAdj", {}, "100.0"},
        {"lrv", "LRV", {}, "0.0"},
        {"urv", "URV", {}, "100.0"},
        {"positionUnits", "PosUnits", {}, "%"},
        {"signalUnits", "SignalUnits", {}, "mA"},
        {"buttonLockIsEmpty", "ButtonLock", {}, ""},
        {"english", "Language", {}, "English"},
        {"switchTypeAlwaysNormal", "Switch1Type", {}, "Always Normal Position"},
        {"switchTypeFailsafe", "Switch2Type", {{"DO2 Function", -1, "1"}}, "Failsafe"},
        {"switchTypeTopBitIgnored", "Switch1Type", {{"DO1 Function", -1, "135"}}, "Manual Mode"},
        {"switchTypeBeyondTheTable", "Switch1Type", {{"DO1 Function", -1, "8"}}, "?????"},
        {"switchActionNormal1", "Switch1Action", {}, "On"},
        {"switchActionNormal0", "Switch1Action", {{"DO1 Normal State", -1, "0"}}, "Off"},
        {"switchValueOnlyForLimits", "Switch1Value", {{"DO1 Value", -1, "12.5"}}, ""},
        {"switchValueOfALimit",
         "Switch2Value",
         {{"DO2 Function", -1, "6"}, {"DO2 Value", -1, "87.5"}},
         "  87.5"},
        {"switchStateOpen", "Switch1", {{"DO Switch State", 0, "0"}}, "On"},
        {"switchStateClosed", "Switch2", {{"DO Switch State", 1, "1"}}, "Off"},
        {"switchStateOutsideTheData", "Switch1", {{"DO Switch State", 0, "2"}}, "?????"},
        // Edge values.
        {"longTagIsNoKeyword", "Long", {}, "?????"},
        {"otherCase", "tag", {}, "?????"},
        {"strokeOpen1", "StrokeOpen", {{"Damping", -1, "1"}}, "1"},
        {"strokeClose250", "StrokeClose", {{"Damping", -1, "250"}}, "250"},
        {"strokeOpen0", "StrokeOpen", {{"Damping", -1, "0"}}, "0"},
        {"strokeClose251", "StrokeClose", {{"Damping", -1, "251"}}, "0"},
        {"timeOpen7199", "TimeOpen", {{"Time Open", -1, "7199"}}, "1"},
        {"timeClosed7200", "TimeClosed", {{"Time Closed", -1, "7200"}}, "2"},
        {"deadZoneZero", "DeadZone", {{"PIDData DEADZONE", -1, "0"}}, "  0.00"},
        {"deadZone163", "DeadZone", {{"PIDData DEADZONE", -1, "163"}}, "  1.00"},
        {"deadZone327", "DeadZone", {{"PIDData DEADZONE", -1, "327"}}, "  2.00"},
        {"temperature", "Temperature", {{"Scaled Temperature", -1, "-1250"}}, " -12.5"},
        {"modeManual", "Mode", {{"Device Mode", -1, "1"}}, "Manual"},
        {"modeNormal", "Mode", {{"Device Mode", -1, "3"}}, "Normal"},
        {"modeSetup", "Mode", {{"Device Mode", -1, "0"}, {"Device Submode", -1, "0"}}, "Setup"},
        {"modeFailure",
         "Mode",
         {{"Device Mode", -1, "0"}, {"Device Submode", -1, "10"}},
         "Failure"},
        {"modeFailSafe",
         "Mode",
         {{"Device Mode", -1, "0"}, {"Device Submode", -1, "2"}},
         "Fail Safe"},
        {"modeLowPower",
         "Mode",
         {{"Device Mode", -1, "0"}, {"Device Submode", -1, "1"}},
         "Low Power"},
        {"modeOther", "Mode", {{"Device Mode", -1, "8"}}, "Unknown"},
        {"hwRev0x28", "HWRev", {{"HWRev", -1, "40"}}, "5"},
        {"frictionInPsiIsEmpty", "Friction", {}, ""},
        {"frictionInBar", "Friction", {bar}, "?????"},
        {"springRangeInBarFromTheModel", "LowerSpringRange", {bar}, "  0.827"},
        // Without pressure sensors or switches.
        {"noOptionsPressure", "Pressure", {noOptions}, "N/A"},
        {"noOptionsPres2", "Pres2", {noOptions}, "N/A"},
        {"noOptionsSupply", "SupplyPressure", {noOptions}, "N/A"},
        {"noOptionsPressure4", "Pressure4", {noOptions}, "N/A"},
        {"noOptionsSpringRange", "UpperSpringRangeBaseline", {noOptions}, ""},
        {"noOptionsSignature", "Signature", {noOptions}, ""},
        {"noOptionsSavedSignature", "SavedSignature", {noOptions}, ""},
        {"noOptionsPresUnits", "PresUnits", {noOptions}, ""},
        {"noOptionsFriction", "Friction", {noOptions}, ""},
        {"noOptionsSwitchType", "Switch2Type", {noOptions}, "N/A"},
        {"noOptionsSwitchAction", "Switch1Action", {noOptions}, ""},
        {"noOptionsSwitchValue", "Switch2Value", {noOptions, {"DO2 Function", -1, "5"}}, ""},
        {"noOptionsSwitchState", "Switch2", {noOptions}, ""},
        {"noOptionsSpeedFromTheModel", "Speed", {noOptions}, "8"},
        // The characterization from the device's curve.
        {"curveThirdXIsTheEnd",
         "CurveForge",
         {{"Charact Xpoint", 0, "0"},
          {"Charact Xpoint", 1, "128"},
          {"Charact Xpoint", 2, "255"},
          {"Charact Ypoint", 0, "0"},
          {"Charact Ypoint", 1, "64"},
          {"Charact Ypoint", 2, "255"}},
         "\r\nInput (%):     0.0  50.0  99.6\r\nOutput (%):    0.0  25.0  99.6\r\n"},
        {"curvePointByIndex", "CurveForge", {{"Charact Ypoint", 1, "64"}}, "  25.0", 3},
        {"curveIndexOutside", "CurveForge", {}, "?????", 20},
        {"curveRtf",
         "CurveForge",
         {{"Charact Xpoint", 0, "255"}, {"Charact Ypoint", 0, "255"}},
         "\\par Input (%):    99.6\\par Output (%):   99.6\\par ",
         kNoIndex,
         TemplateKind::Rtf},
        // The Monitor's option description, each line indented on a line of its own.
        {"optionText", "OptionConfig", {}, "\r\n     JVp4000 positioner with output switches\r\n     "},
        {"optionTextRtf",
         "OptionConfig",
         {noOptions},
         "\\par      JVp4000 positioner\\par      ",
         kNoIndex,
         TemplateKind::Rtf},
        // Values the report cannot make.
        {"shortOptionConfig", "Position", {}, "?????", kNoIndex, TemplateKind::Text, "OptionConfig",
         1},
        {"shortDate", "Date", {}, "?????", kNoIndex, TemplateKind::Text, "Date", 2},
    };
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SavedText> saved;
        for (const VariableText& value : c.values) {
            CKvHartVariable& variable = Var(value.variable);
            // Saved in the form it will be put back, the whole variable or the one element, and
            // before Set overwrites it.
            saved.push_back({value.variable, value.element,
                             value.element < 0 ? variable.AsString(nullptr)
                                               : variable.AsStringAt(value.element, nullptr)});
            ASSERT_NO_FATAL_FAILURE(Set(value));
        }
        int count = 0;
        if (c.shortened != nullptr) {
            count = Var(c.shortened).ActualCount();
            // Only the count is lowered; this makes the variable look as if the device had sent
            // too few values.
            Var(c.shortened).SetActualCount(c.count);
        }
        // An EXPECT, so that a mismatch still reaches the restoring steps below and the remaining
        // cases run on unchanged variables.
        EXPECT_EQ(JvpKeywordText(c.keyword, c.index, c.kind), c.want);
        if (c.shortened != nullptr) {
            Var(c.shortened).SetActualCount(count);
        }
        // Goes backwards so that a variable changed twice in one case ends with its oldest text;
        // going forwards would leave it at the value between the two changes.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            ASSERT_NO_FATAL_FAILURE(Set({it->variable, it->element, it->text.c_str()}));
        }
    }
}

// The hardware revision behind a multiplexer whose framing moves it (types 3 and 5).
TEST_F(JvpReportTest, TheHardwareRevisionFollowsTheMultiplexerType) {
    struct RevisionCase {
        const char* name;
        // In these cases 2 is a connection through a multiplexer and 0 one without. The type
        // counts only with a multiplexer: type 3 with state 0 still gives revision 5.
        std::int32_t connectionState;
        std::uint8_t muxType;
        const char* want;
    };
    const RevisionCase cases[] = {
        {"modem", 0, 0, "5"},
        {"multiplexerType3", 2, 3, "0"},
        {"multiplexerType5", 2, 5, "0"},
        {"multiplexerType4", 2, 4, "5"},
        {"type3WithoutMultiplexer", 0, 3, "5"},
    };
    ReadJvpReportData();
    // Set after the reads, so that no answer from the device can replace it. The upper five bits
    // of 40 hold 5 and the lower three hold 0, the two texts the cases expect.
    Var("HWRev").Update("40");  // 0x28: revision 5, signalling code 0
    auto& launch = kv::appkit::Shell().launch;
    for (const RevisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        launch.connectionState = c.connectionState;
        launch.muxType = c.muxType;
        EXPECT_EQ(JvpKeywordText("HWRev", kNoIndex, TemplateKind::Text), c.want);
    }
}

// --- Reports ------------------------------------------------------------------------------------

// A signature whose first stroke runs from the lower spring range over 3.60 to the upper one and
// whose second stroke stays at 5.20 (psi: 1/250 psi counts 500 and 2500).
void SetSignatureRead() {
    // Bytes 0 to 8 are the first stroke and 9 to 17 the second. A byte runs from 0 at the lower
    // spring range to 255 at the upper one, here 2.00 to 10.00 psi: 51 is a fifth of the way, 2.00
    // + 1.60 = 3.60, and 102 is two fifths, 2.00 + 3.20 = 5.20.
    kv::appkit::SignatureBytes points{};
    for (std::size_t i = 0; i < 9; ++i) {
        points[i] = 51;
        points[9 + i] = 102;
    }
    // The two end points are set after the loop, which would otherwise overwrite them with 51.
    points[0] = 0;
    points[8] = 255;
    kv::appkit::Diagnostics().lastSignatureRead = points;
    test::JvpVariable("Scaled Lower Spring Range")->Update("500");
    test::JvpVariable("Scaled Upper Spring Range")->Update("2500");
}

// Builds the expected table with b as the line break. It begins with a break and each row ends
// with one, and the column spaces count in the comparison.
std::string SignatureTable(const std::string& b) {
    std::string text = b + "          Pres.  Pres." + b + "Travel % Stroke Stroke" + b +
                       "          First Second" + b;
    // The rows stand for 10 to 90 % travel. The first stroke's end bytes 0 and 255 give the 2.00
    // and 10.00 in the first and last row.
    for (const char* row : {"      10   2.00   5.20", "      20   3.60   5.20", "      30   3.60   5.20",
                            "      40   3.60   5.20", "      50   3.60   5.20", "      60   3.60   5.20",
                            "      70   3.60   5.20", "      80   3.60   5.20", "      90  10.00   5.20"}) {
        text += row + b;
    }
    return text;
}

TEST_F(JvpReportTest, TheSignatureIsATableOfNineRowsInEachTemplateKind) {
    struct KindCase {
        const char* name;
        // The kind must be told from how the template's text begins, because all three cases use
        // the same file name, signature.tpl.
        std::string head;
        std::string lineBreak;
    };
    const KindCase cases[] = {
        {"rtf", "{\\rtf1 ", "\\par "},
        {"html", "<HTML>", "<br>"},
        {"text", "Valve ", "\r\n"},
    };
    SetSignatureRead();
    WriteSetting("Program", "/opt/wp/writer");
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_started.clear();
        // The bars end the keyword names and separate the four results. Index 8 counts from zero,
        // so it is the ninth point of the first stroke, 10.00.
        const auto path = WriteTemplate("signature.tpl", c.head + "$$Signature|$$Signature[8]|" +
                                                             "$$LowerSpringRange|$$Speed");
        WriteSetting("Report", path.string());
        kv::appkit::CRtfReport report(RecordingOptions());
        report.CreateReport();
        // The output is named Temp.rtf for the HTML and plain text templates too, and each case
        // replaces the file of the one before.
        EXPECT_EQ(ReadAll(m_temp / "Temp.rtf"),
                  c.head + SignatureTable(c.lineBreak) + "|  10.00|   2.00|8");
    }
    EXPECT_EQ(Boxes(), "");
}

TEST_F(JvpReportTest, TheInteractiveReportIsTempRtfWithoutAQuestion) {
    // An existing file shows both that no question is asked before replacing it and that nothing
    // of the old text stays in the new report.
    std::ofstream(m_temp / "Temp.rtf") << "an older report that is replaced";
    // Shows where a keyword ends. The slash ends Tag, two keywords side by side give 101 and 204
    // as 101204, and the underscore ends Long, which is unknown and becomes question marks with
    // _Tag copied after them. The space before the slash belongs to the tag's own text.
    const auto path = WriteTemplate("device.rtf", "{\\rtf1 $$Tag/$$MfgID$$DeviceType $$Long_Tag}");
    WriteSetting("Report", path.string());
    WriteSetting("Program", "/opt/wp/writer");
    kv::appkit::CRtfReport report(RecordingOptions());
    report.CreateReport();
    EXPECT_EQ(Boxes(), "") << "no question, no message";
    const std::string output = (m_temp / "Temp.rtf").string();
    // Program and file are handed over as two separate arguments, and the path carries no
    // quotation marks here.
    EXPECT_EQ(m_started, (std::vector<std::vector<std::string>>{{"/opt/wp/writer", output}}));
    EXPECT_EQ(ReadAll(output), "{\\rtf1 JVP4000 /101204 ?????_Tag}");
    // CreateReport does the six reads itself, with no call to ReadReportData before it.
    EXPECT_EQ(DistinctCommands(), (std::vector<int>{200, 139, 2, 141, 137, 142}));
}

TEST_F(JvpReportTest, TheAutomaticReportTellsWhetherItWasWrittenAndOpened) {
    struct AutoCase {
        const char* name;
        bool withTemplate;
        bool outputBlocked;
        kv::appkit::StartOutcome start;
        bool want;
        const char* box;  // the symbol of the message shown, or none
    };
    using kv::appkit::StartOutcome;
    // A written file is not enough for success: in the last two cases the template and the output
    // are in order, but the program's start fails, so the report has to tell failure with its own
    // message.
    const AutoCase cases[] = {
        {"written", true, false, StartOutcome::Started, true, nullptr},
        {"noTemplate", false, false, StartOutcome::Started, false, "sRP1_1"},
        {"outputCannotBeCreated", true, true, StartOutcome::Started, false, "sAP5"},
        {"programNotFound", true, false, StartOutcome::NotFound, false, "sRP1_2"},
        {"programNotRunnable", true, false, StartOutcome::NotExecutable, false, "sRP1_3"},
    };
    const auto templatePath = WriteTemplate("auto.rtf", "{\\rtf1 $$Tag}");
    WriteSetting("Program", "/opt/wp/writer");
    // The tag PV/1 appears as PV_1, since a slash cannot stand in a file name, and the fourteen
    // digits directly after it come from the fixed ExampleTime.
    const std::filesystem::path output = m_temp / "PV_120240305090703.rtf";
    for (const AutoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left under this name, be it a report file or the blocking
        // folder.
        std::filesystem::remove_all(output);
        if (c.outputBlocked) {
            // A folder with the report's own name makes creating the file fail, without depending
            // on the access rights of the user who runs the test.
            std::filesystem::create_directory(output);
        }
        // An empty setting stands for no template chosen; the key is written in each case, so the
        // path from the case before does not stay.
        WriteSetting("Report", c.withTemplate ? templatePath.string() : std::string());
        const std::size_t before = m_notifier.Boxes().size();
        kv::appkit::ReportOptions options = RecordingOptions(c.start);
        // A fixed tag and a fixed time make the output's name known in advance.
        options.deviceTag = [] { return std::string("PV/1"); };
        options.localTime = kv::appkit::reporttest::ExampleTime;
        kv::appkit::CRtfReport report(std::move(options));
        EXPECT_EQ(report.CreateAutoReport() != 0, c.want);
        const auto boxes = m_notifier.Boxes();
        if (c.box == nullptr) {
            EXPECT_EQ(boxes.size(), before) << Boxes();
            EXPECT_EQ(ReadAll(output), "{\\rtf1 JVP4000 }");
            // OutputPath gives the path in quotation marks, so the plain path would not compare
            // equal.
            EXPECT_EQ(report.OutputPath(), "\"" + output.string() + "\"");
            continue;
        }
        // Must be fatal, because boxes.back() below needs at least one box.
        ASSERT_EQ(boxes.size(), before + 1) << Boxes();
        const std::string text(kv::rc::ProgramText(c.box));
        const std::string shown = boxes.back().text;
        // Only the first twenty characters of the program's text are looked for, so the rest of
        // the message may differ from the stored text.
        EXPECT_NE(shown.find(text.substr(0, 20)), std::string::npos) << shown;
    }
    std::filesystem::remove_all(output);
}

}  // namespace kv::jvp4000::jvp_report_test
