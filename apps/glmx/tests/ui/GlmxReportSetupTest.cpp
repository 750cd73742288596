// Orlent GLMX's Report Setup dialog offscreen: it opens with [GLMX] Report and Program, OK writes
// the program and then the template, a template browse is remembered under [DIR_GLMX] TEMPLATE2A
// even when the dialog is cancelled, the program browse has no filter and no start folder, Auto
// Find trims the registered paths the GLMX way; a picture of the dialog.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GlmxShots.h"
#include "ScratchEnvironment.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/platform/ProfileFile.h"
#include "report/CReportSetupDlg.h"
#include "report/FindWordProcessor.h"
#include "report/GlmxReport.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxStartup.h"

namespace kv::glmx::glmx_report_setup_test {
namespace {

namespace df = kv::devframework;
namespace fs = std::filesystem;
using kv::appkit::CReportSetupDlg;
using kv::appkit::FileChoice;

// Each test works on a settings file reached through the registered product. m_scratch is a
// member, so it exists before SetUp asks for the settings path and goes only after TearDown has
// run.
class GlmxReportSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlmx();
        // The registration keeps the address of the framework globals inside Glmx(), so it is made
        // after the reset and replaced in TearDown.
        df::RegisterApplication({kProductSection, kProgramTitle, &Glmx().frameworkGlobals, nullptr,
                                 CKvLogging::Instance()});
        df::SetProductFolders(kProductFolder, kDataFolder);
        df::SetSettingsPath(df::DefaultSettingsPath());
        // The settings file's folder has to exist before a test writes its first key;
        // create_directories makes missing parents and accepts a folder that is already there.
        fs::create_directories(df::DefaultSettingsPath().parent_path());
    }
    void TearDown() override {
        ResetGlmx();
        // An empty registration takes the place of the one pointing into Glmx(), so a later test
        // in the same process does not inherit it.
        df::RegisterApplication({});
    }

    // The ASSERT ends only this helper when a write fails: the test is marked failed but carries
    // on with its next statement.
    static void Write(const char* section, const char* key, const std::string& value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(section, key, value.c_str(),
                                                            df::GetSettingsPath()));
    }
    static std::string Read(const char* section, const char* key) {
        return kv::platform::GetPrivateProfileString(section, key, "<none>", df::GetSettingsPath());
    }
    // The dialog with file dialogs answered from `answers`, each request recorded.
    std::unique_ptr<CReportSetupDlg> Open() {
        // The callback captures the fixture, so the dialog must not outlive the test. Answers are
        // used up front to back: a queued nullopt plays a user who cancels the file dialog, while
        // an empty queue means a file dialog the test did not expect.
        auto dialog = std::make_unique<CReportSetupDlg>(
            GlmxReportSetupOptions(), nullptr,
            [this](const FileChoice& choice) -> std::optional<std::string> {
                // Recorded before the queue is looked at, so an unexpected request also ends up in
                // `asked`.
                asked.push_back(choice);
                if (answers.empty()) {
                    ADD_FAILURE() << "unexpected file dialog";
                    return std::nullopt;
                }
                // Copied first, because the erase destroys the front element.
                const std::optional<std::string> answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            });
        dialog->resize(560, dialog->sizeHint().height());
        return dialog;
    }
    static void Click(CReportSetupDlg& dialog, const char* name) {
        // Buttons are found by object name, not by caption. The click goes through Qt's mouse
        // events, so a disabled button would not react.
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static std::string Shown(QLineEdit* edit) { return edit->text().toStdString(); }

    kv::hartio::test::ScratchEnvironment m_scratch;
    std::vector<FileChoice> asked;
    std::vector<std::optional<std::string>> answers;
};

TEST_F(GlmxReportSetupTest, OkWritesTheProgramAndThenTheTemplate) {
    auto dialog = Open();
    EXPECT_EQ(Shown(dialog->TemplateEdit()), "");
    EXPECT_EQ(Shown(dialog->ProgramEdit()), "");
    // Neither key exists yet, so both fields began empty and the accept below has to create both
    // lines.
    dialog->TemplateEdit()->setText(QStringLiteral("/srv/forms/tank.rtf"));
    dialog->ProgramEdit()->setText(QStringLiteral("/usr/bin/abiword"));
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Read(kReportSection, "Report"), "/srv/forms/tank.rtf");
    EXPECT_EQ(Read(kReportSection, "Program"), "/usr/bin/abiword");
    // Into a section that had neither key, the program's line went first.
    std::ifstream in(df::GetSettingsPath());
    // The raw file is read because the profile calls return values but not the order of the lines.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto program = text.find("Program=/usr/bin/abiword");
    const auto report = text.find("Report=/srv/forms/tank.rtf");
    // Both finds must succeed before the positions are compared: npos is the largest value, so a
    // missing Report line would otherwise satisfy the "less than" below.
    ASSERT_NE(program, std::string::npos) << text;
    ASSERT_NE(report, std::string::npos) << text;
    EXPECT_LT(program, report) << text;

    // The next dialog shows both; Cancel writes neither.
    auto second = Open();
    EXPECT_EQ(Shown(second->TemplateEdit()), "/srv/forms/tank.rtf");
    EXPECT_EQ(Shown(second->ProgramEdit()), "/usr/bin/abiword");
    second->TemplateEdit()->setText(QStringLiteral("/srv/forms/other.rtf"));
    second->reject();
    EXPECT_EQ(Read(kReportSection, "Report"), "/srv/forms/tank.rtf");
}

TEST_F(GlmxReportSetupTest, ABrowsedTemplateIsRememberedEvenWhenTheDialogIsCancelled) {
    Write(kReportSection, "Report", "/srv/forms/old.rtf");
    Write(kReportSection, "Program", "/usr/bin/old");
    const std::string chosen = (m_scratch.Root() / "forms" / "tank.rtf").string();
    // The first browse picks a file and the second is cancelled; a third would fail the test
    // through the empty queue.
    answers = {chosen, std::nullopt};
    auto dialog = Open();
    // What the user typed into the program field stays through the browse.
    dialog->ProgramEdit()->setText(QStringLiteral("/usr/bin/typed"));
    Click(*dialog, "browseTemplateButton");
    EXPECT_EQ(Shown(dialog->TemplateEdit()), chosen);
    EXPECT_EQ(Shown(dialog->ProgramEdit()), "/usr/bin/typed");
    // A second browse starts in the chosen template's folder; cancelled, it changes nothing.
    Click(*dialog, "browseTemplateButton");
    EXPECT_EQ(Shown(dialog->TemplateEdit()), chosen);
    dialog->reject();

    // An ASSERT, because the checks below index both requests.
    ASSERT_EQ(asked.size(), 2U);
    // With nothing remembered under TEMPLATE2A yet, the first browse starts in GLMX/Report beside
    // the settings file.
    EXPECT_EQ(asked[0].folder,
              (df::DefaultSettingsPath().parent_path() / "GLMX" / "Report").string());
    EXPECT_EQ(asked[0].fileName, "*.rtf");
    EXPECT_EQ(asked[0].defaultExtension, "rtf");
    EXPECT_EQ(
        asked[0].filter,
        "Rich Text Format Files (*.rtf)|*.rtf|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    // For a chosen <root>/forms/tank.rtf the next browse starts in <root>/forms, although the
    // dialog was not accepted in between.
    EXPECT_EQ(asked[1].folder, (m_scratch.Root() / "forms").string());
    // The whole path is remembered, not just its folder.
    EXPECT_EQ(Read("DIR_GLMX", "TEMPLATE2A"), chosen);
    // The remembered browse and the report settings are separate keys: Cancel leaves both of these
    // as they were before the dialog opened.
    EXPECT_EQ(Read(kReportSection, "Report"), "/srv/forms/old.rtf");
    EXPECT_EQ(Read(kReportSection, "Program"), "/usr/bin/old");
}

TEST_F(GlmxReportSetupTest, TheProgramBrowseHasNoFilterAndNoStartFolder) {
    answers = {std::string("/usr/local/bin/wordproc")};
    auto dialog = Open();
    // Typed but not saved, so a program browse that reloaded the template from the settings would
    // lose it.
    dialog->TemplateEdit()->setText(QStringLiteral("/srv/typed.rtf"));
    Click(*dialog, "browseProgramButton");
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].folder, "");
    EXPECT_EQ(asked[0].filter, "");
    EXPECT_EQ(asked[0].fileName, "*.exe");
    EXPECT_EQ(asked[0].defaultExtension, "exe");
    EXPECT_EQ(Shown(dialog->ProgramEdit()), "/usr/local/bin/wordproc");
    EXPECT_EQ(Shown(dialog->TemplateEdit()), "/srv/typed.rtf");
    dialog->reject();
    // The key was never created; an empty value written on Cancel would read back as "" and fail
    // here.
    EXPECT_EQ(Read(kReportSection, "Program"), "<none>");
}

TEST_F(GlmxReportSetupTest, AutoFindTrimsTheRegisteredPathsTheGlmxWay) {
    // The stored value has two quotes at each end, and the four of them have to go:
    // ""/opt/office/winword"" becomes /opt/office/winword.
    Write(kv::appkit::kAppPathsSection, "winword.exe", "\"\"/opt/office/winword\"\"");
    // Here the leading %X% is replaced by c:\Program Files while the rest, \wordpad.exe, stays.
    Write(kv::appkit::kAppPathsSection, "wordpad.exe", "%X%\\wordpad.exe");
    Write(kReportSection, "Report", "/srv/forms/tank.rtf");
    Write(kReportSection, "Program", "/usr/bin/old");
    auto dialog = Open();
    // Differs from the stored tank.rtf, so the check after Auto Find shows that only the program
    // field was filled.
    dialog->TemplateEdit()->setText(QStringLiteral("/srv/typed.rtf"));
    Click(*dialog, "findWordButton");
    EXPECT_EQ(Shown(dialog->ProgramEdit()), "/opt/office/winword");
    EXPECT_EQ(Shown(dialog->TemplateEdit()), "/srv/typed.rtf");
    Click(*dialog, "findWordPadButton");
    EXPECT_EQ(Shown(dialog->ProgramEdit()), "c:\\Program Files\\wordpad.exe");

    // A program that is not registered empties the field.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(kv::appkit::kAppPathsSection, "winword.exe",
                                                        nullptr, df::GetSettingsPath()));
    // The null value above removed the key, so the path found earlier must not linger in the
    // field.
    Click(*dialog, "findWordButton");
    EXPECT_EQ(Shown(dialog->ProgramEdit()), "");
    dialog->reject();
}

TEST_F(GlmxReportSetupTest, TheDialogLooksRight) {
    Write(kReportSection, "Report", "/srv/forms/glmx/tank-farm-level.rtf");
    Write(kReportSection, "Program", "/usr/bin/abiword");
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Report Setup");
    std::vector<std::string> labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        labels.push_back(label->text().toStdString());
    }
    // findChildren searches the whole dialog, so the comparison also fails on any extra label, not
    // only on a changed text or order.
    EXPECT_EQ(labels, (std::vector<std::string>{"Report File Name", "Report Program to use"}));
    dialog->show();
    test::GlmxSaveShot(*dialog, QStringLiteral("glmx-report-setup.png"));
    dialog->reject();
}

}  // namespace
}  // namespace kv::glmx::glmx_report_setup_test
