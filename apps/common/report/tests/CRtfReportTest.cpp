/*
 * Runs CRtfReport from settings and a template to the finished file, checking the text written,
 * the message boxes shown and the argument list handed to the word processor. Callbacks in
 * Options() stand in for the program start, the desktop, the file dialog and the clock, and the
 * first three record their calls in fixture members, so a test can also prove that a step did not
 * happen. Settings and queued answers must be in place before CreateReport runs, because it reads
 * the settings and asks its questions during that call. CreateAutoReport takes the same options
 * but asks nothing and reports success as 1 or 0.
 */
#include "report/CRtfReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ReportTestSupport.h"
#include "kv/platform/TestClocks.h"

namespace kv::appkit {
namespace crtfreporttest {

using reporttest::ReadAll;
using reporttest::WriteAll;

// With the keyword callback below, $$Tag turns into FT/101 and the rest is copied unchanged, so
// tests compare the whole output file with kReport.
constexpr const char* kTemplate = "{\\rtf1 Tag: $$Tag}";
constexpr const char* kReport = "{\\rtf1 Tag: FT/101}";

class CRtfReportTest : public reporttest::ReportTestBase {
protected:
    // The program path need not exist, since the start callback only records it. Tests that need
    // another template or program overwrite the setting before they create the report.
    void SetUp() override {
        m_templatePath = m_scratch.Root() / "device.rtf";
        WriteAll(m_templatePath, kTemplate);
        SetSetting("Report", m_templatePath.string());
        SetSetting("Program", "/opt/writer/bin/writer");
    }

    // Returned by value so that a test can change single fields before passing the options on. The
    // callbacks capture the fixture and read m_startOutcome and m_chosen when called, so those may
    // be set after this call but before the report runs.
    ReportOptions Options() {
        ReportOptions options;
        options.section = reporttest::kSection;
        options.productTitle = reporttest::kTitle;
        // A request for any name but Tag yields question marks, which makes the comparison with
        // kReport fail if the name is cut wrongly from the template.
        options.keywords = [](const std::string& name, int, TemplateKind) {
            return name == "Tag" ? std::string("FT/101") : std::string("?????");
        };
        options.start = [this](const std::vector<std::string>& argv) {
            // Recorded before the outcome is returned, so a start that fails still counts as an
            // attempt.
            m_started.push_back(argv);
            return m_startOutcome;
        };
        options.openWithDesktop = [this](const std::string& path) {
            m_opened.push_back(path);
            return true;
        };
        options.chooseFile = [this](const FileChoice& choice) {
            m_choices.push_back(choice);
            return m_chosen;
        };
        options.deviceTag = [] { return std::string("PV1"); };
        options.localTime = reporttest::ExampleTime;
        return options;
    }

    std::filesystem::path m_templatePath;
    StartOutcome m_startOutcome = StartOutcome::Started;
    // Empty means that the user cancelled the file dialog.
    std::optional<std::string> m_chosen;
    std::vector<std::vector<std::string>> m_started;
    std::vector<std::string> m_opened;
    std::vector<FileChoice> m_choices;
};

TEST_F(CRtfReportTest, WithoutATemplateItSaysSoAndWritesNothing) {
    SetSetting("Report", (m_scratch.Root() / "missing.rtf").string());
    CRtfReport report(Options());
    report.CreateReport();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sRP1_1")});
    EXPECT_FALSE(std::filesystem::exists(m_temp / "temp.rtf"));
    EXPECT_TRUE(m_started.empty());
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].caption, reporttest::kTitle);
}

// A folder passes a plain existence check, so the template must be tested for being a file. The
// whole temporary folder is checked for emptiness because the automatic report's name depends on
// the time.
TEST_F(CRtfReportTest, AFolderNamedAsTheTemplateIsNoTemplate) {
    SetSetting("Report", m_scratch.Root().string());
    CRtfReport report(Options());
    report.CreateAutoReport();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sRP1_1")});
    EXPECT_TRUE(std::filesystem::is_empty(m_temp));
    EXPECT_TRUE(m_started.empty());
}

TEST_F(CRtfReportTest, NoWritesTheRememberedPathAndStartsTheProgramWithItAsOneArgument) {
    struct PathCase {
        const char* name;
        std::optional<std::string> saved;  // the SavedReportPath setting
        std::string want;
    };
    // Blanks, a semicolon, quotes and an ampersand would split or change the path if it went
    // through a shell or a joined command line. It has to arrive as one untouched element of the
    // argument list.
    const std::string chosen = (m_scratch.Root() / "my reports; \"quoted\" & co.rtf").string();
    const PathCase cases[] = {
        {"default", std::nullopt, (m_temp / "temp.rtf").string()},
        {"remembered", chosen, chosen},
    };
    // The default case must run first: once SavedReportPath is set it stays set for the rest of
    // the test. The recorded starts are cleared for each case, while the boxes add up to the two
    // counted after the loop.
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.saved) {
            SetSetting("SavedReportPath", *c.saved);
        }
        m_started.clear();
        m_notifier.QueueAnswer(IDNO);
        CRtfReport report(Options());
        report.CreateReport();
        EXPECT_EQ(ReadAll(c.want), kReport);
        EXPECT_EQ(m_started,
                  (std::vector<std::vector<std::string>>{{"/opt/writer/bin/writer", c.want}}));
        // OutputPath() wraps the path in quotes and leaves quotes inside it as they are, whereas
        // the started program gets the bare path.
        EXPECT_EQ(report.OutputPath(), "\"" + c.want + "\"");
        EXPECT_EQ(report.Kind(), TemplateKind::Rtf);
        EXPECT_TRUE(m_choices.empty());
    }
    ASSERT_EQ(m_notifier.Boxes().size(), 2U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Do you want to save or change the report path?");
    // The mask keeps only the button set, so an icon flag in the type does not matter here.
    EXPECT_EQ(m_notifier.Boxes()[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

// m_chosen is left empty, so the dialog counts as cancelled. The single box is the save question:
// cancelling is no error and gets no message, no file and no remembered path.
TEST_F(CRtfReportTest, YesThenCancelEndsSilently) {
    m_notifier.QueueAnswer(IDYES);
    CRtfReport report(Options());
    report.CreateReport();
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
    ASSERT_EQ(m_choices.size(), 1U);
    EXPECT_EQ(m_choices[0].mode, FileChoice::Mode::Save);
    // With no remembered path the dialog starts at the default output, the temporary folder and
    // temp.rtf.
    EXPECT_EQ(m_choices[0].folder, m_temp.string());
    EXPECT_EQ(m_choices[0].fileName, "temp.rtf");
    EXPECT_TRUE(m_choices[0].promptOverwrite);
    EXPECT_TRUE(m_started.empty());
    EXPECT_FALSE(std::filesystem::exists(m_temp / "temp.rtf"));
    EXPECT_EQ(Setting("SavedReportPath"), "");
}

TEST_F(CRtfReportTest, YesWithAPathWritesThereAndRemembersIt) {
    const auto folder = m_scratch.Root() / "reports";
    std::filesystem::create_directories(folder);
    // The remembered path supplies the folder in which the dialog opens; the file chosen there
    // then replaces it in the setting.
    SetSetting("SavedReportPath", (folder / "older.rtf").string());
    m_chosen = (folder / "valve.rtf").string();
    m_notifier.QueueAnswer(IDYES);
    CRtfReport report(Options());
    report.CreateReport();
    ASSERT_EQ(m_choices.size(), 1U);
    EXPECT_EQ(m_choices[0].folder, folder.string());
    EXPECT_EQ(ReadAll(*m_chosen), kReport);
    EXPECT_EQ(Setting("SavedReportPath"), *m_chosen);
    EXPECT_EQ(m_started.size(), 1U);
}

TEST_F(CRtfReportTest, AnOutputThatCannotBeCreatedIsNamedWithTheFileText) {
    // The parent folder is never made, so creating the file fails. Box 0 is the save question and
    // box 1 joins the full path and the failure text.
    const std::string output = (m_scratch.Root() / "no folder" / "r.rtf").string();
    SetSetting("SavedReportPath", output);
    m_notifier.QueueAnswer(IDNO);
    CRtfReport report(Options());
    report.CreateReport();
    const auto texts = BoxTexts();
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[1], output + " - \r\ntest: file failure 1");
    EXPECT_TRUE(m_started.empty());
}

// CreateReport blocks during its pause, so it runs on a second thread while this one repairs the
// cause of the failure and moves the fake clock.
TEST_F(CRtfReportTest, TheSecondTryComesAfterAPauseAndCreatesWhatTheFirstCouldNot) {
    kv::platform::FakeTimeSource clock;
    const kv::platform::ScopedTimeSource clockInForce(clock);
    const auto folder = m_scratch.Root() / "made meanwhile";
    const std::string output = (folder / "r.rtf").string();
    SetSetting("SavedReportPath", output);
    // Queued before the thread starts, because the report asks its question there and would
    // otherwise race with this line.
    m_notifier.QueueAnswer(IDNO);
    ReportOptions options = Options();
    // Two tries have one pause between them, so a single Advance is enough to let the report
    // finish.
    options.outputCreateTries = 2;
    CRtfReport report(std::move(options));
    std::thread run([&report] { report.CreateReport(); });
    // The first try failed; the report waits before the second.
    const bool paused = clock.WaitForWaiters(1);
    // The folder has to exist before the clock moves; the other way round, the second try could
    // run first and fail as well.
    std::filesystem::create_directories(folder);
    clock.Advance(kOutputRetryPause);
    run.join();
    // Checked only after the join. A failed ASSERT returns from the test at once, and destroying a
    // std::thread that is still joinable ends the whole process.
    ASSERT_TRUE(paused) << "no pause between the tries";
    EXPECT_EQ(ReadAll(output), kReport);
    EXPECT_EQ(m_started.size(), 1U);
    EXPECT_EQ(BoxTexts().size(), 1U) << "only the save question";
}

TEST_F(CRtfReportTest, APlantedLinkAtTheTemporaryNameIsRefused) {
    const auto victim = m_scratch.Root() / "victim.txt";
    WriteAll(victim, "keep me");
    std::filesystem::create_symlink(victim, m_temp / "temp.rtf");
    m_notifier.QueueAnswer(IDNO);
    CRtfReport report(Options());
    report.CreateReport();
    // The last box is taken because the save question comes before it. The victim's unchanged text
    // then shows that the link was neither followed for writing nor used to empty its target.
    EXPECT_EQ(BoxTexts().back(), (m_temp / "temp.rtf").string() + " - \r\ntest: file failure 1");
    EXPECT_EQ(ReadAll(victim), "keep me");
}

TEST_F(CRtfReportTest, StartFailuresShowTheirTexts) {
    struct StartCase {
        const char* name;
        StartOutcome outcome;
        const char* text;  // null: no box after the question
    };
    const StartCase cases[] = {
        {"started", StartOutcome::Started, nullptr},
        {"notFound", StartOutcome::NotFound, "sRP1_2"},
        {"notExecutable", StartOutcome::NotExecutable, "sRP1_3"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A notifier for each case makes the box count start at zero: one box for the question,
        // plus one when the start fails. For notFound that gives two, with sRP1_2 as the second
        // text.
        kv::platform::ScriptedNotifier notifier;
        notifier.QueueAnswer(IDNO);
        m_startOutcome = c.outcome;
        CRtfReport report(Options());
        report.CreateReport();
        const auto boxes = notifier.Boxes();
        ASSERT_EQ(boxes.size(), c.text != nullptr ? 2U : 1U);
        if (c.text != nullptr) {
            EXPECT_EQ(boxes[1].text, Text(c.text));
            EXPECT_EQ(boxes[1].caption, reporttest::kTitle);
        }
    }
}

TEST_F(CRtfReportTest, WithoutAProgramTheDesktopOpensTheReport) {
    SetSetting("Program", "");
    m_notifier.QueueAnswer(IDNO);
    CRtfReport report(Options());
    report.CreateReport();
    EXPECT_TRUE(m_started.empty());
    // The desktop gets the bare path, without the quotes that OutputPath() adds.
    EXPECT_EQ(m_opened, std::vector<std::string>{(m_temp / "temp.rtf").string()});
}

// The name is the device tag followed by year, month, day, hour, minute and second: PV1 at
// 2024-03-05 09:07:03 gives PV120240305090703.rtf. No answer is queued, as this report does not
// ask where to save.
TEST_F(CRtfReportTest, TheAutomaticReportIsNamedAfterTheTagAndTheTime) {
    struct AutoCase {
        const char* name;
        StartOutcome outcome;
        // Decides whether a failed start matters. When false, NotFound still gives 1 and no box;
        // when true, NotExecutable gives 0 and its message. The report file is written either way.
        bool examinesStart;
        int want;
        std::vector<std::string> boxes;
    };
    const std::vector<AutoCase> cases = {
        {"started", StartOutcome::Started, false, 1, {}},
        {"startFailureIgnored", StartOutcome::NotFound, false, 1, {}},
        {"startFailureExamined", StartOutcome::NotExecutable, true, 0, {Text("sRP1_3")}},
    };
    const auto output = m_temp / "PV120240305090703.rtf";
    for (const AutoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must write the report itself: nothing left from the case before.
        std::filesystem::remove(output);
        kv::platform::ScriptedNotifier notifier;
        m_startOutcome = c.outcome;
        ReportOptions options = Options();
        options.autoReportExaminesStart = c.examinesStart;
        CRtfReport report(std::move(options));
        EXPECT_EQ(report.CreateAutoReport(), c.want);
        EXPECT_EQ(ReadAll(output), kReport);
        EXPECT_EQ(report.OutputPath(), "\"" + output.string() + "\"");
        std::vector<std::string> texts;
        for (const auto& box : notifier.Boxes()) {
            texts.push_back(box.text);
        }
        EXPECT_EQ(texts, c.boxes);
    }
}

TEST_F(CRtfReportTest, TheAutomaticReportWithoutATemplateGivesZero) {
    SetSetting("Report", "");
    CRtfReport report(Options());
    EXPECT_EQ(report.CreateAutoReport(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sRP1_1")});
    EXPECT_TRUE(m_started.empty());
}

TEST_F(CRtfReportTest, FixedAndTemplateTypedOutputsAskNothing) {
    struct OutputCase {
        const char* name;
        InteractiveOutput output;
        const char* templateName;
        const char* want;
    };
    // TemporaryWithTemplateType takes the extension from the template, so report.htm turns
    // Temp.rtf into Temp.htm. A template without an extension leaves the given name alone. The
    // template text is the same in every case, so only the name varies.
    const OutputCase cases[] = {
        {"fixed", InteractiveOutput::FixedTemporaryName, "device.rtf", "Temp.rtf"},
        {"typedHtml", InteractiveOutput::TemporaryWithTemplateType, "report.htm", "Temp.htm"},
        {"typedNoExtension", InteractiveOutput::TemporaryWithTemplateType, "report", "Temp.rtf"},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto templatePath = m_scratch.Root() / c.templateName;
        WriteAll(templatePath, kTemplate);
        SetSetting("Report", templatePath.string());
        ReportOptions options = Options();
        options.interactiveOutput = c.output;
        options.reportName = "Temp.rtf";
        CRtfReport report(std::move(options));
        report.CreateReport();
        EXPECT_EQ(ReadAll(m_temp / c.want), kReport);
    }
    // No answer was queued, and an empty list proves that neither a save question nor an error
    // appeared in any case.
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(CRtfReportTest, TheFirstQuestionComesBeforeAnythingAndCancelEndsTheReport) {
    struct QuestionCase {
        const char* name;
        int answer;
        bool written;
    };
    // Cancel must come first: it starts nothing, so the count of started programs can be compared
    // with 1 in the second case without clearing the list.
    const QuestionCase cases[] = {{"cancel", IDCANCEL, false}, {"ok", IDOK, true}};
    // Even a missing template is not looked at before the answer.
    SetSetting("Report", (m_scratch.Root() / "missing.rtf").string());
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.written) {
            SetSetting("Report", m_templatePath.string());
        }
        // Boxes add up over both cases, so the check is relative. If the missing template were
        // looked at before the answer, its message would make the difference 2 instead of 1.
        const std::size_t before = m_notifier.Boxes().size();
        m_notifier.QueueAnswer(c.answer);
        ReportOptions options = Options();
        options.interactiveOutput = InteractiveOutput::FixedTemporaryName;
        options.reportName = "Temp.rtf";
        options.firstQuestion = "sRcTestText";
        CRtfReport report(std::move(options));
        report.CreateReport();
        const auto boxes = m_notifier.Boxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, Text("sRcTestText"));
        EXPECT_EQ(boxes.back().caption, "");
        EXPECT_EQ(boxes.back().type & MB_TYPEMASK, MB_OKCANCEL);
        EXPECT_EQ(std::filesystem::exists(m_temp / "Temp.rtf"), c.written);
        EXPECT_EQ(m_started.size(), c.written ? 1U : 0U);
    }
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

}  // namespace crtfreporttest
}  // namespace kv::appkit
