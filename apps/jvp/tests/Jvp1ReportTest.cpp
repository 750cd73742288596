// Orlent JVP's device report on the shared engine with the JVP's options, in a private temporary
// and settings folder: the question first, a template of every keyword kind giving a fixed
// report in each template kind, "Temp.rtf" and the program started with it as one argument, the
// missing template, the output that cannot be made, the program that is missing or cannot run,
// and the runner's automatic report named after the tag and the time. No device.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScratchEnvironment.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "report/CRtfReport.h"
#include "report/Jvp1Report.h"
#include "report/tests/ReportTestSupport.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::jvp1_report_test {
namespace {

namespace df = kv::devframework;
using kv::appkit::StartOutcome;
using kv::appkit::reporttest::ExampleTime;
using kv::appkit::reporttest::ReadAll;
using kv::appkit::reporttest::WriteAll;

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

class Jvp1ReportTest : public ::testing::Test {
protected:
    Jvp1ReportTest() {
        std::filesystem::create_directories(m_temp);
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        df::SetSettingsPath({});
        df::RegisterApplication({kProductSection, kProgramTitle, nullptr, nullptr, nullptr});
        std::string error;
        EXPECT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
        ResetJvp1();
        std::memcpy(BoundBytes("Tag"), "FV 101", 6);
        SetBoundValue("Pos", 45.3F);
        SetBoundValue("LowerSpringRange", 6.0F);
        SetBoundValue("UpperSpringRange", 18.0F);
        BoundBytes("SignatureIn")[3] = 128;
        m_templatePath = m_scratch.Root() / "device.rtf";
        SetSetting("Report", m_templatePath.string());
        SetSetting("Program", "/opt/writer/bin/writer");
    }
    ~Jvp1ReportTest() override {
        ResetJvp1();
        kv::rc::SetProgramTexts(nullptr);
        df::RegisterApplication({});
    }

    static void SetSetting(const char* key, const std::string& value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, key, value.c_str(),
                                                            df::GetSettingsPath()));
    }
    // The JVP's options with the program start and the clock recorded.
    kv::appkit::ReportOptions Options() {
        kv::appkit::ReportOptions options = Jvp1ReportOptions();
        options.start = [this](const std::vector<std::string>& argv) {
            m_started.push_back(argv);
            return m_startOutcome;
        };
        options.localTime = ExampleTime;
        return options;
    }
    void Report() {
        kv::appkit::CRtfReport report(Options());
        report.CreateReport();
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    // A blank in the folder: the report's path must reach the program as one argument.
    std::filesystem::path m_temp = m_scratch.Root() / "tmp files";
    kv::hartio::test::ScopedEnv m_tmpdir{"TMPDIR", m_temp.string()};
    kv::platform::ScriptedNotifier m_notifier;
    std::filesystem::path m_templatePath;
    StartOutcome m_startOutcome = StartOutcome::Started;
    std::vector<std::vector<std::string>> m_started;
};

// Plain, indexed and unknown keywords, "$$" before a blank, an index out of reach of its "]".
constexpr const char* kBody =
    "Pos $$Position; point $$Signature[3]; $$Unknown; $$ end; $$Position[2; $$Tag.";

TEST_F(Jvp1ReportTest, ATemplateOfEveryKeywordKindGivesAFixedReport) {
    struct KindCase {
        const char* name;
        std::string templ;
        std::string want;
    };
    const KindCase cases[] = {
        {"text", std::string(kBody), "Pos   45.3; point  12.0; ?????; ????? end; ?????[2; FV 101."},
        {"rtf", std::string("{\\rtf1 ") + kBody + "}",
         "{\\rtf1 Pos   45.3; point  12.0; ?????; ????? end; ?????[2; FV 101.}"},
        {"html", std::string("<HTML>") + kBody + "</HTML>",
         "<HTML>Pos   45.3; point  12.0; ?????; ????? end; ?????[2; FV 101.</HTML>"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        WriteAll(m_templatePath, cases[i].templ);
        m_notifier.QueueAnswer(IDOK);
        Report();
        EXPECT_EQ(ReadAll(m_temp / kReportName), cases[i].want);
        ASSERT_EQ(m_started.size(), i + 1);
    }
    EXPECT_EQ(m_notifier.Boxes().size(), std::size(cases)) << "the question alone, each time";
}

TEST_F(Jvp1ReportTest, TheQuestionComesFirstAndCancelMakesNothing) {
    WriteAll(m_templatePath, kBody);
    m_notifier.QueueAnswer(IDCANCEL);
    Report();
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, Rc("sAP1a"));
    EXPECT_EQ(m_notifier.Boxes()[0].caption, "");
    EXPECT_FALSE(std::filesystem::exists(m_temp / kReportName));
    EXPECT_TRUE(m_started.empty());
}

TEST_F(Jvp1ReportTest, TheProgramGetsTheReportAsItsOneArgument) {
    WriteAll(m_templatePath, kBody);
    m_notifier.QueueAnswer(IDOK);
    Report();
    ASSERT_EQ(m_started.size(), 1U);
    EXPECT_EQ(m_started[0],
              (std::vector<std::string>{"/opt/writer/bin/writer", (m_temp / "Temp.rtf").string()}));
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

TEST_F(Jvp1ReportTest, FailuresShowTheirTexts) {
    using Path = std::filesystem::path;
    struct FailureCase {
        const char* name;
        // (scratch root, temporary folder)
        std::function<void(const Path&, const Path&)> arrange;
        StartOutcome outcome;
        // The last box's text (temporary folder).
        std::function<std::string(const Path&)> text;
        bool written;
    };
    const auto nothing = [](const Path&, const Path&) {};
    const auto symbol = [](const char* name) { return [name](const Path&) { return Rc(name); }; };
    const FailureCase cases[] = {
        {"missingTemplate",
         [](const Path& root, const Path&) { SetSetting("Report", (root / "none.rtf").string()); },
         StartOutcome::Started, symbol("sRP1_1"), false},
        {"emptyTemplateSetting", [](const Path&, const Path&) { SetSetting("Report", ""); },
         StartOutcome::Started, symbol("sRP1_1"), false},
        // A folder where the report goes: it cannot be made, and nothing is started.
        {"outputNotMade",
         [](const Path&, const Path& temp) {
             std::filesystem::create_directories(temp / kReportName);
         },
         StartOutcome::Started,
         [](const Path& temp) {
             return (temp / kReportName).string() + " - \r\n" +
                    kv::appkit::FormatTextWithNumber(Rc("sAP5"), 1);
         },
         false},
        {"programMissing", nothing, StartOutcome::NotFound, symbol("sRP1_2"), true},
        {"noProgramSet", [](const Path&, const Path&) { SetSetting("Program", ""); },
         StartOutcome::Started, symbol("sRP1_2"), true},
        {"notAProgram", nothing, StartOutcome::NotExecutable, symbol("sRP1_3"), true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_temp);
        std::filesystem::create_directories(m_temp);
        WriteAll(m_templatePath, kBody);
        SetSetting("Report", m_templatePath.string());
        SetSetting("Program", "/opt/writer/bin/writer");
        c.arrange(m_scratch.Root(), m_temp);
        m_startOutcome = c.outcome;
        const std::size_t before = m_notifier.Boxes().size();
        m_notifier.QueueAnswer(IDOK);
        Report();
        const std::vector<std::string> texts = BoxTexts();
        ASSERT_EQ(texts.size(), before + 2);
        EXPECT_EQ(texts.back(), c.text(m_temp));
        EXPECT_EQ(std::filesystem::is_regular_file(m_temp / kReportName), c.written);
    }
}

TEST_F(Jvp1ReportTest, TheAutomaticReportIsNamedAfterTheTagAndTheTime) {
    WriteAll(m_templatePath, kBody);
    kv::appkit::CRtfReport first(Options());
    EXPECT_EQ(first.CreateAutoReport(), 1);
    // Blanks of the tag become underscores: the name stays in the temporary folder.
    const std::filesystem::path named = m_temp / "FV_10120240305090703.rtf";
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "no question";
    ASSERT_EQ(m_started.size(), 1U);
    EXPECT_EQ(m_started[0].back(), named.string());
    EXPECT_EQ(ReadAll(named), "Pos   45.3; point  12.0; ?????; ????? end; ?????[2; FV 101.");
    // A second report in the same second writes the same file.
    SetBoundValue("Pos", 50.0F);
    kv::appkit::CRtfReport second(Options());
    EXPECT_EQ(second.CreateAutoReport(), 1);
    EXPECT_EQ(ReadAll(named).substr(0, 10), "Pos   50.0");
}

TEST_F(Jvp1ReportTest, TheAutomaticReportGivesZeroWhenItsProgramDoesNotStart) {
    WriteAll(m_templatePath, kBody);
    m_startOutcome = StartOutcome::NotFound;
    kv::appkit::CRtfReport report(Options());
    EXPECT_EQ(report.CreateAutoReport(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sRP1_2")});
    SetSetting("Report", "");
    kv::appkit::CRtfReport missing(Options());
    EXPECT_EQ(missing.CreateAutoReport(), 0);
    EXPECT_EQ(BoxTexts().back(), Rc("sRP1_1"));
}

// The runner's call as the program makes it: the real program start and clock.
TEST_F(Jvp1ReportTest, TheRunnersReportStartsTheProgramAndGivesOne) {
    WriteAll(m_templatePath, kBody);
    SetSetting("Program", "/bin/true");
    EXPECT_EQ(CreateJvp1AutoReport(0), 1);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_temp)) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), 1U);
    // The tag's blank made safe, then year to second in 14 digits.
    EXPECT_EQ(names[0].rfind("FV_101", 0), 0U) << names[0];
    EXPECT_EQ(names[0].size(), std::string("FV_101").size() + 14 + std::string(".rtf").size());
    EXPECT_EQ(ReadAll(m_temp / names[0]).substr(0, 10), "Pos   45.3");
    EXPECT_TRUE(m_notifier.Boxes().empty());

    SetSetting("Program", (m_scratch.Root() / "no-such-program").string());
    EXPECT_EQ(CreateJvp1AutoReport(0), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sRP1_2")});
}

}  // namespace
}  // namespace kv::jvp::jvp1_report_test
