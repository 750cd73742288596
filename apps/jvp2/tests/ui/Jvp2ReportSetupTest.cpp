// Orlent JVP2's Report Setup (dialog 170 with [JVP2] Report and Program, the template browse
// remembered under [DIR2] TEMPLATE2) and, for the eye, a device report of an RTF template with
// the signature and characterization tables turned into text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>

#include "ScratchEnvironment.h"
#include "Screenshots.h"
#include "datafile/Jvp2DataKeys.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "report/BoundDeviceReport.h"
#include "report/CReportSetupDlg.h"
#include "report/Jvp2Report.h"
#include "report/TemplateCopy.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::report_setup_test {
namespace {

namespace df = kv::devframework;

// The tests share one route: a value is put into the settings file with SetSetting, the dialog is
// built over Jvp2ReportSetupOptions, and the outcome is read back from the file with Setting.
// Checking the file rather than the edits shows what is really stored after OK or Cancel.
class Jvp2ReportSetupTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so m_scratch and m_notifier are already in
    // place when the settings path is asked for and its folder is made.
    Jvp2ReportSetupTest() {
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        df::SetSettingsPath({});
        RegisterJvp2Application();
    }
    // Registering an empty application takes JVP2's registration away, so a later test does not
    // inherit it. The members, m_scratch among them, still exist while this body runs.
    ~Jvp2ReportSetupTest() override { df::RegisterApplication({}); }

    static std::string Setting(const char* section, const char* key) {
        return kv::platform::GetPrivateProfileString(section, key, "<none>", df::GetSettingsPath());
    }
    static void SetSetting(const char* key, const std::string& value) {
        // A failed ASSERT_TRUE returns from this helper only, which must therefore return void;
        // the calling test is marked failed but goes on.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, key, value.c_str(),
                                                            df::GetSettingsPath()));
    }
    // Builds the file chooser handed to the dialog: it notes what it was asked and answers with
    // `path`, where an empty optional means that no file was chosen. The lambda keeps `this`, so
    // the dialog holding it must not outlive the fixture.
    kv::appkit::FileChooser Answer(std::optional<std::string> path) {
        return [this, path](const kv::appkit::FileChoice& choice) {
            m_choices.push_back(choice);
            return path;
        };
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    std::vector<kv::appkit::FileChoice> m_choices;
};

TEST_F(Jvp2ReportSetupTest, ShowsTheProgramsSettingsAndOkWritesThem) {
    SetSetting("Report", "/srv/forms/valve.rtf");
    SetSetting("Program", "/usr/bin/writer");
    kv::appkit::CReportSetupDlg dialog(Jvp2ReportSetupOptions(), nullptr, Answer({}));
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), "/srv/forms/valve.rtf");
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), "/usr/bin/writer");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Report Setup");
    dialog.resize(dialog.sizeHint());
    const QString dir = kv::ui::test::ShotsDir();
    EXPECT_TRUE(
        kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/jvp2-report-setup.png")));
    // Only the template is changed, so the checks after accept tell two things apart: the edited
    // value replaces the stored one, and the untouched Program keeps its own.
    dialog.TemplateEdit()->setText(QStringLiteral("/srv/forms/pump.rtf"));
    dialog.accept();
    EXPECT_EQ(Setting(kReportSection, "Report"), "/srv/forms/pump.rtf");
    EXPECT_EQ(Setting(kReportSection, "Program"), "/usr/bin/writer");
}

TEST_F(Jvp2ReportSetupTest, ABrowsedTemplateIsRememberedUnderTemplate2EvenOnCancel) {
    SetSetting("Report", "/srv/forms/valve.rtf");
    const std::string chosen = (m_scratch.Root() / "forms" / "new.rtf").string();
    // The folder is asked for before the click, because the click stores the chosen path under the
    // same TEMPLATE2 key and a later answer could differ.
    const std::string reportFolder = df::GetProductFolder("TEMPLATE2");
    kv::appkit::CReportSetupDlg dialog(Jvp2ReportSetupOptions(), nullptr, Answer(chosen));
    auto* browse = dialog.findChild<QPushButton*>(QStringLiteral("browseTemplateButton"));
    ASSERT_NE(browse, nullptr);
    QTest::mouseClick(browse, Qt::LeftButton);
    // Cancel drops the new template for the Report key, which keeps valve.rtf, but the path
    // browsed to was stored by the click itself and stays.
    dialog.reject();
    ASSERT_EQ(m_choices.size(), 1U);
    EXPECT_EQ(m_choices[0].folder, reportFolder);
    EXPECT_EQ(std::filesystem::path(reportFolder).filename(), "Report");
    EXPECT_EQ(Setting(kReportSection, "Report"), "/srv/forms/valve.rtf");
    EXPECT_EQ(Setting(kProductSection, "TEMPLATE2"), chosen);
    EXPECT_EQ(Setting(kProductSection, "TEMPLATE2A"), "<none>");
}

TEST_F(Jvp2ReportSetupTest, SettingsAreReadWithinThreeHundredCharacters) {
    // Of 400 characters 299 arrive: a limit of 300 that also counts the terminating zero leaves
    // 300 - 1.
    SetSetting("Report", std::string(400, 'r'));
    kv::appkit::CReportSetupDlg dialog(Jvp2ReportSetupOptions(), nullptr, Answer({}));
    EXPECT_EQ(dialog.TemplateEdit()->text().toStdString(), std::string(299, 'r'));
}

// The plain text of an RTF report: its line breaks as new lines, without the group braces.
std::string RtfAsText(std::string rtf) {
    // Each pass swaps the five characters of "\par " for one new line and searches again from the
    // start. The loop ends because a replacement never forms a new match.
    for (std::size_t at = rtf.find("\\par "); at != std::string::npos; at = rtf.find("\\par ")) {
        rtf.replace(at, 5, "\n");
    }
    std::erase(rtf, '{');
    std::erase(rtf, '}');
    // Drops everything up to the first space: "\rtf1 Mode 3" becomes "Mode 3". Without a space,
    // find gives npos, npos + 1 wraps to 0 and the whole text is returned.
    return rtf.substr(rtf.find(' ') + 1);
}

// A report of an RTF template written as text, for people to look at.
TEST_F(Jvp2ReportSetupTest, ReportWithTheTablesForTheEye) {
    ResetJvp2();
    Jvp2Globals& g = Jvp2();
    // 10204 is firmware 1.2.4 packed as 1 * 10000 + 2 * 100 + 4.
    g.firmwareNumber = 10204;
    g.hwRevisionNumber = 1;
    g.positionTime1Sec = 2.5F;
    g.positionTime2Sec = -1.0F;
    SetBound<std::uint8_t>("OptionConfig", 0x09);
    SetBound<std::uint8_t>("PresUnits", 6);
    SetBound<std::uint8_t>("Mode", 3);
    SetBound<float>("Pres", 14.2F);
    SetBound<float>("HighPressureActual", 19.5F);
    // The report is expected to print this value as ### instead of a number; the check for "actual
    // ### .." below rests on it.
    SetBound<float>("LowPressureActual", -150.0F);
    SetBound<std::uint8_t>("Switch1Type", 0x85);
    SetBound<std::uint8_t>("Switch1", 1);
    g.boundValues.Custom = {0,   0,   30,  45,  60,  70,  255, 255, 255, 255,
                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // A reference into the program's shared records, so the lines below change what the report
    // reads, and the records have to be cleared at the end.
    kv::appkit::SignatureSummary& current = Jvp2SignatureRecords().current;
    // Eighteen points: nine rising from 20 to 255, the largest a byte holds, then nine falling to
    // 0.
    current.signature = {20,  60,  100, 140, 180, 210, 230, 245, 255,
                         240, 200, 160, 120, 80,  50,  30,  15,  0};
    current.lowerSpringRange = 1500;
    current.upperSpringRange = 4500;
    current.speed = 5;
    const std::string templ =
        "{\\rtf1 Mode $$Mode\\par Pressure $$Pressure $$PresUnits, actual $$LowPressureActual .. "
        "$$HighPressureActual\\par Error times $$PosErrorTime / $$PosErrorFailTime\\par Switch 1 "
        "$$Switch1Type, normally $$Switch1Action, now $$Switch1\\par Speed $$Speed\\par "
        "Signature:$$Signature\\par Curve:$$CurveForge Options:$$OptionConfig}";
    kv::appkit::KeywordGrammar grammar;
    grammar.underscoreInName = false;
    // ExpandTemplate finds the keywords and calls the lambda for their replacement, which
    // BuildDeviceReport makes from JVP2's report source and the bound values set above.
    const std::string report = kv::appkit::ExpandTemplate(
        templ, grammar, [](const std::string& name, int index, kv::appkit::TemplateKind kind) {
            return kv::appkit::BuildDeviceReport(Jvp2ReportSource(), name, index, kind);
        });
    const std::string text = RtfAsText(report);
    QFile out(kv::ui::test::ShotsDir() + QStringLiteral("/jvp2-report.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.data(), static_cast<qint64>(text.size()));
    EXPECT_NE(text.find("Travel %"), std::string::npos);
    EXPECT_NE(text.find("actual ### .."), std::string::npos);
    // No keyword may come out as question marks; on failure the whole report is printed, which
    // shows the place.
    EXPECT_EQ(text.find("?????"), std::string::npos) << text;
    Jvp2SignatureRecords() = {};
    ResetJvp2();
}

}  // namespace
}  // namespace kv::jvp2::report_setup_test
