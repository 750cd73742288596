/*
 * Drives the report setup dialog through its fields, buttons and F1 key, then checks the settings
 * file and the message boxes. SetUp() stores a template and a program first, so each dialog opens
 * on known values and an untouched setting can be told from a rewritten one. Answer() takes the
 * place of the file dialog and records each request in m_asked, while Click() presses a button by
 * its object name.
 */
#include "report/CReportSetupDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "Screenshots.h"
#include "report/FindWordProcessor.h"

namespace kv::appkit {
namespace reportsetupdialogtest {

class ReportSetupDialogTest : public reporttest::ReportTestBase {
protected:
    void SetUp() override {
        SetSetting("Report", "/srv/forms/valve.rtf");
        SetSetting("Program", "/usr/bin/old-writer");
    }
    static void Click(CReportSetupDlg& dialog, const char* button) {
        auto* found = dialog.findChild<QPushButton*>(QString::fromUtf8(button));
        // Guards the click against a null button, but leaves only this helper, so the test goes on
        // after the failure.
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    std::vector<FileChoice> m_asked;
    FileChooser Answer(std::optional<std::string> path) {
        // The answer is copied into the function and given on each call, while the requests go to
        // the fixture, which outlives the dialogs made in a test. Answer({}) acts as a cancelled
        // dialog.
        return [this, path](const FileChoice& choice) {
            m_asked.push_back(choice);
            return path;
        };
    }
};

TEST_F(ReportSetupDialogTest, ShowsTheSettingsAndOkWritesTheFields) {
    CReportSetupDlg dialog(DefaultReportSetupOptions(reporttest::kSection), nullptr, Answer({}));
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), "/srv/forms/valve.rtf");
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "/usr/bin/old-writer");

    dialog.TemplateEdit()->setText(QStringLiteral("/srv/forms/pump.rtf"));
    dialog.ProgramEdit()->setText(QStringLiteral("/usr/bin/new-writer"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Setting("Report"), "/srv/forms/pump.rtf");
    EXPECT_EQ(Setting("Program"), "/usr/bin/new-writer");
}

TEST_F(ReportSetupDialogTest, OkThatCannotSaveSaysWhereAndStaysOpen) {
    CReportSetupDlg dialog(DefaultReportSetupOptions(reporttest::kSection), nullptr, Answer({}));
    // The line edit passes the line break on, and a value with one cannot be stored, so the save
    // fails.
    dialog.ProgramEdit()->setText(QStringLiteral("two\nlines"));
    dialog.accept();
    // A dialog that has not been closed has no accepted result, which is how the test sees that it
    // stayed open.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, "The report settings could not be saved in " +
                                 kv::devframework::GetSettingsPath().string());
    EXPECT_EQ(boxes[0].caption, reporttest::kTitle);
    // The failed save must leave the stored program as SetUp() wrote it.
    EXPECT_EQ(Setting("Program"), "/usr/bin/old-writer");
}

TEST_F(ReportSetupDialogTest, CancelWritesNothingButTheBrowsedFolderStays) {
    const std::string chosen = (m_scratch.Root() / "forms" / "new.rtf").string();
    CReportSetupDlg dialog(DefaultReportSetupOptions(reporttest::kSection), nullptr,
                           Answer(chosen));
    Click(dialog, "browseTemplateButton");
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), chosen);
    dialog.reject();
    EXPECT_EQ(Setting("Report"), "/srv/forms/valve.rtf");
    // Browsing writes this key straight away, so a later cancel does not take it back; the
    // "Report" setting above changes only on OK.
    EXPECT_EQ(Setting(kv::devframework::kReportTemplateKey), chosen);
}

TEST_F(ReportSetupDialogTest, AutoFindFillsOrEmptiesTheProgramAndKeepsTheTemplateEdit) {
    // Only winword.exe is registered, so the WordPad search further down finds nothing and must
    // empty the field.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(kAppPathsSection, "winword.exe",
                                                        "\"/opt/word/winword\"",
                                                        kv::devframework::GetSettingsPath()));
    CReportSetupDlg dialog(DefaultReportSetupOptions(reporttest::kSection), nullptr, Answer({}));
    // Typed but not accepted: the find buttons may change the program field, but must not refill
    // this one with the stored template.
    dialog.TemplateEdit()->setText(QStringLiteral("/typed/but/not/saved.rtf"));
    Click(dialog, "findWordButton");
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "/opt/word/winword");
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), "/typed/but/not/saved.rtf");
    Click(dialog, "findWordPadButton");
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "");
}

TEST_F(ReportSetupDialogTest, ProgramBrowseUsesItsFilterAndF1TheApplicationsTopic) {
    ReportSetupOptions options = DefaultReportSetupOptions(reporttest::kSection);
    // The number only has to come back unchanged through the help callback.
    options.helpTopic = 74;
    std::vector<int> topics;
    CReportSetupDlg dialog(std::move(options), nullptr, Answer("/usr/bin/writer"),
                           [&topics](int topic) { topics.push_back(topic); });
    Click(dialog, "browseProgramButton");
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "/usr/bin/writer");
    ASSERT_EQ(m_asked.size(), 1U);
    EXPECT_EQ(m_asked[0].filter, "Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||");
    // Sent to the dialog itself, so the result does not depend on which field has the focus.
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(topics, std::vector<int>{74});
}

TEST_F(ReportSetupDialogTest, Screenshot) {
    CReportSetupDlg dialog(DefaultReportSetupOptions(reporttest::kSection), nullptr, Answer({}));
    dialog.adjustSize();
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("appkit"));
    QDir().mkpath(dir);
    // Only rendering and saving are tested; how the dialog looks is left to whoever opens the
    // picture.
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/report_setup.png")));
}

}  // namespace reportsetupdialogtest
}  // namespace kv::appkit
