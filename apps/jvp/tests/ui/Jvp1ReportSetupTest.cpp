// Orlent JVP's Report Setup offscreen with the JVP's settings: [JVP] Report and Program, OK
// writing the program before the template, the template browse starting in the folder of [JVP]
// TEMPLATE1 (the Report folder without one) and remembering there at once, also when the dialog
// is then cancelled, the program browse and the word processors found in [App Paths]. Also a
// report of the JVP's tables rendered for people to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ScratchEnvironment.h"
#include "Screenshots.h"
#include "binding/Jvp1Conversions.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "report/CReportSetupDlg.h"
#include "report/FindWordProcessor.h"
#include "report/Jvp1Report.h"
#include "report/Jvp1ReportKeywords.h"
#include "report/TemplateCopy.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::jvp1_report_setup_test {
namespace {

namespace df = kv::devframework;
using kv::appkit::FileChoice;

// Works on the process-wide settings, so the constructor registers the JVP's section and folders
// and the destructor clears them. m_scratch is a member and is therefore in place before the
// constructor's body asks for the settings path, and still there while the destructor's body runs.
class Jvp1ReportSetupTest : public ::testing::Test {
protected:
    Jvp1ReportSetupTest() {
        // The settings file's folder is made up front, because nothing else in the fixture makes
        // it and the tests write to the file at once.
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        df::SetSettingsPath({});
        df::RegisterApplication({kProductSection, kProgramTitle, nullptr, nullptr, nullptr});
        df::SetProductFolders(kProductFolder, kDataFolder, kReportTemplateKey);
    }
    ~Jvp1ReportSetupTest() override {
        df::SetProductFolders({}, {});
        df::RegisterApplication({});
    }

    static std::string Setting(const char* key) {
        return kv::platform::GetPrivateProfileString(kReportSection, key, "<none>",
                                                     df::GetSettingsPath());
    }
    // A failed write ends this helper and marks the test as failed, but the calling test still
    // goes on to its next line.
    static void SetSetting(const char* section, const char* key, const std::string& value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(section, key, value.c_str(),
                                                            df::GetSettingsPath()));
    }
    // Gives the raw file, because the order of the keys cannot be seen through Setting. A file
    // that cannot be opened gives an empty string.
    static std::string SettingsText() {
        std::ifstream in(df::GetSettingsPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Answers each file dialog with `path` and records what it was asked.
    kv::appkit::FileChooser Answer(std::optional<std::string> path) {
        // The path is captured by value, so it outlives the call to Answer. The fixture is
        // captured by pointer, so a dialog must not outlive the test. Answer({}) holds no path,
        // which stands for a cancelled file dialog.
        return [this, path](const FileChoice& choice) {
            m_choices.push_back(choice);
            return path;
        };
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    std::vector<FileChoice> m_choices;
};

TEST_F(Jvp1ReportSetupTest, ShowsTheSettingsAndOkWritesTheProgramThenTheTemplate) {
    kv::appkit::CReportSetupDlg dialog(Jvp1ReportSetupOptions(), nullptr, Answer({}));
    // The section is still empty, so the dialog has to start blank and not with some default
    // template.
    EXPECT_TRUE(dialog.TemplateEdit()->text().isEmpty());
    dialog.TemplateEdit()->setText(QStringLiteral("/srv/forms/valve.rtf"));
    dialog.ProgramEdit()->setText(QStringLiteral("/usr/bin/writer"));
    dialog.resize(dialog.sizeHint());
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0)
                    .save(kv::ui::test::ShotsDir() + QStringLiteral("/jvp-report-setup.png")));
    dialog.accept();
    EXPECT_EQ(Setting("Report"), "/srv/forms/valve.rtf");
    EXPECT_EQ(Setting("Program"), "/usr/bin/writer");
    // Written in this order into a section that had neither.
    const std::string text = SettingsText();
    // Keys new to a section are added one after the other, so their place in the file shows the
    // order of writing. If Program were missing, find would return npos, the largest value, and
    // the comparison would fail.
    EXPECT_LT(text.find("Program="), text.find("Report=")) << text;

    // A second dialog shows that the values come back from the settings and not from the first
    // dialog's fields.
    kv::appkit::CReportSetupDlg again(Jvp1ReportSetupOptions(), nullptr, Answer({}));
    EXPECT_EQ(again.TemplateEdit()->text().toStdString(), "/srv/forms/valve.rtf");
    EXPECT_EQ(again.ProgramEdit()->text().toStdString(), "/usr/bin/writer");
}

TEST_F(Jvp1ReportSetupTest, ABrowsedTemplateStaysInTemplateOneWhenTheDialogIsCancelled) {
    // Report holds a different path from the one about to be browsed, so the test can tell whether
    // cancelling leaves it alone.
    SetSetting(kReportSection, "Report", "/srv/forms/valve.rtf");
    const std::string chosen = (m_scratch.Root() / "forms" / "pump.rtf").string();
    kv::appkit::CReportSetupDlg dialog(Jvp1ReportSetupOptions(), nullptr, Answer(chosen));
    auto* browse = dialog.findChild<QPushButton*>(QStringLiteral("browseTemplateButton"));
    ASSERT_NE(browse, nullptr);
    // The click runs the chooser within the call, so the edit and m_choices are already filled on
    // the next line.
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), chosen);
    dialog.reject();
    EXPECT_EQ(Setting("Report"), "/srv/forms/valve.rtf");
    // TEMPLATE1 is written by the browse itself and so survives reject, while Report waits for OK
    // and keeps its old path.
    EXPECT_EQ(Setting("TEMPLATE1"), chosen);
    ASSERT_EQ(m_choices.size(), 1U);
    EXPECT_EQ(m_choices[0].fileName, "*.rtf");
    EXPECT_EQ(m_choices[0].defaultExtension, "rtf");
    EXPECT_EQ(m_choices[0].filter,
              "Rich Text Format Files (*.rtf)|*.rtf|Text Files (*.txt)|*.txt|All Files "
              "(*.*)|*.*||");
    EXPECT_TRUE(m_choices[0].promptOverwrite);
    // Without TEMPLATE1 the browse starts in the JVP's Report folder.
    const std::string folder = m_choices[0].folder;
    // Only the last two folder names are compared, JVP and then Report, since the path above them
    // depends on the scratch environment.
    EXPECT_EQ(std::filesystem::path(folder).filename(), "Report") << folder;
    EXPECT_EQ(std::filesystem::path(folder).parent_path().filename(), "JVP") << folder;

    // The next browse starts where the last template was.
    kv::appkit::CReportSetupDlg next(Jvp1ReportSetupOptions(), nullptr, Answer({}));
    QTest::mouseClick(next.findChild<QPushButton*>(QStringLiteral("browseTemplateButton")),
                      Qt::LeftButton);
    ASSERT_EQ(m_choices.size(), 2U);
    // The folder is taken from TEMPLATE1: a remembered <root>/forms/pump.rtf starts the next
    // browse in <root>/forms.
    EXPECT_EQ(m_choices[1].folder, (m_scratch.Root() / "forms").string());
    // The chooser returned no path this time, so the edit keeps the Report setting it was opened
    // with.
    EXPECT_EQ(next.TemplateEdit()->text().toStdString(), "/srv/forms/valve.rtf") << "cancelled";
}

TEST_F(Jvp1ReportSetupTest, TheProgramIsBrowsedOrFoundForEachWordProcessor) {
    // Stored in quotes on purpose: the dialog must show /opt/office/bin/word without them. The
    // second entry has no quotes and must come through unchanged.
    SetSetting(kv::appkit::kAppPathsSection, "winword.exe", "\"/opt/office/bin/word\"");
    SetSetting(kv::appkit::kAppPathsSection, "wordpad.exe", "/usr/bin/abiword");
    kv::appkit::CReportSetupDlg dialog(Jvp1ReportSetupOptions(), nullptr,
                                       Answer(std::string("/usr/local/bin/editor")));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("findWordButton")),
                      Qt::LeftButton);
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "/opt/office/bin/word");
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("findWordPadButton")),
                      Qt::LeftButton);
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "/usr/bin/abiword");
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("browseProgramButton")),
                      Qt::LeftButton);
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "/usr/local/bin/editor");
    // One recorded choice after three clicks: the two find buttons take their path from the
    // settings without opening a file dialog.
    ASSERT_EQ(m_choices.size(), 1U);
    EXPECT_EQ(m_choices[0].filter, "Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||");
    // The edit changed three times, yet the key is still missing, so neither finding nor browsing
    // a program stores it.
    EXPECT_EQ(Setting("Program"), "<none>") << "nothing written before OK";
}

TEST_F(Jvp1ReportSetupTest, SettingsAreReadWithinThreeHundredCharacters) {
    SetSetting(kReportSection, "Program", std::string(400, 'p'));
    kv::appkit::CReportSetupDlg dialog(Jvp1ReportSetupOptions(), nullptr, Answer({}));
    // The limit of 300 includes the terminating null, so 299 of the 400 characters are left. The
    // value is cut and not refused.
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), std::string(299, 'p'));
}

// An HTML report of the JVP's tables as a word processor would show it, for people to look at.
TEST_F(Jvp1ReportSetupTest, ReportWithTheTablesForTheEye) {
    // The bound variables are global and this fixture does not reset them otherwise, so the test
    // clears them before use and again at its end.
    ResetJvp1();
    // Copies the six characters without a terminator; the bytes behind them are the ones the reset
    // left.
    std::memcpy(BoundBytes("Tag"), "FV-101", 6);
    SetBoundValue("Pos", 45.3F);
    SetBoundValue("Friction", 1.5F);
    SetBoundValue("LowerSpringRange", 6.0F);
    SetBoundValue("UpperSpringRange", 18.0F);
    SetBoundValue<std::uint8_t>("PresUnits", 6);
    const std::uint8_t signature[18] = {20,  60,  100, 140, 180, 210, 230, 245, 255,
                                        240, 200, 160, 120, 80,  50,  30,  15,  0};
    std::memcpy(BoundBytes("SignatureIn"), signature, sizeof signature);
    // Eight of the twenty bytes are given and the language sets the other twelve to zero. All
    // twenty are copied, so nothing older stays in the curve.
    const std::uint8_t curve[20] = {0, 0, 64, 30, 128, 80, 255, 255};
    std::memcpy(BoundBytes("Custom"), curve, sizeof curve);
    // Each name after $$ is a keyword for ExpandTemplate to replace. The pre element keeps line
    // breaks and runs of blanks, which the columns of a text table need.
    const std::string templ =
        "<html><body><pre>Valve $$Tag at $$Position %\nSignature ($$PresUnits):$$Signature\n"
        "Curve:$$CurveForge\nFriction $$Friction $$PresUnits</pre></body></html>";
    const kv::appkit::ReportOptions options = Jvp1ReportOptions();
    const std::string report = kv::appkit::ExpandTemplate(templ, options.grammar, options.keywords);
    QTextEdit view;
    view.setHtml(QString::fromStdString(report));
    view.resize(560, 420);
    // grab paints the widget into a picture without the view having been shown.
    EXPECT_TRUE(view.grab().save(kv::ui::test::ShotsDir() + QStringLiteral("/jvp-report.png")));
    // This heading is not in the template, so finding it proves that a keyword was expanded into a
    // table.
    EXPECT_NE(report.find("Input (%):"), std::string::npos);
    EXPECT_EQ(report.find("?????"), std::string::npos) << report;
    ResetJvp1();
}

}  // namespace
}  // namespace kv::jvp::jvp1_report_setup_test
