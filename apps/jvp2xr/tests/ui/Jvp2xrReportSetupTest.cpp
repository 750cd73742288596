/*
 * Checks the Report Setup dialog against the settings file, and renders a sample report for
 * viewing. The dialog tests write settings first, open the dialog with a scripted file chooser,
 * and then read the file again to see what accepting or rejecting it stored. The fixture prepares
 * the settings folder and registers the application before any of this, and the registration is
 * cleared afterwards. The report test works on the process-wide bound values and signature records
 * instead, so it resets them at its end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <filesystem>
#include <optional>
#include <string>

#include "ScratchEnvironment.h"
#include "Screenshots.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "report/BoundDeviceReport.h"
#include "report/CReportSetupDlg.h"
#include "report/Jvp2xrReport.h"
#include "report/TemplateCopy.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"
#include "startup/Jvp2xrStartup.h"

namespace kv::jvp2xr::report_setup_test {
namespace {

namespace df = kv::devframework;

// Report Setup with Orlent JVP II XR's settings: [JVP2XR] Report and Program, the template
// folder under [DIR2XR] TEMPLATE2A.
class Jvp2xrReportSetupTest : public ::testing::Test {
protected:
    // The scratch environment is a member and so is already in place when this body asks for the
    // default settings path. The folder is created first so that the settings file can be written
    // there.
    Jvp2xrReportSetupTest() {
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        df::SetSettingsPath({});
        df::RegisterApplication({kProductSection, kProgramTitle, nullptr, nullptr, nullptr});
    }
    ~Jvp2xrReportSetupTest() override { df::RegisterApplication({}); }

    static std::string Setting(const char* section, const char* key) {
        return kv::platform::GetPrivateProfileString(section, key, "<none>", df::GetSettingsPath());
    }
    static void SetSetting(const char* key, const std::string& value) {
        // A failed ASSERT leaves only this helper; the calling test carries on and fails later at
        // its own checks.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, key, value.c_str(),
                                                            df::GetSettingsPath()));
    }
    // An empty optional stands for a cancelled file dialog, which is what Answer({}) passes.
    kv::appkit::FileChooser Answer(std::optional<std::string> path) {
        return [path](const kv::appkit::FileChoice&) { return path; };
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
};

// Only the template is edited, so the program path must come through OK unchanged.
TEST_F(Jvp2xrReportSetupTest, ShowsTheProgramsSettingsAndOkWritesThem) {
    SetSetting("Report", "/srv/forms/valve.rtf");
    SetSetting("Program", "/usr/bin/writer");
    kv::appkit::CReportSetupDlg dialog(Jvp2xrReportSetupOptions(), nullptr, Answer({}));
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), "/srv/forms/valve.rtf");
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "/usr/bin/writer");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Report Setup");
    // The dialog is never shown here, so it gets its natural size by hand before it is rendered.
    dialog.resize(dialog.sizeHint());
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/report-setup.png")));
    dialog.TemplateEdit()->setText(QStringLiteral("/srv/forms/pump.rtf"));
    dialog.accept();
    EXPECT_EQ(Setting(kReportSection, "Report"), "/srv/forms/pump.rtf");
    EXPECT_EQ(Setting(kReportSection, "Program"), "/usr/bin/writer");
}

// Two keys are involved: the report's own template, which a cancel must leave alone, and
// TEMPLATE2A in the product section, which browsing writes at once and the cancel does not undo.
TEST_F(Jvp2xrReportSetupTest, ABrowsedTemplateIsRememberedUnderTheProgramsFolderKeyEvenOnCancel) {
    SetSetting("Report", "/srv/forms/valve.rtf");
    const std::string chosen = (m_scratch.Root() / "forms" / "new.rtf").string();
    kv::appkit::CReportSetupDlg dialog(Jvp2xrReportSetupOptions(), nullptr, Answer(chosen));
    auto* browse = dialog.findChild<QPushButton*>(QStringLiteral("browseTemplateButton"));
    // A null button would crash the simulated click, so the test stops here instead.
    ASSERT_NE(browse, nullptr);
    QTest::mouseClick(browse, Qt::LeftButton);
    dialog.reject();
    EXPECT_EQ(Setting(kReportSection, "Report"), "/srv/forms/valve.rtf");
    EXPECT_EQ(Setting(kProductSection, "TEMPLATE2A"), chosen);
}

// The limit of 300 includes the terminating zero: of 400 stored characters the first 299 are
// shown, and the rest are cut without an error.
TEST_F(Jvp2xrReportSetupTest, SettingsAreReadWithinThreeHundredCharacters) {
    SetSetting("Report", std::string(400, 'r'));
    kv::appkit::CReportSetupDlg dialog(Jvp2xrReportSetupOptions(), nullptr, Answer({}));
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), std::string(299, 'r'));
}

// A report of an HTML template with the signature and characterization tables, shown as a word
// processor would show it, for people to look at.
TEST_F(Jvp2xrReportSetupTest, ReportWithTheTablesForTheEye) {
    ResetJvp2xr();
    BoundBytes("OptionConfig")[0] = 0x0F;
    SetBound<std::uint8_t>("PresUnits", 6);
    Jvp2xr().boundValues.Custom = {0,   0,   30,  45,  60,  70,  255, 255, 255, 255,
                                   255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // A reference into the shared records, not a copy: BuildDeviceReport finds these values there,
    // and they would stay for later tests if they were not cleared below.
    kv::appkit::SignatureSummary& current = ReportSignatureRecords().current;
    // Eighteen points that climb to 255 and fall back to 0, so the picture has a clear rise and
    // fall to look at.
    current.signature = {20,  60,  100, 140, 180, 210, 230, 245, 255,
                         240, 200, 160, 120, 80,  50,  30,  15,  0};
    current.lowerSpringRange = 2500;
    current.upperSpringRange = 7500;
    // The <pre> element keeps line breaks and runs of blanks, which tables laid out as plain text
    // need to stay aligned.
    const std::string templ =
        "<html><body><pre>Valve $$Tag signature:$$Signature\nCurve:$$CurveForge\n"
        "Friction $$Friction $$PresUnits</pre></body></html>";
    kv::appkit::KeywordGrammar grammar;
    // A keyword in the template ends at an underscore instead of taking it in.
    grammar.underscoreInName = false;
    // The expansion calls back for the keywords it finds and puts the returned text in their
    // place.
    const std::string report = kv::appkit::ExpandTemplate(
        templ, grammar, [](const std::string& name, int index, kv::appkit::TemplateKind kind) {
            return kv::appkit::BuildDeviceReport(Jvp2xrReportSource(), name, index, kind);
        });
    QTextEdit view;
    view.setHtml(QString::fromStdString(report));
    view.resize(520, 420);
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
    QDir().mkpath(dir);
    EXPECT_TRUE(view.grab().save(dir + QStringLiteral("/report-tables.png")));
    // The one check on the report's text, made to show that a table was expanded; the rest is left
    // to the picture.
    EXPECT_NE(report.find("Travel %"), std::string::npos);
    // Both stores outlive the test, so they are emptied for whatever runs next in this process.
    ReportSignatureRecords() = {};
    ResetJvp2xr();
}

}  // namespace
}  // namespace kv::jvp2xr::report_setup_test
