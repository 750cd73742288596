// The 38900's device report against the simulated transmitter through the real server, with a
// private temporary folder: the output bytes of small templates, the keyword values as one table
// of rules, command 2 before the copy (and the report after a failed 2), the launcher's
// arguments, the refused fixed name, and Report Setup's settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "LevelLineFixture.h"
#include "kv/platform/ProfileFile.h"
#include "kv/hartsim/FaultInjector.h"
#include "report/CRtfReport.h"
#include "report/LevelKeywords.h"
#include "report/LevelReport.h"
#include "report/ReportSetupModel.h"
#include "settings/ProductSettings.h"

namespace kv::level38900::test {

namespace level_report_test {

namespace fs = std::filesystem;

// Read in binary so that line ends stay as they are. A file that cannot be opened gives an empty
// string, so a test that expects an empty report has to check that the file exists as well.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folders on the way, since some templates lie in a subfolder that is not there yet,
// and replaces what the file held before.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The tag as the report writes it, filled in when the case runs.
constexpr char kTagMark[] = "<tag>";

struct TemplateCase {
    const char* name;
    const char* templateFile;  // under the case's folder
    std::string bytes;
    const char* outputFile;
    std::string expected;  // kTagMark stands for the tag's text
};

// The cases fix these rules: the output keeps htm and otherwise becomes Temp.rtf, where a dot in a
// folder name is not an extension. Keywords are case sensitive, an index in brackets is swallowed
// with the name, and an unknown or empty name gives five question marks. A single dollar is plain
// text.
std::vector<TemplateCase> TemplateCases() {
    // 998 filler bytes and the two dollars make exactly 1000, so the name itself starts in the
    // next thousand. A writer that worked block by block without carrying the name over would fail
    // here.
    const std::string filler(998, 'x');
    // A name is taken up to 64 characters: of the 70, the first 64 become the question marks and
    // the 6 left over are copied as text.
    const std::string longName(70, 'A');
    return {
        {"rtf", "report.rtf", "{\\rtf1 Tag: $$Tag.}", "Temp.rtf", "{\\rtf1 Tag: <tag>.}"},
        {"htm", "report.htm", "<html>$$Tag</html>", "Temp.htm", "<html><tag></html>"},
        {"no extension", "report", "$$Tag", "Temp.rtf", "<tag>"},
        {"dot in a folder only", "v1.2/report", "$$Tag", "Temp.rtf", "<tag>"},
        {"index", "i.rtf", "[$$Tag[3]][$$Tag]", "Temp.rtf", "[<tag>][<tag>]"},
        {"lower case", "l.rtf", "$$tag", "Temp.rtf", "?????"},
        {"dollars and a blank", "b.rtf", "a$$ b", "Temp.rtf", "a????? b"},
        {"underscore ends a name", "u.rtf", "$$Foo_Bar", "Temp.rtf", "?????_Bar"},
        {"one dollar", "d.rtf", "cost $5", "Temp.rtf", "cost $5"},
        {"empty", "e.rtf", "", "Temp.rtf", ""},
        {"across 1000 bytes", "k.rtf", filler + "$$Tag!", "Temp.rtf", filler + "<tag>!"},
        {"70 character name", "n.rtf", "$$" + longName + ".", "Temp.rtf",
         "?????" + std::string(6, 'A') + "."},
    };
}

}  // namespace level_report_test

using namespace level_report_test;

// Gives each test its own temporary folder, a running simulated device and a launcher that records
// and starts nothing.
class LevelReportTest : public LevelLineTest {
protected:
    void SetUp() override {
        fs::create_directories(m_temp);
        fs::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
        kv::devframework::SetSettingsPath({});
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        // The start-up's requests are dropped last, so that Requests() in a test holds just what
        // the report sent.
        ClearWire();
    }
    void TearDown() override {
        // The source is set through a free function and would stay in place for the next test, so
        // it is cleared before the line is taken down.
        SetKeywordControllerSource({});
        LevelLineTest::TearDown();
    }
    static void SetReportSetting(const char* key, const std::string& value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(
            kReportSection, key, value.c_str(), kv::devframework::GetSettingsPath()));
    }
    static std::string ReportSetting(const char* key) {
        return kv::platform::GetPrivateProfileString(kReportSection, key, "",
                                                     kv::devframework::GetSettingsPath());
    }
    // The report of the template at `path`, started with the recording launcher.
    void RunReport(const fs::path& path) {
        // The report finds its template through the settings, so the path is written there and not
        // passed as an argument.
        SetReportSetting("Report", path.string());
        // These are the product's own options with just the busy display and the two ways of
        // starting a program replaced; everything else runs as in the product.
        kv::appkit::ReportOptions options = LevelReportOptions(nullptr);
        options.showBusy = {};
        options.start = [this](const std::vector<std::string>& argv) {
            m_launches.push_back(argv);
            return kv::appkit::StartOutcome::Started;
        };
        // Recorded with a mark in front, so that a start through the desktop can be told from one
        // with a configured program.
        options.openWithDesktop = [this](const std::string& file) {
            m_launches.push_back({"(desktop)", file});
            return true;
        };
        kv::appkit::CRtfReport report(options);
        report.CreateReport();
    }

    // The order of these members matters: the path is built from the scratch folder and the
    // environment variable from the path. All three exist before SetUp creates the folder, and
    // they go in reverse, the folder last.
    kv::devframework::test::TempFolder m_scratch;
    fs::path m_temp = m_scratch.Path() / "tmp";
    kv::devframework::test::ScopedEnvironmentVariable m_tmpdir{"TMPDIR", m_temp.string()};
    std::vector<std::vector<std::string>> m_launches;
};

class LevelReportTemplateTest : public LevelReportTest,
                                public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(LevelReportTemplateTest, WritesTheReportBytes) {
    const TemplateCase& c = GetParam();
    SCOPED_TRACE(c.name);
    const fs::path path = m_scratch.Path() / "templates" / c.templateFile;
    WriteBytes(path, c.bytes);
    RunReport(path);
    std::string expected = c.expected;
    const std::string tag = kv::pallas::DeviceText("Tag");
    // The search goes on behind the inserted tag, so a tag text that held the mark itself could
    // not keep the loop running.
    for (std::size_t at = expected.find(kTagMark); at != std::string::npos;
         at = expected.find(kTagMark, at + tag.size())) {
        expected.replace(at, std::string(kTagMark).size(), tag);
    }
    const fs::path output = m_temp / c.outputFile;
    // Checked first because a missing file would read as empty and so pass the case that expects
    // an empty report.
    ASSERT_TRUE(fs::exists(output));
    EXPECT_EQ(ReadBytes(output), expected);
    // One start is expected for each template, whichever of the two ways was used.
    EXPECT_EQ(m_launches.size(), 1U);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Templates, LevelReportTemplateTest,
                         ::testing::ValuesIn(TemplateCases()), CaseTestName<TemplateCase>);

TEST_F(LevelReportTest, CommandTwoGoesOutBeforeTheCopyAndTheLauncherGetsTheFile) {
    const fs::path path = m_scratch.Path() / "signal.rtf";
    WriteBytes(path, "$$Signal");
    SetReportSetting("Program", "/opt/wordproc/bin/wordproc");
    // A value the device changes: the report shows what command 2 read.
    kv::pallas::DeviceValue("Signal")->Update("4.0");
    // The map holds 4.0 at this point. If the copy ran before command 2 had refreshed the map,
    // that old value would end up in the report.
    RunReport(path);
    EXPECT_EQ(Requests(), (std::vector<LevelRequest>{{2, -1}}));
    EXPECT_EQ(ReadBytes(m_temp / "Temp.rtf"), kv::pallas::DeviceText("Signal"));
    // Shows that the value really changed; otherwise the comparison above would pass even if the
    // order were wrong.
    EXPECT_NE(kv::pallas::DeviceText("Signal"), "4.000");
    ASSERT_EQ(m_launches.size(), 1U);
    // The program and the file are two separate arguments, so a path with blanks needs no quoting.
    EXPECT_EQ(m_launches[0],
              (std::vector<std::string>{"/opt/wordproc/bin/wordproc", (m_temp / "Temp.rtf").string()}));
}

TEST_F(LevelReportTest, AFailedCommandTwoIsShownAndTheReportStillComes) {
    const fs::path path = m_scratch.Path() / "tag.rtf";
    WriteBytes(path, "$$Tag");
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    std::string log;
    // The whole report runs inside the capture, because the error is both logged and shown in a
    // box.
    log = CaptureLog([&] { RunReport(path); }, kLogError);
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Timeout");
    EXPECT_NE(m_notifier.Boxes()[0].type & MB_ICONERROR, 0U);
    EXPECT_NE(log.find("ERROR: Timeout <"), std::string::npos) << log;
    // The tag was read at the start and is still in the map, so the report can be written without
    // the refresh.
    EXPECT_EQ(ReadBytes(m_temp / "Temp.rtf"), kv::pallas::DeviceText("Tag"));
    EXPECT_EQ(m_launches.size(), 1U);
}

TEST_F(LevelReportTest, AMissingTemplateWritesNothing) {
    RunReport(m_scratch.Path() / "none.rtf");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Rc("sRP1_1")}));
    EXPECT_FALSE(fs::exists(m_temp / "Temp.rtf"));
    EXPECT_TRUE(m_launches.empty());
    // No command 2 either: the template is looked at before the device is asked, so a wrong path
    // costs no traffic.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(LevelReportTest, ALinkAtTheFixedNameIsRefusedWithTheOutputMessage) {
    const fs::path path = m_scratch.Path() / "tag.rtf";
    WriteBytes(path, "$$Tag");
    const fs::path victim = m_scratch.Path() / "victim.txt";
    WriteBytes(victim, "keep");
    // The link stands at the very name the report is written to. A writer that followed it would
    // replace the content of victim.txt, which is why that file's bytes are compared afterwards.
    fs::create_symlink(victim, m_temp / "Temp.rtf");
    RunReport(path);
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              ReportOutputFailureText((m_temp / "Temp.rtf").string())}));
    EXPECT_TRUE(m_launches.empty());
}

// --- Keyword values -----------------------------------------------------------------------------

// "{symbol}" in an expected text stands for that text of the program's library, which is loaded
// only when the test runs.
std::string WithProgramTexts(std::string text) {
    // For "{sLEVDEV53}" the braces are at 0 and 10, and the nine characters between them are the
    // symbol. The search starts again from the front after each replacement, so the program texts
    // themselves must not contain an opening brace.
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{')) {
        const std::size_t close = text.find('}', open);
        text.replace(open, close - open + 1, Rc(text.substr(open + 1, close - open - 1).c_str()));
    }
    return text;
}

// One keyword with the values it depends on. The defaults stand for a 10104 device without an
// active controller on a direct connection, so a case names just what differs.
struct ValueCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> variables;  // set before the keyword
    const char* keyword;
    std::string expected;
    bool controller = false;
    std::uint16_t firmware = 10104;
    bool throughMux = false;  // connection state 2, multiplexer type 3
};

// Two marks must not be confused: five question marks mean that the name is unknown, three mean a
// known name without a text for its value, such as lock level 6 or language 7. Controller keywords
// give N/A while no controller is active, except for the setpoint units, which are then empty.
std::vector<ValueCase> ValueCases() {
    // The list of options is set apart by four blanks, which are part of the expected bytes, as is
    // the run at the end of the line.
    const std::string blanks = "    ";
    // Some values follow from a calculation or a limit. A P of 1250 is shown as 12.50. 7199 gives
    // 1 and 7200 gives 2, so whole units of 3600 count and the rest is dropped. Factory options of
    // 24 are 16 + 8 and name two extras; without the 8 the mode map is "Not Supported". General
    // options of 15 list the process temperature entries at 10104 but not at 10103.
    return {
        {"unknown name", {}, "tag", "?????"},
        {"no rule", {}, "Freeze", "???"},
        {"controller value inactive", {{"P", "1250"}}, "CtrlP", "N/A"},
        {"controller bit inactive", {{"LC Flags", "1"}}, "SPTracking", "N/A"},
        {"controller mode inactive", {}, "ControllerMode", "N/A"},
        {"setpoint units inactive", {}, "LocalSPUnits", ""},
        {"controller gain", {{"P", "1250"}}, "CtrlP", "12.50", true},
        {"controller output rate", {{"Output Rate Limit", "1000"}, {"P Count", "10"}},
         "OutputRate", "10.17", true},
        {"controller dead zone", {{"Dead Band", "164"}}, "CtrlDZ", "1.001", true},
        {"controller tracking", {{"LC Flags", "1"}}, "SPTracking", "ON", true},
        {"controller action", {{"LC Flags", "1"}}, "CtrlAction", "REVERSE", true},
        {"controller in setup", {{"Device Mode", "0"}}, "ControllerMode", "MANUAL", true},
        {"lock level 6", {{"UI Lock Level", "6"}}, "LowAlarm", "???"},
        {"lock level 2", {{"UI Lock Level", "2"}}, "ButtonLock", "Lock out setup"},
        {"language 7", {{"UI Language", "7"}}, "Language", "???"},
        {"language 6", {{"UI Language", "6"}}, "Language", "German"},
        {"options at 10103", {{"General Options", "15"}}, "Options",
         "{sLEVDEV99}" + blanks + "{sLEVDEV102}" + blanks, false, 10103},
        {"options at 10104", {{"General Options", "15"}}, "Options",
         "{sLEVDEV99}" + blanks + "   Process Temperature\r\n" + blanks + "   TT Activation" +
             blanks + "{sLEVDEV102}" + blanks},
        {"no options", {{"General Options", "0"}}, "Options", "{sLEVDEV98}"},
        {"mode map 6", {{"Factory Options", "8"}, {"DO1 Modes map", "6"}}, "DO0ModeMap",
         " Setup Manual"},
        {"mode map 0", {{"Factory Options", "8"}, {"DO1 Modes map", "0"}}, "DO0ModeMap",
         "No modes mapped"},
        {"mode map without DO", {{"Factory Options", "0"}, {"DO1 Modes map", "6"}}, "DO0ModeMap",
         "Not Supported"},
        {"factory options", {{"Factory Options", "24"}}, "FactoryOptions",
         "Transmitter + AO_2 + DO_1/2"},
        {"time full 7199", {{"dgTimeFull", "7199"}}, "TimeFull", "1"},
        {"time full 7200", {{"dgTimeFull", "7200"}}, "TimeFull", "2"},
        {"hardware revision direct", {{"HWRev", "72"}}, "HWRev", "9"},
        {"hardware revision behind a multiplexer", {{"HWRev", "72"}}, "HWRev", "1", false, 10104,
         true},
        {"SG meter calibrated", {{"SGmeterLRV", "100"}, {"SGmeterURV", "200"}}, "SGMeterCalib",
         "{sLEVDEV54}"},
        {"SG meter at the limit", {{"SGmeterLRV", "-5000000"}, {"SGmeterURV", "200"}},
         "SGMeterCalib", "{sLEVDEV53}"},
        {"chamber 11", {{"Chamber Type", "11"}}, "ChamberType", "{sLEVDEV68}"},
        {"chamber 1", {{"Chamber Type", "1"}}, "ChamberType", "38900"},
        {"interface SG in level service", {{"confServiceFlag", "0"}}, "LSGCal", "{sREPORT1}"},
        {"alarm enables", {{"Alarm Enabled0", "0"}, {"Alarm Enabled1", "1"},
                           {"Alarm Enabled2", "0"}, {"Alarm Enabled3", "1"}},
         "LAlarm", "OFF  ON  OFF  ON"},
        {"alarm enables upper", {{"Alarm Enabled0", "1"}, {"Alarm Enabled1", "1"},
                                 {"Alarm Enabled2", "0"}, {"Alarm Enabled3", "0"}},
         "UAlarm", "ON  ON  OFF  OFF"},
        {"process temperature at 10103", {}, "ProcTemp", "N/A", false, 10103},
        {"jumper", {{"Write Protect Code", "1"}}, "JumperLock", "Write protected by jumper"},
        {"low alarm text", {}, "Alarm2LowAlarm", "{sREPORT2}"},
    };
}

class LevelKeywordValueTest : public LevelReportTest,
                              public ::testing::WithParamInterface<ValueCase> {};

TEST_P(LevelKeywordValueTest, GivesTheRulesText) {
    const ValueCase& c = GetParam();
    SCOPED_TRACE(c.name);
    for (const auto& [variable, text] : c.variables) {
        CKvHartVariable* value = kv::pallas::DeviceValue(variable);
        ASSERT_NE(value, nullptr) << variable;
        value->Update(text.c_str());
        // Marked by hand, because the value comes from the case and not from a command that read
        // it.
        value->SetInitialized(true);
    }
    // The flag is copied into the function, which stays installed after this statement until
    // TearDown clears it.
    SetKeywordControllerSource([active = c.controller] { return active; });
    // Set in the program's state after the start: the simulated device stays the same and just the
    // rules see another firmware.
    LevelState().firmwareVersion = c.firmware;
    auto& launch = kv::appkit::Shell().launch;
    launch.connectionState = c.throughMux ? 2 : kv::devframework::ConnModem;
    launch.muxType = c.throughMux ? 3 : 0;
    EXPECT_EQ(KeywordValue(c.keyword), WithProgramTexts(c.expected));
    // Even the question marks are a normal result: an unknown name or a value without a text must
    // not bring up a message.
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Values, LevelKeywordValueTest, ::testing::ValuesIn(ValueCases()),
                         CaseTestName<ValueCase>);

TEST(LevelKeywordTableTest, IndexesSkip22) {
    EXPECT_EQ(KeywordIndex("Tag"), 0);
    EXPECT_EQ(KeywordIndex("LLevel"), 21);
    EXPECT_EQ(KeywordIndex("FixedSignal"), 23);
    EXPECT_EQ(KeywordIndex("SensorTempMin"), 173);
    EXPECT_EQ(KeywordIndex("tag"), -1);
    EXPECT_TRUE(KeywordName(22).empty());
    // Takes each index to its name and back, which would show a doubled or misplaced name. Index
    // 22 has no name and must stay a gap, so that the numbers behind it do not move.
    for (short index = 0; index <= 173; ++index) {
        if (index != 22) {
            EXPECT_EQ(KeywordIndex(KeywordName(index)), index) << index;
        }
    }
}

TEST_F(LevelReportTest, AFailingValueIsShownOnceAndTheNextKeywordGoesOn) {
    // A value shrunk to size 0 can no longer be read, which makes the rule fail while it runs,
    // unlike a value that merely has no text.
    kv::pallas::DeviceValue("Tempr Units")->ResizeVarValue(0);
    std::string log;
    std::string first;
    log = CaptureLog([&] { first = KeywordValue("TempUnits"); }, kLogError);
    EXPECT_EQ(first, "???");
    EXPECT_NE(log.find("ERROR: Failure during report:"), std::string::npos) << log;
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failure during report:\n"}));
    EXPECT_EQ(KeywordValue("Tag"), kv::pallas::DeviceText("Tag"));
    // Still the one box from the failure: the keyword after it worked and the failure was not
    // reported a second time.
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

// --- Report Setup -----------------------------------------------------------------------------

TEST_F(LevelReportTest, ReportSetupWritesProgramThenReportAndCancelKeepsBoth) {
    SetReportSetting("Report", "/old/report.rtf");
    SetReportSetting("Program", "/old/program");
    const fs::path chosen = m_scratch.Path() / "chosen" / "level.rtf";
    // Takes the place of the file dialog: it checks the extension the model asks for and returns a
    // fixed path.
    const kv::appkit::FileChooser chooser = [&chosen](const kv::appkit::FileChoice& choice) {
        EXPECT_EQ(choice.defaultExtension, "rtf");
        return std::optional<std::string>(chosen.string());
    };
    {
        // Cancel after a browse: nothing written but the browse folder.
        kv::appkit::ReportSetupModel model(LevelReportSetupOptions());
        model.Load();
        EXPECT_EQ(model.TemplatePath(), "/old/report.rtf");
        // The model goes out of scope after this without Accept, which is what Cancel amounts to.
        ASSERT_TRUE(model.BrowseTemplate(chooser));
    }
    EXPECT_EQ(ReportSetting("Report"), "/old/report.rtf");
    EXPECT_EQ(ReportSetting("Program"), "/old/program");
    // The folder is kept as soon as a file is picked, not on OK, so the next browse can start
    // there even after a cancel.
    EXPECT_EQ(kv::devframework::GetProductFolder(kv::devframework::kReportTemplateKey),
              chosen.parent_path().string());
    // OK: Program, then Report, into a fresh file.
    fs::remove(kv::devframework::GetSettingsPath());
    // This model is filled through its setters and not by Load, so what Accept writes comes from
    // these two paths alone.
    kv::appkit::ReportSetupModel model(LevelReportSetupOptions());
    model.SetTemplatePath("/new/report.rtf");
    model.SetProgramPath("/new/program");
    ASSERT_TRUE(model.Accept());
    const std::string settings = ReadBytes(kv::devframework::GetSettingsPath());
    const auto program = settings.find("Program=/new/program");
    const auto report = settings.find("Report=/new/report.rtf");
    ASSERT_NE(program, std::string::npos) << settings;
    ASSERT_NE(report, std::string::npos) << settings;
    // The settings file was removed before, so the order of the keys in it shows the order of the
    // writes. In an existing file the keys would have kept their old places.
    EXPECT_LT(program, report);
    EXPECT_EQ(model.Options().helpTopic, kReportSetupHelpTopic);
    // An empty filter means that the choice of a program is not limited to certain file names.
    EXPECT_TRUE(model.Options().programFilter.empty());
}

}  // namespace kv::level38900::test
