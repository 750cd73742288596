/*
 * Drives PrintDiagReport with a small owner that has one diagnostic group, and checks the outcome,
 * the RTF text, the message box and the state of the print button. A run disables printing,
 * creates the report file, fills it with the owner's texts and a clipboard picture, and then
 * starts the word processor, or asks the desktop if none was found. Callbacks from Options()
 * replace the lookup, the starts, the waits and the clipboard and record what happened. Success
 * and failure alike must leave printing enabled and the busy count at zero.
 */
#include "report/PrintDiagReport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "kv/platform/ProfileFile.h"
#include "report/FindWordProcessor.h"
#include "settings/ProductSettings.h"

namespace kv::appkit {
namespace printdiagreporttest {

using reporttest::ReadAll;

constexpr const char* kWordPad = "/opt/wordpad/bin/wordpad";
constexpr const char* kNoProgram =
    "Printing program not found.\r\nSelect 'Other' and browse to path";

// Only group 0 has a diagnostic type other than zero, so the report has a single group to show.
// The capture count tells whether a run got as far as asking for the graph.
class OneGroupOwner final : public DiagReportOwner {
public:
    int DiagnosticType(int group) const override { return group == 0 ? 1 : 0; }
    std::string CurveName(int /*group*/) const override { return "Current Signature"; }
    void BuildTestResultTexts(TestResultTexts& texts) override { texts[0] = {"Speed: 3"}; }
    void CaptureGraphToClipboard() override { ++captures; }
    int captures = 0;
};

class PrintDiagReportTest : public reporttest::ReportTestBase {
protected:
    // The callbacks read the fixture members when called, so a test may change the program or
    // outcome between runs. The message wait returns at once, which keeps the tests free of real
    // delays.
    DiagReportPrintOptions Options() {
        DiagReportPrintOptions options;
        options.writer.localTime = reporttest::ExampleTime;
        options.writer.waitWithMessages = [](int) {};
        // A picture of known size makes the RTF header predictable: 2 by 2 pixels give picw2 and
        // pich2, and at 15 twips a pixel the goal sizes are 30.
        options.writer.clipboardPicture = [] { return SolidColourPng(2, 2, 0, 0, 0); };
        // A counter rather than a flag, so a missing or surplus end of the busy state leaves a
        // value other than zero.
        options.writer.showBusy = [this](bool busy) { m_busyDepth += busy ? 1 : -1; };
        options.wordPad.caption = reporttest::kTitle;
        options.wordPad.start = [this](const std::vector<std::string>& argv) {
            m_started.push_back(argv);
            return m_startOutcome;
        };
        options.wordPad.openWithDesktop = [this](const std::string& path) {
            m_opened.push_back(path);
            return m_desktopOpens;
        };
        options.findWordPad = [this] { return m_program; };
        options.enablePrint = [this](bool enabled) { m_enabled.push_back(enabled); };
        return options;
    }

    // The button went off once and back on once, and every wait cursor ended.
    void ExpectPrintEnabledAgain() const {
        EXPECT_EQ(m_enabled, (std::vector<bool>{false, true}));
        EXPECT_EQ(m_busyDepth, 0);
    }

    std::filesystem::path Report() const { return m_temp / "Temp.rtf"; }

    OneGroupOwner m_owner;
    // An empty string means that no word processor was found, which sends the report to the
    // desktop.
    std::string m_program = kWordPad;
    StartOutcome m_startOutcome = StartOutcome::Started;
    bool m_desktopOpens = true;
    std::vector<std::vector<std::string>> m_started;
    std::vector<std::string> m_opened;
    std::vector<bool> m_enabled;
    int m_busyDepth = 0;
};

TEST_F(PrintDiagReportTest, TheReportIsWrittenToTempRtfAndOpenedInWordPad) {
    EXPECT_EQ(PrintDiagReport(m_owner, Options()), PrintReportOutcome::Opened);
    ASSERT_EQ(m_started.size(), 1U);
    EXPECT_EQ(m_started[0], (std::vector<std::string>{kWordPad, Report().string()}));
    // The file stays for the word processor to read.
    const std::string report = ReadAll(Report());
    // Searching backwards from position 0 can match only there, so a result of 0 means that the
    // report begins with this text.
    EXPECT_EQ(report.rfind("{\\rtf1\\ansi", 0), 0U);
    EXPECT_NE(report.find("\\cf1\\fs20 \tSpeed: 3\\par \r\n"), std::string::npos);
    EXPECT_NE(report.find("{\\pict\\pngblip\\picw2\\pich2\\picwgoal30\\pichgoal30 "),
              std::string::npos);
    // The ending is eight characters long: four for the paragraph mark, then a blank, the closing
    // brace, CR and LF. It shows that the outermost RTF group was closed.
    EXPECT_EQ(report.substr(report.size() - 8), "\\par }\r\n");
    EXPECT_EQ(m_owner.captures, 1);
    EXPECT_TRUE(BoxTexts().empty());
    ExpectPrintEnabledAgain();
}

TEST_F(PrintDiagReportTest, WordPadIsFoundInTheSettingsAppPaths) {
    DiagReportPrintOptions options = Options();
    // Without a callback the lookup falls back to the settings file. The stored value has blanks
    // and quotes around the path, and both must be gone from the first argument, or no such
    // program could be started.
    options.findWordPad = {};
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(kAppPathsSection, "wordpad.exe",
                                                        " \"/usr/bin/writer\" ",
                                                        kv::devframework::GetSettingsPath()));
    EXPECT_EQ(PrintDiagReport(m_owner, options), PrintReportOutcome::Opened);
    ASSERT_EQ(m_started.size(), 1U);
    EXPECT_EQ(m_started[0][0], "/usr/bin/writer");
}

TEST_F(PrintDiagReportTest, WithoutWordPadTheDesktopOpensTheReport) {
    m_program.clear();
    EXPECT_EQ(PrintDiagReport(m_owner, Options()), PrintReportOutcome::Opened);
    EXPECT_TRUE(m_started.empty());
    EXPECT_EQ(m_opened, (std::vector<std::string>{Report().string()}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PrintDiagReportTest, FailuresShowTheirMessageAndEnablePrintAgain) {
    struct Case {
        const char* name;
        std::string program;
        StartOutcome start;
        bool desktopOpens;
        PrintReportOutcome outcome;
        const char* text;
        unsigned type;
    };
    // The desktop is a substitute only when no program was found. In the last two cases it would
    // have opened the report, yet a program that was found and failed to start still ends in
    // StartFailed.
    const Case cases[] = {
        {"neither WordPad nor the desktop", "", StartOutcome::Started, false,
         PrintReportOutcome::NoProgram, kNoProgram, MB_OK},
        {"WordPad missing", kWordPad, StartOutcome::NotFound, true, PrintReportOutcome::StartFailed,
         "Unknown Error!", MB_OK | MB_ICONERROR},
        {"WordPad not runnable", kWordPad, StartOutcome::NotExecutable, true,
         PrintReportOutcome::StartFailed, "Unknown Error!", MB_OK | MB_ICONERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_program = c.program;
        m_startOutcome = c.start;
        m_desktopOpens = c.desktopOpens;
        // Cleared so that the check at the end of the loop sees the calls of this case alone.
        m_enabled.clear();
        kv::platform::ScriptedNotifier notifier;
        EXPECT_EQ(PrintDiagReport(m_owner, Options()), c.outcome);
        ASSERT_EQ(notifier.Boxes().size(), 1U);
        EXPECT_EQ(notifier.Boxes()[0].text, c.text);
        EXPECT_EQ(notifier.Boxes()[0].caption, reporttest::kTitle);
        EXPECT_EQ(notifier.Boxes()[0].type, c.type);
        // The written report stays.
        EXPECT_NE(ReadAll(Report()).find("Diagnostic Report"), std::string::npos);
        ExpectPrintEnabledAgain();
    }
}

TEST_F(PrintDiagReportTest, AReportFileThatCannotBeCreatedNamesTheCause) {
    DiagReportPrintOptions options = Options();
    // The folder does not exist, so opening fails with ENOENT, and the message carries the number
    // that FileClassCause gives for it.
    options.reportPath = m_temp / "missing" / "Temp.rtf";
    EXPECT_EQ(PrintDiagReport(m_owner, options), PrintReportOutcome::FileFailed);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Could not open temporary print file:\r\n" +
                                                    std::to_string(FileClassCause(ENOENT))}));
    // The file is opened before the graph is captured, so a failed open leaves the clipboard
    // alone.
    EXPECT_EQ(m_owner.captures, 0);
    EXPECT_TRUE(m_started.empty());
    ExpectPrintEnabledAgain();
}

TEST_F(PrintDiagReportTest, APlantedLinkAtTempRtfIsRefusedAndItsTargetKept) {
    const auto target = m_scratch.Root() / "victim.txt";
    reporttest::WriteAll(target, "keep");
    std::filesystem::create_symlink(target, Report());
    // A refused link ends like any other file that cannot be opened, with FileFailed and the same
    // message start; the number after it is left open here.
    EXPECT_EQ(PrintDiagReport(m_owner, Options()), PrintReportOutcome::FileFailed);
    EXPECT_EQ(ReadAll(target), "keep");
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts()[0].rfind("Could not open temporary print file:\r\n", 0), 0U);
    ExpectPrintEnabledAgain();
}

TEST_F(PrintDiagReportTest, AWriteFailureSaysReportFailedAndOpensNothing) {
    DiagReportPrintOptions options = Options();
    // This Linux device can be opened but fails every write for lack of space, so the run gets
    // past the file check and fails while writing. That separates ReportFailed from FileFailed.
    options.reportPath = "/dev/full";
    EXPECT_EQ(PrintDiagReport(m_owner, options), PrintReportOutcome::ReportFailed);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Report failed"}));
    EXPECT_TRUE(m_started.empty());
    EXPECT_TRUE(m_opened.empty());
    ExpectPrintEnabledAgain();
}

}  // namespace printdiagreporttest
}  // namespace kv::appkit
