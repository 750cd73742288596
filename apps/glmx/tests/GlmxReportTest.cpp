// Orlent GLMX's device report: the keyword table, the output bytes of small fixed templates, the
// one Temp.rtf of the temporary folder, the program start and its failures, a missing template,
// the trimming of registered word-processor paths; then the keyword values as one table of rules
// from the simulated transmitter's values read through the real server (fast clock), with the
// report itself sending nothing.

#include "report/GlmxReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "GlmxLineFixture.h"
#include "ScratchEnvironment.h"
#include "hart/TableCommand.h"
#include "helpers/HartDate.h"
#include "helpers/HartNames.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "report/CRtfReport.h"
#include "report/GlmxReportKeywords.h"
#include "report/tests/ReportTestSupport.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxStartup.h"
#include "values/GlmxConversions.h"

namespace kv::glmx::glmx_report_test {
namespace {

namespace df = kv::devframework;
namespace fs = std::filesystem;
using kv::appkit::StartOutcome;
using kv::hartcmds::StringPrintf;
using Argv = std::vector<std::string>;

// Handed only to the recording starter in ReportRunner, so no program has to exist at this path.
constexpr char kProgram[] = "/opt/wordproc/bin/wordproc";

// Makes an owned string, so that the expectations below can join texts with + and compare them
// with what the report wrote.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Returns void because the ASSERT macros need it. A failure ends only this function, which is why
// callers wrap it in ASSERT_NO_FATAL_FAILURE. The texts are loaded when there are none yet or when
// the loaded ones lack sREPORT1, so repeated calls from each SetUp cost nothing.
void LoadTexts() {
    std::string error;
    if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sREPORT1").empty()) {
        ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
    }
}

using kv::appkit::reporttest::ReadAll;

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    kv::appkit::reporttest::WriteAll(path, bytes);
}

// Fills a fixed-width bound text. The whole field is zeroed first, so a shorter text leaves no
// tail of the former one, and at most width - 1 bytes are copied, so the last byte stays zero. The
// width must be at least 1, since width - 1 is unsigned.
void SetText(const char* name, const std::string& text) {
    std::uint8_t* bytes = BoundBytes(name);
    const std::size_t width = Glmx().parameters.Width(name);
    std::memset(bytes, 0, width);
    std::memcpy(bytes, text.data(), std::min(text.size(), width - 1));
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no set order; sorting makes the list comparable
    // with a literal.
    std::sort(names.begin(), names.end());
    return names;
}

// What a report needs of the program's surroundings, shared by the tests with and without a line:
// the template written and named in [GLMX] Report, the word processor in [GLMX] Program, a
// recording starter, the temporary folder a scratch folder of the test.
class ReportRunner {
public:
    // TMPDIR points into the scratch folder from here on, and the folder itself is made in the
    // body, so it exists before the first report asks for it. Output() is therefore where the
    // tests expect Temp.rtf.
    explicit ReportRunner(fs::path scratch)
        : m_scratch(std::move(scratch)), m_tmpdir("TMPDIR", (m_scratch / "tmp").string()) {
        fs::create_directories(m_scratch / "tmp");
    }

    fs::path Temp() const { return m_scratch / "tmp"; }
    fs::path Output() const { return Temp() / "Temp.rtf"; }

    // Writes to the file that GetSettingsPath names at the time of the call, so the settings path
    // must be set before. A failed write ends this function only; the caller carries on and fails
    // at its own checks.
    static void SetSetting(const char* key, const std::string& value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, key, value.c_str(),
                                                            df::GetSettingsPath()));
    }
    // The report of `bytes` as the template, with `program` as the word processor.
    void Run(const std::string& bytes, const std::string& program = kProgram) {
        // Each run overwrites the same template file, so nothing of an earlier template can reach
        // a later report.
        const fs::path path = m_scratch / "templates" / "report.rtf";
        WriteBytes(path, bytes);
        SetSetting("Report", path.string());
        SetSetting("Program", program);
        RunConfigured();
    }
    // The report with the settings as they are.
    void RunConfigured() {
        // Starts from the program's own options and replaces just the busy display and the
        // starter, so the template lookup, the keyword values and the messages are the ones the
        // program uses. The lambdas hold this runner's address, which is fine because the report
        // ends with this function.
        kv::appkit::ReportOptions options = GlmxReportOptions();
        options.showBusy = [this](bool busy) { busyCalls.push_back(busy); };
        // The outcome is read when the report calls the starter, so a test may set it at any time
        // before Run.
        options.start = [this](const Argv& argv) {
            starts.push_back(argv);
            return outcome;
        };
        kv::appkit::CRtfReport report(options);
        report.CreateReport();
    }

    // What the recording starter answers; it stays as set for the following runs.
    StartOutcome outcome = StartOutcome::Started;
    // One argument list for each call of the starter. It grows over the runs of one runner, so a
    // test that checks a single run of several clears it first.
    std::vector<Argv> starts;
    std::vector<bool> busyCalls;

private:
    // Must stay declared before m_tmpdir: members are initialised in the order of declaration, and
    // m_tmpdir's initialiser reads this path.
    fs::path m_scratch;
    kv::hartio::test::ScopedEnv m_tmpdir;
};

// --- Without a line: the bound variables set by the test ---------------------------------------

class GlmxReportTest : public ::testing::Test {
protected:
    // The reset comes first because it would otherwise undo the bound values set at the end. The
    // settings folder is created here since SetSetting asserts that its write succeeds. Level
    // 12.345 is the source of every "12.3" in the expected bytes below.
    void SetUp() override {
        ResetGlmx();
        ASSERT_NO_FATAL_FAILURE(LoadTexts());
        df::RegisterApplication({kProductSection, kProgramTitle, &Glmx().frameworkGlobals, nullptr,
                                 CKvLogging::Instance()});
        df::SetProductFolders(kProductFolder, kDataFolder);
        df::SetSettingsPath(df::DefaultSettingsPath());
        fs::create_directories(df::DefaultSettingsPath().parent_path());
        SetBound<float>("Level", 12.345F);
        SetText("Tag", "LT-101");
    }
    // Registering an empty description drops the one from SetUp, which points to
    // Glmx().frameworkGlobals and the logging instance.
    void TearDown() override {
        ResetGlmx();
        df::RegisterApplication({});
    }

    // The boxes shown since the last ForgetBoxes.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        const auto boxes = m_notifier.Boxes();
        // The notifier keeps its boxes for the whole test; starting at the mark skips those of
        // earlier cases.
        for (std::size_t i = m_boxesSeen; i < boxes.size(); ++i) {
            texts.push_back(boxes[i].text);
        }
        return texts;
    }
    // Moves the mark to the end of the notifier's list and removes nothing from it.
    void ForgetBoxes() { m_boxesSeen = m_notifier.Boxes().size(); }

    // The order of these members matters: m_report's initialiser asks m_env for its root, so m_env
    // has to be constructed before it, and it is destroyed after it.
    kv::hartio::test::ScratchEnvironment m_env;
    kv::platform::ScriptedNotifier m_notifier;
    std::size_t m_boxesSeen = 0;
    ReportRunner m_report{m_env.Root()};
};

// The ids run from 0 to 110 without 23, which makes 110 rows. KeywordIndex returning each row's
// own id shows that no earlier row has the same name, and the set of names confirms it by its
// size.
TEST_F(GlmxReportTest, TheKeywordTableHoldsItsIdsInOrderAndFindsTheFirstExactName) {
    const auto table = ReportKeywordTableGLMX();
    std::vector<int> ids;
    std::set<std::string> names;
    for (const GlmxReportKeyword& row : table) {
        ids.push_back(row.id);
        names.insert(row.name);
        EXPECT_EQ(KeywordIndex(row.name), row.id) << row.name;
    }
    std::vector<int> expected;
    for (int id = 0; id <= 110; ++id) {
        if (id != 23) {
            expected.push_back(id);
        }
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(names.size(), table.size()) << "a name twice";
    // Near misses of Level: other case, a trailing blank, nothing, a shorter and a longer name.
    // Each must miss, which shows that names are compared whole and exactly. The value of a missed
    // name is the placeholder of five question marks.
    for (const char* name : {"level", "LEVEL", "Level ", "", "Lev", "Level1"}) {
        EXPECT_EQ(KeywordIndex(name), -1) << name;
        EXPECT_EQ(KeywordValue(name, 2), "?????") << name;
    }
    // The id left out of the table gives the same placeholder as an unknown name.
    EXPECT_EQ(BuildDeviceReport(23), "?????");
}

// The name also becomes part of the test's name through TemplateCaseName, so two rows must still
// differ once all but letters and digits are dropped.
struct TemplateCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

std::vector<TemplateCase> TemplateCases() {
    std::string binary;
    // As 37 is odd, 256 steps in a row visit each byte value once, so 2600 steps run through all
    // of them ten times, zero bytes and line ends included. The dollar becomes an x, because two
    // in a row would start a keyword; the file must then come out byte for byte.
    for (int i = 0; i < 2600; ++i) {
        binary.push_back(static_cast<char>((i * 37) % 256 == '$' ? 'x' : (i * 37) % 256));
    }
    // With 997 bytes before it, "$$L" takes offsets 997 to 999 and "evel" starts at offset 1000,
    // so the keyword straddles the first 1000 bytes. It must still be replaced as one.
    const std::string filler(997, 'f');
    // A name is read up to 63 characters. Of these 70 letters the first 63 form an unknown name
    // and give the placeholder, and the other 7 come out as plain text.
    const std::string longName(70, 'A');
    // Two dollars always open a keyword, so with no name after them they give the placeholder;
    // "$$$Level" is thus an empty name followed by the text "$Level". A bracket after the name is
    // swallowed with whatever it holds, but only if it is closed. In the last row just the value
    // is escaped: the tag T\{x} becomes T\\\{x\}, while the template's own braces and backslash
    // stay as they are.
    return {
        {"dollars and a blank", "a$$ b", "a????? b"},
        {"index read and ignored", "[$$Level[2]][$$Level]", "[12.3][12.3]"},
        {"index with blanks and a sign", "$$Level[ +7]$$Level[x]", "12.312.3"},
        {"lower case", "$$level", "?????"},
        {"three dollars", "$$$Level", "?????$Level"},
        {"one dollar", "cost $5 $", "cost $5 $"},
        {"dollars at the end", "end$$", "end?????"},
        {"underscore ends a name", "$$Level_x", "12.3_x"},
        {"no closing bracket", "$$Level[2 end", "12.3[2 end"},
        {"name of 70 letters", "$$" + longName + ".", "?????" + std::string(7, 'A') + "."},
        {"binary without keywords", binary, binary},
        {"keyword across the first 1000 bytes", filler + "$$Level!" + filler,
         filler + "12.3!" + filler},
        {"empty", "", ""},
        {"rtf tag read literally", "{\\rtf1 $$Tag}", "{\\rtf1 T\\\\\\{x\\}}"},
    };
}

class GlmxReportTemplateTest : public GlmxReportTest,
                               public ::testing::WithParamInterface<TemplateCase> {};

// The tag with a backslash and braces matters to the last row only. Besides the bytes, each row
// checks one start with program and path as separate arguments, no message, and the busy display
// switched on once and then off.
TEST_P(GlmxReportTemplateTest, WritesTheTemplateWithItsKeywordsReplaced) {
    const TemplateCase& c = GetParam();
    SetText("Tag", "T\\{x}");
    m_report.Run(c.bytes);
    ASSERT_TRUE(fs::exists(m_report.Output()));
    EXPECT_EQ(ReadAll(m_report.Output()), c.expected);
    EXPECT_EQ(m_report.starts, (std::vector<Argv>{{kProgram, m_report.Output().string()}}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_report.busyCalls, (std::vector<bool>{true, false}));
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test, so
// blanks are dropped: "rtf tag read literally" becomes "rtftagreadliterally".
std::string TemplateCaseName(const ::testing::TestParamInfo<TemplateCase>& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name.push_back(c);
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Templates, GlmxReportTemplateTest, ::testing::ValuesIn(TemplateCases()),
                         TemplateCaseName);

TEST_F(GlmxReportTest, TwoReportsWriteOneTempRtf) {
    m_report.Run("first $$Level");
    EXPECT_EQ(ReadAll(m_report.Output()), "first 12.3");
    SetBound<float>("Level", 7.25F);
    // The second report is shorter than the first, 6 bytes against 10, so a file that was not cut
    // back to its new length would still end in the old text. The folder listing then shows that
    // no other temporary file was left behind.
    m_report.Run("second");
    EXPECT_EQ(ReadAll(m_report.Output()), "second");
    EXPECT_EQ(FilesIn(m_report.Temp()), (std::vector<std::string>{"Temp.rtf"}));
    const Argv argv{kProgram, m_report.Output().string()};
    EXPECT_EQ(m_report.starts, (std::vector<Argv>{argv, argv}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GlmxReportTest, TheStarterGetsTheProgramAndThePathAndItsFailuresAreTold) {
    // The last field tells whether the starter is called at all, not whether the start succeeded:
    // a program that is not found has still been tried.
    struct StartCase {
        const char* name;
        std::string program;
        StartOutcome outcome;
        std::vector<std::string> boxes;
        bool started;
    };
    // Blanks in both the folder and the file name: the path must reach the starter as one
    // argument, unsplit and without added quotes.
    const fs::path spaced = m_env.Root() / "my programs" / "word proc";
    // An empty program setting never reaches the starter but gives the same message as a program
    // that is not found. The outcome in that row is therefore not used.
    const StartCase cases[] = {
        {"started", spaced.string(), StartOutcome::Started, {}, true},
        {"not found", kProgram, StartOutcome::NotFound, {Rc("sRP1_2")}, true},
        {"not runnable", kProgram, StartOutcome::NotExecutable, {Rc("sRP1_3")}, true},
        {"no program set", "", StartOutcome::Started, {Rc("sRP1_2")}, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetBoxes();
        m_report.starts.clear();
        m_report.outcome = c.outcome;
        m_report.Run("$$Level", c.program);
        EXPECT_EQ(Boxes(), c.boxes);
        const std::vector<Argv> started{{c.program, m_report.Output().string()}};
        EXPECT_EQ(m_report.starts, c.started ? started : std::vector<Argv>{});
        // The report stays for the user whatever the start gave.
        EXPECT_EQ(ReadAll(m_report.Output()), "12.3");
    }
}

TEST_F(GlmxReportTest, WithoutATemplateNothingIsWrittenOrStarted) {
    struct MissingCase {
        const char* name;
        const char* setting;  // null: no [GLMX] Report
    };
    // Has to live as long as the cases, one of which keeps a pointer to its characters.
    const std::string folder = m_env.Root().string();
    const MissingCase cases[] = {
        {"no setting", nullptr},
        {"empty setting", ""},
        {"missing file", "/nowhere/report.rtf"},
        {"a folder", folder.c_str()},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetBoxes();
        // Written directly, since SetSetting takes a std::string and one cannot be built from the
        // null pointer of the first case.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, "Report", c.setting,
                                                            df::GetSettingsPath()));
        // With a program configured, the lack of a start can come only from the template. Each
        // case must give the one message sRP1_1 and leave the temporary folder empty.
        ReportRunner::SetSetting("Program", kProgram);
        m_report.RunConfigured();
        EXPECT_EQ(Boxes(), (std::vector<std::string>{Rc("sRP1_1")}));
        EXPECT_TRUE(FilesIn(m_report.Temp()).empty());
        EXPECT_TRUE(m_report.starts.empty());
    }
}

// The link stands where the report wants to write. Following it would overwrite a file elsewhere,
// so the report must leave the target alone, show one message that names the output path, and
// start nothing.
TEST_F(GlmxReportTest, ALinkAtTempRtfIsRefusedAndItsTargetKept) {
    const fs::path victim = m_env.Root() / "victim.txt";
    WriteBytes(victim, "keep");
    fs::create_symlink(victim, m_report.Output());
    m_report.Run("$$Level");
    EXPECT_EQ(ReadAll(victim), "keep");
    // An assertion rather than an expectation, because the next line reads the first box.
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_NE(Boxes()[0].find(m_report.Output().string()), std::string::npos) << Boxes()[0];
    EXPECT_TRUE(m_report.starts.empty());
}

TEST_F(GlmxReportTest, TheSettingsAreReadWith299Characters) {
    // Three folders of 100 characters each pass the 299 together, while each single name stays
    // below the usual 255 limit of file systems. The template really exists at the full path, so a
    // report that read the whole setting would succeed and fail this test.
    const fs::path folder =
        m_env.Root() / std::string(100, 'a') / std::string(100, 'b') / std::string(100, 'c');
    const fs::path path = folder / "report.rtf";
    ASSERT_GT(path.string().size(), 299U);
    WriteBytes(path, "$$Level");
    ReportRunner::SetSetting("Report", path.string());
    ReportRunner::SetSetting("Program", kProgram);
    m_report.RunConfigured();
    // The template's name is cut, so it is not found.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Rc("sRP1_1")}));
    EXPECT_TRUE(m_report.starts.empty());
}

// 0xAB123456 loses its top byte and leaves 0x123456, which is 1193046 in decimal. The last check
// shows a side effect: making the report also stores the cut value back into the bound variable.
TEST_F(GlmxReportTest, TheAssemblyNumberKeepsItsLow24Bits) {
    SetBound<std::uint32_t>("AssyNumber", 0xAB123456U);
    m_report.Run("$$AssemblyNumber");
    EXPECT_EQ(ReadAll(m_report.Output()), "1193046");
    EXPECT_EQ(Bound<std::uint32_t>("AssyNumber"), 0x123456U);
}

TEST(GlmxReportProgramPathTest, RegisteredPathsAreTrimmedTheGlmxWay) {
    struct TrimCase {
        const char* value;
        const char* expected;
    };
    // Two steps in this order. If the first character is a quote, the first and the last character
    // go. If the rest then starts with a percent sign and has a second one, everything through the
    // second becomes "c:\Program Files", whatever name stands between, even none, as in "%%tail".
    // A percent sign without a partner or further inside the path changes nothing.
    const TrimCase cases[] = {
        {"/usr/bin/abiword", "/usr/bin/abiword"},
        {"\"/opt/office/winword\"", "/opt/office/winword"},
        // The first and the last character, whatever the last one is.
        {"\"/opt/office/winword\" /n", "/opt/office/winword\" /"},
        {"\"", ""},
        {"", ""},
        {"%X%\\wordpad.exe", "c:\\Program Files\\wordpad.exe"},
        {"%ProgramFiles%\\Windows NT\\wordpad.exe", "c:\\Program Files\\Windows NT\\wordpad.exe"},
        {"\"%X%\\wordpad.exe\"", "c:\\Program Files\\wordpad.exe"},
        {"%%tail", "c:\\Program Filestail"},
        {"%X", "%X"},
        {"a%X%b", "a%X%b"},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(TrimRegisteredProgram(c.value), c.expected) << c.value;
    }
}

// --- On the line: the values the transmitter gave -------------------------------------------

namespace table = kv::hartsim::table;

// The reads that fill every variable a keyword shows, and the conversions after them.
constexpr int kReads[] = {0,   13,  12,  16,  3,   138, 132, 140, 142, 134, 136, 152, 15,
                          200, 202, 170, 204, 160, 184, 186, 188, 180, 182, 150, 14};

// One row of the table. The steps run in the order identity, device, reads, bound, expected,
// report. All rows share one transmitter and one set of bound variables, so what a row sets stays
// for later rows until it is overwritten. A row must therefore set every flag its result depends
// on, and its reads must include the commands that fetch what it changed.
struct ValueCase {
    const char* name;
    std::function<void(table::TableDevice&)> device;  // before the reads (null: as it is)
    std::function<void()> bound;                      // after the reads (null: as read)
    std::string keywords;                             // the template
    std::function<std::string(const table::TableDevice&)> expected;
    std::vector<int> reads;  // what the case changed (empty: every read of kReads)
    std::function<void(kv::hartsim::DeviceState&)> identity;  // the universal data, before
};

// Takes a double, to which a float converts exactly, so the rounding to the given decimals is all
// that happens to the value.
std::string F(const char* format, double value) {
    return StringPrintf(format, value);
}

std::string Unit(const table::TableDevice& t, const char* name) {
    return df::FormatUnitsCode(static_cast<std::uint8_t>(t.Number(name)));
}

std::vector<ValueCase> ValueCases() {
    // The text shown in place of a specific gravity that does not belong to the service in use.
    // The lambdas below capture it by value because they run after this function has returned.
    const std::string levelService = Rc("sREPORT1");
    return {
        {"floats as the transmitter holds them",
         nullptr,
         nullptr,
         "$$ULevel|$$LLevel|$$Damping|$$AlarmSignal|$$LAlarm|$$UAlarm|$$DisplVolume|"
         "$$DisplWeight|$$DisplHeight|$$DisplDiam|$$LowCur|$$HighCur|$$WIntg|$$USensorLimit|"
         "$$SensorSpan|$$SPInitial|$$USP|$$USPLimit|$$LCAlarm|$$UCAlarm|$$RatioGain",
         [](const table::TableDevice& t) {
             // Expectations come from the transmitter's own table, so the row holds for whatever
             // values it starts with. Keyword names and table names do not match one to one:
             // $$LAlarm and $$UAlarm show LowerAlarm and UpperAlarm, while $$LCAlarm and $$UCAlarm
             // show LAlarm and UAlarm. The row has an empty read list, so it also fills the
             // variables that later rows with short lists rely on.
             return F("%.1f", t.Float("UpperLevel")) + "|" + F("%.1f", t.Float("Lowerlevel")) +
                    "|" + F("%.1f", t.Float("Damping")) + "|" + F("%.3f", t.Float("AlarmSignal")) +
                    "|" + F("%.1f", t.Float("LowerAlarm")) + "|" +
                    F("%.1f", t.Float("UpperAlarm")) + "|" + F("%.3f", t.Float("DispVol")) + "|" +
                    F("%.2f", t.Float("DispWt")) + "|" + F("%.2f", t.Float("DispHt")) + "|" +
                    F("%.2f", t.Float("DispDiam")) + "|" + F("%.3f", t.Float("LowerSignal")) + "|" +
                    F("%.3f", t.Float("UpperSignal")) + "|" + F("%.1f", t.Float("SmartSm")) + "|" +
                    F("%.2f", t.Float("SensorULim")) + "|" + F("%.2f", t.Float("SensorSpan")) +
                    "|" + F("%.1f", t.Float("SPInitial")) + "|" + F("%.1f", t.Float("USP")) + "|" +
                    F("%.1f", t.Float("USPLimit")) + "|" + F("%.1f", t.Float("LAlarm")) + "|" +
                    F("%.1f", t.Float("UAlarm")) + "|" + F("%.3f", t.Float("RatioGain"));
         },
         {},
         {}},
        {"identity, revisions and texts",
         nullptr,
         nullptr,
         "$$DeviceType|$$MfgID|$$HWRev|$$SWRev|$$TRSRev|$$DeviceID|$$AssemblyNumber|$$Tag|"
         "$$Descriptor|$$Message|$$Date|$$PollingAddress",
         [](const table::TableDevice& t) {
             // The texts as HART's packed ASCII carries them, blank-padded.
             return "GLMX|" + df::ManufacturerName(101) + "|" +
                    std::to_string(t.Number("HWRev") >> 3U) + "|" +
                    std::to_string(t.Number("SWRev")) + "|" + std::to_string(t.Number("TXRev")) +
                    "|" + std::to_string(t.Number("DeviceID")) + "|1193046|LT-101  |" +
                    "FEED TANK       |CHECKED 2026" + std::string(20, ' ') + "|" +
                    df::FormatHartDate(5, 3, 124) + "|" +
                    std::to_string(Glmx().launch.pollingAddress);
         },
         {13, 12, 16},
         [](kv::hartsim::DeviceState& state) {
             // The assembly number 0x123456 is shown as 1193046. HART pads the texts with blanks
             // to 8, 16 and 32 characters, so the 12 of the message get 20 more. Upper case is
             // used because packed ASCII has no lower case. HART counts years from 1900, so 124 is
             // 2024.
             state.finalAssemblyNumber = 0x123456;
             state.tag = "LT-101";
             state.descriptor = "FEED TANK";
             state.message = "CHECKED 2026";
             state.date = {5, 3, 124};
         }},
        {"units",
         nullptr,
         nullptr,
         "$$LevelUnits|$$TempUnits|$$SPUnits|$$LocalSPUnits|$$DisplVUnits|$$DisplWUnits|"
         "$$DisplHUnits|$$SensorUnits",
         [](const table::TableDevice& t) {
             // $$SPUnits and $$LocalSPUnits both show the one SPUnits code, and $$TempUnits comes
             // from TempUnits3.
             return Unit(t, "LevUnits") + "|" + Unit(t, "TempUnits3") + "|" + Unit(t, "SPUnits") +
                    "|" + Unit(t, "SPUnits") + "|" + Unit(t, "DispVolUnits") + "|" +
                    Unit(t, "DispWtUnits") + "|" + Unit(t, "DispHtUnits") + "|" +
                    Unit(t, "SensorUnits");
         },
         {15},
         {}},
        {"gravities in level service",
         [](table::TableDevice& t) {
             // With bit 0 of ConfigFlag1 clear the device is in level service: the two level
             // gravities show their values and the four interface gravities show the text in
             // levelService. The next row sets the bit and expects the reverse.
             t.SetNumber("ConfigFlag1", 0x00);
             t.SetFloat("SGCal", 0.912F);
             t.SetFloat("SGSer", 0.875F);
         },
         nullptr,
         "$$TransType|$$SGCal|$$SGLevelSer|$$LSGCal|$$USGCal|$$SGLowInfSer|$$SGHighInfSer",
         [levelService](const table::TableDevice&) {
             return Rc("sLEVDEV42") + "|0.912|0.875|" + levelService + "|" + levelService + "|" +
                    levelService + "|" + levelService;
         },
         {138, 134, 136},
         {}},
        {"gravities in interface service",
         [](table::TableDevice& t) {
             t.SetNumber("ConfigFlag1", 0x01);
             // 0.8125 and 1.0625 are exact in binary and lie halfway between two values of three
             // decimals. Printing rounds such ties to the even digit, hence 0.812 and 1.062 and
             // not 0.813 and 1.063.
             t.SetFloat("SGLowerCal", 0.8125F);
             t.SetFloat("SGUpperCal", 1.0625F);
             t.SetFloat("SGLowerSer", 0.75F);
             t.SetFloat("SGUpperSer", 1.125F);
         },
         nullptr,
         "$$TransType|$$SGCal|$$SGLevelSer|$$LSGCal|$$USGCal|$$SGLowInfSer|$$SGHighInfSer",
         [levelService](const table::TableDevice&) {
             return Rc("sLEVDEV43") + "|" + levelService + "|" + levelService +
                    "|0.812|1.062|0.750|1.125";
         },
         {138, 134, 136},
         {}},
        {"the gravity meter",
         [](table::TableDevice& t) {
             // Bit 3 of ConfigFlag1 tells that there is a gravity meter, and 0.9876 is rounded to
             // 0.988. In the next row the bit is clear and sCP19 stands in place of the value.
             t.SetNumber("ConfigFlag1", 0x08);
             t.SetFloat("SGMeterCal", 0.9876F);
         },
         nullptr,
         "$$SGMeterCalib|$$SGMeterCal",
         [](const table::TableDevice&) { return Rc("sLEVDEV54") + "|0.988"; },
         {138, 152},
         {}},
        {"no gravity meter",
         [](table::TableDevice& t) { t.SetNumber("ConfigFlag1", 0x00); },
         nullptr,
         "$$SGMeterCalib|$$SGMeterCal",
         [](const table::TableDevice&) { return Rc("sLEVDEV53") + "|" + Rc("sCP19"); },
         {138, 152},
         {}},
        {"times at 50 Hz",
         [](table::TableDevice& t) {
             // Bit 5 of ConfigFlag3 selects 50 Hz, where one count is worth 0.12: 25 counts give
             // 3.0 and 4 counts give 0.48. An alarm time of 0 is shown as -1.0, as is the 0xFFFF
             // in the next row.
             t.SetNumber("ConfigFlag3", 0x20);
             t.SetNumber("LevTime1", 25);
             t.SetNumber("LevTime2", 0);
             t.SetNumber("ValCount", 25);
             t.SetNumber("PCount", 4);
         },
         nullptr,
         "$$AlarmTime1|$$AlarmTime2|$$FilterFq|$$WVAL|$$CtrlRate",
         [](const table::TableDevice&) { return std::string("3.0|-1.0|50 hz|3.0|0.48"); },
         {138, 132, 204, 180},
         {}},
        {"times at 60 Hz",
         [](table::TableDevice& t) {
             // At 60 Hz one count is worth 0.1, so 50 counts give 5.0, 25 give 2.5 and 4 give
             // 0.40. The counts 25 and 4 are the same as in the row before, so only the frequency
             // explains the difference.
             t.SetNumber("ConfigFlag3", 0x00);
             t.SetNumber("LevTime1", 50);
             t.SetNumber("LevTime2", 0xFFFF);  // -1: off
             t.SetNumber("ValCount", 25);
             t.SetNumber("PCount", 4);
         },
         nullptr,
         "$$AlarmTime1|$$AlarmTime2|$$FilterFq|$$WVAL|$$CtrlRate",
         [](const table::TableDevice&) { return std::string("5.0|-1.0|60 hz|2.5|0.40"); },
         {138, 132, 204, 180},
         {}},
        {"dead zone of the calibrated span",
         [](table::TableDevice& t) {
             // The dead zone is shown as a percentage of the calibrated span: 100 of 9000 - 1000 =
             // 8000 is 1.25, printed as 1.2.
             t.SetNumber("ConfigFlag1", 0x00);
             t.SetNumber("SmartSmDB", 100);
             t.SetNumber("LowerLevCal", 1000);
             t.SetNumber("UpperLevCal", 9000);
         },
         nullptr,
         "$$DZIntg|$$LowLevCal|$$HighLevCal",
         [](const table::TableDevice&) { return std::string("1.2|1000|9000"); },
         {138, 170, 204},
         {}},
        {"dead zone mounted the other way",
         [](table::TableDevice& t) {
             // Bit 1 of ConfigFlag1 stands for the other mounting. The numbers are those of the
             // row before, so only the sign changes, to -1.2.
             t.SetNumber("ConfigFlag1", 0x02);
             t.SetNumber("SmartSmDB", 100);
             t.SetNumber("LowerLevCal", 1000);
             t.SetNumber("UpperLevCal", 9000);
         },
         nullptr,
         "$$DZIntg|$$Mounting",
         [](const table::TableDevice&) { return "-1.2|" + Rc("sLEVDEV45"); },
         {138, 170, 204},
         {}},
        {"dead zone of no span",
         [](table::TableDevice& t) {
             // Equal calibration levels leave a span of 0; the result must be 0.0 and not the
             // outcome of a division by zero.
             t.SetNumber("LowerLevCal", 5000);
             t.SetNumber("UpperLevCal", 5000);
         },
         nullptr,
         "$$DZIntg",
         [](const table::TableDevice&) { return std::string("0.0"); },
         {170, 204},
         {}},
        {"signal percent",
         nullptr,
         [] {
             // Set after the reads, which would otherwise replace them. (8 - 4) / (20 - 4) is a
             // quarter, so 25.0.
             SetBound<float>("LowerSignal", 4.0F);
             SetBound<float>("UpperSignal", 20.0F);
             SetBound<float>("Sig", 8.0F);
         },
         "$$SignalPercent|$$Signal",
         [](const table::TableDevice&) { return std::string("25.0|8.000"); },
         {200},
         {}},
        {"signal percent of no range",
         nullptr,
         [] {
             // Both ends at 4 leave no range to divide by, so 0.0 is shown although the signal of
             // 12 lies well above it.
             SetBound<float>("LowerSignal", 4.0F);
             SetBound<float>("UpperSignal", 4.0F);
             SetBound<float>("Sig", 12.0F);
         },
         "$$SignalPercent",
         [](const table::TableDevice&) { return std::string("0.0"); },
         {200},
         {}},
        {"chamber and displacer choices",
         [](table::TableDevice& t) {
             // ConfigData1 to ConfigData4 are numbers that each pick one text. The last three are
             // bit sets: the two bits of 0x0C give two texts, each followed by a blank, so the
             // list ends with one. With no bit set, $$Displacer is empty but $$Options shows
             // sLEVDEV98.
             t.SetNumber("ConfigData1", 1);
             t.SetNumber("ConfigData2", 12);
             t.SetNumber("ConfigData3", 3);
             t.SetNumber("ConfigData4", 4);
             t.SetNumber("ConfigData5", 0);
             t.SetNumber("ConfigData6", 0);
             t.SetNumber("ConfigData7", 0x0C);
         },
         nullptr,
         "$$ChamberType|$$TorqueTMatl|$$TorqueTForce|$$ArmLength|$$Displacer|$$Options|"
         "$$ChamberOptions",
         [](const table::TableDevice&) {
             return "47710|" + Rc("sLEVDEV82") + "|" + Rc("sLEVDEV87") + "|" + Rc("sLEVDEV91") +
                    "||" + Rc("sLEVDEV98") + "|" + Rc("sLEVDEV95") + " " + Rc("sLEVDEV106") + " ";
         },
         {142},
         {}},
        {"choices out of their ranges",
         [](table::TableDevice& t) {
             // 11 and 13 have no text of their own and fall back to sLEVDEV68; 5 and 3 give
             // sLEVDEV84, although ConfigData4 has a text for 4. In the bit sets all four bits of
             // 0x0F give a text, while the three bits of 0x15 give only two.
             t.SetNumber("ConfigData1", 11);
             t.SetNumber("ConfigData2", 13);
             t.SetNumber("ConfigData3", 5);
             t.SetNumber("ConfigData4", 3);
             t.SetNumber("ConfigData5", 0x0F);
             t.SetNumber("ConfigData6", 0x15);
             t.SetNumber("ConfigData7", 0x12);
         },
         nullptr,
         "$$ChamberType|$$TorqueTMatl|$$TorqueTForce|$$ArmLength|$$Displacer|$$Options|"
         "$$ChamberOptions",
         [](const table::TableDevice&) {
             return Rc("sLEVDEV68") + "|" + Rc("sLEVDEV68") + "|" + Rc("sLEVDEV84") + "|" +
                    Rc("sLEVDEV84") + "|" + Rc("sLEVDEV94") + " " + Rc("sLEVDEV84") + " " +
                    Rc("sLEVDEV95") + " " + Rc("sLEVDEV96") + " |" + Rc("sLEVDEV99") + " " +
                    Rc("sLEVDEV101") + " |" + Rc("sLEVDEV105") + " " + Rc("sLEVDEV107") + " ";
         },
         {142},
         {}},
        {"empty chamber data",
         [](table::TableDevice& t) { t.SetNumber("ConfigData1", 0); },
         nullptr,
         "$$ChamberType",
         [](const table::TableDevice&) { return Rc("sLEVDEV67"); },
         {142},
         {}},
        {"flags set",
         [](table::TableDevice& t) {
             // $$Password shows ConfigFlag2 with its lowest bit set: 0x01 stays 1 here, and 0x2A,
             // which is 42, becomes 43 in the next row.
             t.SetNumber("ConfigFlag1", 0x74);
             t.SetNumber("ConfigFlag2", 0x01);
             t.SetNumber("ConfigFlag3", 0x57);
             t.SetNumber("Language", 1);
         },
         nullptr,
         "$$Action|$$Controller|$$RTD|$$TorqueTubeComp|$$ButtonLock|$$Fail|$$LowAlarm|"
         "$$HighAlarm|$$HighSpeed|$$CalDir|$$Language|$$Password",
         [](const table::TableDevice&) {
             const std::string on = Rc("sHC83");
             return Rc("sLEVDEV47") + "|" + on + "|" + on + "|" + on + "|" + Rc("sLEVDEV51") + "|" +
                    on + "|" + on + "|" + on + "|" + on + "|" + Rc("sLEVDEV65") + "|" +
                    Rc("sCF3_4") + "|1";
         },
         {138},
         {}},
        {"flags clear",
         [](table::TableDevice& t) {
             t.SetNumber("ConfigFlag1", 0x00);
             t.SetNumber("ConfigFlag2", 0x2A);
             t.SetNumber("ConfigFlag3", 0x00);
             t.SetNumber("Language", 0);
         },
         nullptr,
         "$$Action|$$Controller|$$ButtonLock|$$Fail|$$HighSpeed|$$CalDir|$$Language|$$Password",
         [](const table::TableDevice&) {
             const std::string off = Rc("sHC84");
             return Rc("sLEVDEV46") + "|" + off + "|" + Rc("sLEVDEV52") + "|" + off + "|" + off +
                    "|" + Rc("sLEVDEV64") + "|" + Rc("sCF3_3") + "|43";
         },
         {138},
         {}},
        {"hardware revision 4",
         [](table::TableDevice& t) {
             // At hardware revision 4, bit 4 of ConfigFlag2 is enough for sLEVDEV65, with
             // ConfigFlag3 clear, and $$Password shows sCP19 instead of a number. The revision is
             // set in the bound variable after the read, so the transmitter keeps its own.
             t.SetNumber("ConfigFlag2", 0x10);
             t.SetNumber("ConfigFlag3", 0x00);
         },
         [] { SetBound<std::uint8_t>("HWRev", 4); },
         "$$CalDir|$$Password",
         [](const table::TableDevice&) { return Rc("sLEVDEV65") + "|" + Rc("sCP19"); },
         {138},
         {}},
        {"mode names",
         nullptr,
         nullptr,
         "$$Mode",
         [](const table::TableDevice&) { return std::string("Operating"); },
         {160},
         {}},
        {"a mode without a name",
         nullptr,
         [] { SetBound<std::uint8_t>("Mode", 9); },
         "$$Mode",
         [](const table::TableDevice&) { return Rc("sCF3_8"); },
         {160},
         {}},
        {"controller values",
         [](table::TableDevice& t) {
             // Each setting has its own scale: Kp counts hundredths (150 is 1.50), Ti tenths (35
             // is 3.5), and Td whole units. Kd is a signed 16-bit number, so 0xFFFE is -2. A
             // DeadBand of 1638 is shown as 10.00. The six low bits in LCFlags switch all six flag
             // keywords of this row to their set texts.
             t.SetNumber("Kp", 150);
             t.SetNumber("Ti", 35);
             t.SetNumber("Td", 12);
             t.SetNumber("Kd", 0xFFFE);  // -2
             t.SetNumber("Beta", 3);
             t.SetNumber("LCFlags", 0x3F);
             t.SetNumber("DeadBand", 1638);
             t.SetFloat("RatioBias", -1.5F);
         },
         nullptr,
         "$$CtrlP|$$CtrlI|$$CtrlDt|$$CtrlDk|$$CtrlBeta|$$CtrlDZ|$$RatioBias|$$SPTracking|"
         "$$DerivSource|$$AlarmType|$$Freeze|$$CtrlAction|$$RatioCtrl|$$OutputRate|$$ResetBias",
         [](const table::TableDevice&) {
             // The last two values are taken from the program's derived data and not from the
             // transmitter, so for them the row checks only that they are shown with one decimal.
             const std::string on = Rc("sHC83");
             return "1.50|3.5|12|-2|3|10.00|-1.500|" + on + "|" + Rc("sHC86") + "|" + Rc("sHC88") +
                    "|" + on + "|" + Rc("sHC154") + "|" + on + "|" +
                    F("%.1f", Glmx().derived.OutputRate) + "|" +
                    F("%.1f", Glmx().derived.ResetBias);
         },
         {184, 186, 188, 180},
         {}},
        {"controller flags clear",
         [](table::TableDevice& t) { t.SetNumber("LCFlags", 0); },
         nullptr,
         "$$SPTracking|$$DerivSource|$$AlarmType|$$CtrlAction",
         [](const table::TableDevice&) {
             return Rc("sHC84") + "|" + Rc("sHC85") + "|" + Rc("sHC87") + "|" + Rc("sHC155");
         },
         {186},
         {}},
    };
}

class GlmxReportLineTest : public test::GlmxLineTest {
protected:
    void SetUp() override {
        ResetGlmx();
        ASSERT_NO_FATAL_FAILURE(LoadTexts());
    }
    void TearDown() override { ResetGlmx(); }

    // Sends the commands one after another through a single block and converts each answer before
    // the next command goes out. Status 1 is the only one accepted; the first other one ends the
    // reading, and the caller's ASSERT_NO_FATAL_FAILURE then ends the test's loop. An empty list
    // means all of kReads in its order.
    static void ReadDevice(const std::vector<int>& reads) {
        CmdCtrlBlock block(1, 1);
        const std::vector<int> all(std::begin(kReads), std::end(kReads));
        for (const int command : reads.empty() ? all : reads) {
            kv::appkit::SendTableCommand(command, block);
            ASSERT_EQ(block.m_Status, 1) << "command " << command;
            PostProcessCommandData(command);
        }
    }
};

TEST_F(GlmxReportLineTest, TheKeywordsShowTheTransmittersValuesAndTheReportSendsNothing) {
    kv::hartsim::GlmxOptions options;
    // Gives the simulated transmitter its controller and switches it on, for the rows with
    // setpoint, ratio and controller keywords.
    options.controllerOption = true;
    options.controllerOn = true;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        // One runner serves all rows, so its list of starts grows by one with each row.
        ReportRunner report(m_scratch.Root());
        for (const ValueCase& c : ValueCases()) {
            SCOPED_TRACE(c.name);
            if (c.identity) {
                m_line.EditDevice(
                    0, [&](kv::hartsim::SimDevice& device) { c.identity(device.State()); });
            }
            if (c.device) {
                WithModel([&](kv::hartsim::GlmxModel& model) { c.device(model.Table()); });
            }
            // Comes after both edits, so that the bound variables hold what the row gave the
            // device.
            ASSERT_NO_FATAL_FAILURE(ReadDevice(c.reads));
            // Must follow the reads, which would overwrite these values.
            if (c.bound) {
                c.bound();
            }
            std::string expected;
            // Worked out before the report runs, from the table as it stands after the reads and
            // the bound changes.
            WithModel([&](kv::hartsim::GlmxModel& model) { expected = c.expected(model.Table()); });
            // Forgets the traffic of the reads. Any command found after the report must then be
            // one that the report sent itself, and there may be none.
            ClearWire();
            report.Run(c.keywords);
            EXPECT_EQ(ReadAll(report.Output()), expected);
            EXPECT_TRUE(Commands().empty()) << "the report sent a command";
        }
        // Every row must have started the word processor exactly once.
        EXPECT_EQ(report.starts.size(), ValueCases().size());
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::glmx::glmx_report_test
