// The program's Diagnostic Graph (help and export file) and its report windows: a report made
// from an RTF template with the signature and characterization tables, and Report Setup.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "DiagGraphTestSupport.h"
#include "JvpTestSupport.h"
#include "Screenshots.h"
#include "TempFolder.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/JvpDiagGraph.h"
#include "dialogs/DialogBase.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "report/CReportSetupDlg.h"
#include "report/CRtfReport.h"
#include "report/JvpReport.h"
#include "settings/ProductSettings.h"
#include "sheet/ShellState.h"

namespace kv::jvp4000::jvp_diag_report_test {

using kv::devframework::test::ScopedEnvironmentVariable;
using kv::devframework::test::TempFolder;

// The control number of the export button, turned into an object name by ControlName. If it does
// not match the dialog, findChild gives null.
constexpr int kExportButton = 1260;

QString ShotPath(const char* name) {
    const QString dir = kv::ui::test::ShotsDir();
    // Qt does not create missing folders when it saves an image, so the folder is made here first.
    QDir().mkpath(dir);
    return dir + QStringLiteral("/r56-") + QString::fromUtf8(name) + QStringLiteral(".png");
}

// Reads in binary mode so that the \r\n line ends the export test looks for arrive unchanged. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test in its own scratch folders: settings, the temporary folder and the diagnostics'
// state.
class JvpDiagReportTest : public ::testing::Test {
protected:
    // The members are already built here, so TMPDIR names the tmp folder before it exists; this
    // body creates it. ResetDiagnostics comes before the context is filled, so that nothing from
    // an earlier test is left and the new paths stay.
    JvpDiagReportTest() {
        std::filesystem::create_directories(m_temp);
        kv::appkit::ResetDiagnostics();
        kv::appkit::Diagnostics().context.settingsPath = m_folder.Path() / "KVSettings.ini";
        kv::appkit::Diagnostics().context.appTitle = kJvpTitle;
        m_device.bytes["Pressure Units"] = {6};
        m_device.bytes["OptionConfig"] = {0x0F, 0x00};
        m_device.numbers["Supply Pressure"] = 45;
        m_device.texts["Tag"] = "FV-4000";
    }

    TempFolder m_folder;
    // Members are built in the order they are declared: m_folder has to come before this path, and
    // this path before the variable that uses it.
    std::filesystem::path m_temp = m_folder.Path() / "tmp";
    ScopedEnvironmentVariable m_tmpdir{"TMPDIR", m_temp.string()};
    ScopedEnvironmentVariable m_appData{"ORLENT_COMMON_APPDATA",
                                        (m_folder.Path() / "data").string()};
    kv::platform::ScriptedNotifier m_notifier;
    kv::appkit::diag_test::FakeDiagDevice m_device;
    kv::appkit::diag_test::FakeGraphDialogs m_dialogs;
};

TEST_F(JvpDiagReportTest, F1InTheGraphOpensContext43AndGoesNoFurther) {
    kv::appkit::DiagGraphOptions options = JvpDiagGraphOptions();
    EXPECT_TRUE(static_cast<bool>(options.showHelp)) << "the program's help pages open it";
    std::vector<int> contexts;
    options.showHelp = [&](int context) { contexts.push_back(context); };
    kv::appkit::CDiagGraphDlg dialog(nullptr, m_device, m_dialogs, options);
    ASSERT_TRUE(dialog.Initialise());
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers at once and leaves the event with the caller, so its accepted flag can
    // still be read afterwards. postEvent would take ownership of it.
    QCoreApplication::sendEvent(&dialog, &f1);
    EXPECT_EQ(contexts, (std::vector<int>{43}));
    EXPECT_TRUE(f1.isAccepted()) << "handled, not passed on to the parent window";
}

TEST_F(JvpDiagReportTest, TheExportIsTempCsvInTheTemporaryFolderAndReplacesAnOlderOne) {
    // One step test curve: position over time.
    kv::appkit::Diagnostics().diagCurves = {{0, 1, 2, 3, 4}, {40, 41, 43, 44.5F, 45}, {}, {}};
    // The stream is a temporary that closes at the end of this statement, so the old text is on
    // disk before the export runs.
    std::ofstream(m_temp / "Temp.csv") << "an older export";
    kv::appkit::DiagGraphOptions options = JvpDiagGraphOptions();
    std::vector<std::string> opened;
    options.open = [&](const std::string& path) {
        opened.push_back(path);
        return true;
    };
    kv::appkit::CDiagGraphDlg dialog(nullptr, m_device, m_dialogs, options);
    dialog.Model().Slot(0).kind = 2;
    dialog.Model().SetAxisTitles("Time (s)", "Position (%)");
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    auto* exportButton =
        dialog.findChild<QPushButton*>(kv::dialogs::ControlName(kExportButton));
    ASSERT_NE(exportButton, nullptr);
    exportButton->click();
    // The second click finds the file the first one wrote, so it too has to replace a file, and
    // the path is opened once per click.
    exportButton->click();

    const std::string file = (m_temp / "Temp.csv").string();
    EXPECT_EQ(opened, (std::vector<std::string>{file, file}));
    const std::string text = ReadWhole(file);
    EXPECT_EQ(text.find("an older export"), std::string::npos);
    // The single curve's parameter lines, each ended by its own run of empty cells.
    for (const char* line : {"\r\nSpeed,", "\r\nSupply Pressure,", "\r\nDouble Acting,",
                             "\r\nStart Position,", "\r\nEnd Position,"}) {
        // The \r\n in front ties each name to the start of a line, so the same words inside
        // another row do not count.
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_NE(text.find("Curve1,,Curve2,,Curve1,,Curve2,,Curve1,,Curve2,\r\n"), std::string::npos);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(ShotPath("graph-export")));
}

// A report as the word processor would show it: the RTF's paragraphs as lines.
QString ShownRtf(std::string rtf) {
    // Each pass replaces five characters, the backslash, the letters and the space, with one line
    // break, then searches again from the front. It ends because the replacement adds no new mark.
    for (std::size_t at = rtf.find("\\par "); at != std::string::npos; at = rtf.find("\\par ")) {
        rtf.replace(at, 5, "\n");
    }
    // Drops everything up to the first space: "{\rtf1 Valve report" becomes "Valve report". The
    // RTF must therefore have no earlier space in its header. With no space at all, npos + 1 wraps
    // to 0 and nothing is erased.
    rtf.erase(0, rtf.find(' ') + 1);
    rtf.pop_back();
    return QString::fromStdString(rtf);
}

TEST_F(JvpDiagReportTest, AReportFromAnRtfTemplateWithTheSignatureAndTheCurve) {
    ASSERT_NO_FATAL_FAILURE(test::LoadOfflineJvpDevice());
    kv::appkit::ResetShell();
    kv::appkit::Shell().offlineMode = 1;
    std::uint8_t options[16] = {0x0F, 0x02, 1};
    test::JvpVariable("OptionConfig")->SetValue(options, 16);
    test::JvpVariable("Tag")->Update("FV-4000");
    test::JvpVariable("Pressure Units")->Update("6");
    test::JvpVariable("Scaled Lower Spring Range")->Update("750");
    test::JvpVariable("Scaled Upper Spring Range")->Update("3750");
    test::JvpVariable("Speed Level")->Update("8");
    // Five points are given and the other five entries stay zero; the report is expected to list
    // just the five.
    const std::uint8_t x[10] = {0, 64, 128, 192, 255};
    const std::uint8_t y[10] = {0, 20, 70, 150, 255};
    test::JvpVariable("Charact Xpoint")->SetValue(x, 10);
    test::JvpVariable("Charact Ypoint")->SetValue(y, 10);
    kv::appkit::SignatureBytes points{};
    // The first nine bytes run 20, 45 up to 220 and the next nine 5, 30 up to 205, so each pair is
    // 15 apart and all fit a byte.
    for (std::size_t i = 0; i < 9; ++i) {
        points[i] = static_cast<std::uint8_t>(20 + 25 * i);
        points[9 + i] = static_cast<std::uint8_t>(5 + 25 * i);
    }
    kv::appkit::Diagnostics().lastSignatureRead = points;

    const auto templatePath = m_folder.Path() / "valve.rtf";
    std::ofstream(templatePath, std::ios::binary)
        << "{\\rtf1 Valve report $$Tag\\par Actuator: $$ActuatorType, speed $$Speed\\par "
           "Signature ($$PresUnits):$$Signature\\par Characterization $$Charact:$$CurveForge"
           "\\par Options:$$OptionConfig}";
    const auto settings = kv::devframework::GetSettingsPath();
    std::filesystem::create_directories(settings.parent_path());
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(kJvpReportSection, "Report",
                                                        templatePath.c_str(), settings));
    kv::appkit::ReportOptions reportOptions = JvpReportOptions(nullptr);
    std::vector<std::string> opened;
    reportOptions.openWithDesktop = [&](const std::string& path) {
        opened.push_back(path);
        return true;
    };
    kv::appkit::CRtfReport report(std::move(reportOptions));
    report.CreateReport();
    // An ASSERT, since without the report file the text read below would be empty and ShownRtf
    // would take the last character from nothing.
    ASSERT_EQ(opened, (std::vector<std::string>{(m_temp / "Temp.rtf").string()}));
    const std::string rtf = ReadWhole(m_temp / "Temp.rtf");
    // The row fits the last of the nine points with the spring range as 3 to 15 (750 and 3750 at
    // 250 to the unit): 3 + 220 * 12 / 255 = 13.35 and 3 + 205 * 12 / 255 = 12.65.
    EXPECT_NE(rtf.find("\\par       90  13.35  12.65\\par "), std::string::npos) << rtf;
    // The inputs are bytes over 256, not 255: 64 gives 25.0, 192 gives 75.0, and 255 gives 99.6
    // instead of 100.
    EXPECT_NE(rtf.find("Input (%):     0.0  25.0  50.0  75.0  99.6\\par "), std::string::npos);

    QPlainTextEdit shown;
    shown.setFont(QFont(QStringLiteral("Monospace")));
    shown.setPlainText(ShownRtf(rtf));
    shown.resize(560, 520);
    shown.show();
    EXPECT_TRUE(kv::ui::test::Render(shown, 1.0).save(ShotPath("report")));
    EXPECT_TRUE(m_notifier.Boxes().empty());
    CHartDevice::DestroyInstance();
}

TEST_F(JvpDiagReportTest, ReportSetupShowsTheProgramsSection) {
    const auto settings = kv::devframework::GetSettingsPath();
    std::filesystem::create_directories(settings.parent_path());
    // Section and key are spelled out here, where the report test uses kJvpReportSection, so a
    // changed name on the dialog's side shows up.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVp4000", "Report", "/data/valve.rtf",
                                                        settings));
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVp4000", "Program", "/usr/bin/abiword",
                                                        settings));
    kv::appkit::CReportSetupDlg dialog(JvpReportSetupOptions(), nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    auto* templateEdit = dialog.findChild<QLineEdit*>(QStringLiteral("templateEdit"));
    auto* programEdit = dialog.findChild<QLineEdit*>(QStringLiteral("programEdit"));
    ASSERT_NE(templateEdit, nullptr);
    ASSERT_NE(programEdit, nullptr);
    EXPECT_EQ(templateEdit->text(), QStringLiteral("/data/valve.rtf"));
    EXPECT_EQ(programEdit->text(), QStringLiteral("/usr/bin/abiword"));
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(ShotPath("report-setup")));
}

}  // namespace kv::jvp4000::jvp_diag_report_test
