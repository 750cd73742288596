// Orlent 38900's Report Setup dialog offscreen: it opens with the [38900] settings, a browse
// fills the template and moves the next browse's folder, Cancel keeps both settings; a picture.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>

#include "LevelLineFixture.h"
#include "Screenshots.h"
#include "kv/platform/ProfileFile.h"
#include "report/CReportSetupDlg.h"
#include "report/LevelReport.h"
#include "settings/ProductSettings.h"

namespace kv::level38900::level_report_setup_test {
namespace {

// Each test starts with known values for both settings, which it can compare with the file after
// the dialog closes.
class LevelReportSetupTest : public test::LevelLineTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
        kv::devframework::SetSettingsPath({});
        ASSERT_NO_FATAL_FAILURE(StartLevel({}, true));
        Write("Report", "/srv/forms/level.rtf");
        Write("Program", "/usr/bin/abiword");
    }
    // Writing and reading both ask for the settings path at each call, so they follow whatever
    // path is current.
    static void Write(const char* key, const char* value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, key, value,
                                                            kv::devframework::GetSettingsPath()));
    }
    // Reads the file, not the dialog's state. A missing key gives an empty text, which differs
    // from both values written in SetUp, so a lost setting fails the comparison.
    static std::string Read(const char* key) {
        return kv::platform::GetPrivateProfileString(kReportSection, key, "",
                                                     kv::devframework::GetSettingsPath());
    }
};

TEST_F(LevelReportSetupTest, CancelAfterABrowseKeepsBothSettings) {
    const std::string chosen = (m_folder.Path() / "forms" / "tank.rtf").string();
    // The lambda takes the place of a file dialog and returns the path at once, so the click below
    // doesn't block. It holds chosen by reference, which is declared first and so outlives the
    // dialog.
    kv::appkit::CReportSetupDlg dialog(
        LevelReportSetupOptions(), nullptr,
        [&chosen](const kv::appkit::FileChoice&) { return std::optional<std::string>(chosen); });
    dialog.resize(520, dialog.sizeHint().height());
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), "/srv/forms/level.rtf");
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "/usr/bin/abiword");
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("browseTemplateButton")),
                      Qt::LeftButton);
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), chosen);
    const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    QDir().mkpath(folder);
    // Rendered before the dialog is rejected, so the picture shows the browsed template.
    const QImage picture = kv::ui::test::Render(dialog, 1.0);
    picture.save(folder + QStringLiteral("/p61-report-setup.png"));
    if (QDir(kv::ui::test::ShotsDir()).exists()) {
        picture.save(kv::ui::test::ShotsDir() + QStringLiteral("/p61-report-setup.png"));
    }
    dialog.reject();
    EXPECT_EQ(Read("Report"), "/srv/forms/level.rtf");
    EXPECT_EQ(Read("Program"), "/usr/bin/abiword");
    // The browse folder is kept although the dialog was cancelled: choosing forms/tank.rtf leaves
    // the forms folder for the next browse, while the template setting stays as it was.
    EXPECT_EQ(kv::devframework::GetProductFolder(kv::devframework::kReportTemplateKey),
              (m_folder.Path() / "forms").string());
}

}  // namespace
}  // namespace kv::level38900::level_report_setup_test
