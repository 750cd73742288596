// The Monitor's Report end to end: the Monitor model's command through the program's report
// (question sAP4a, [JVP2] Report and Program, "Temp.rtf" in the temporary folder, the reads on
// the wire, the keywords, the word processor started with the report) against the simulated
// JVP2, with a recording starter; Cancel and a missing template; the automatic report of the
// runner named after the tag and the time; a server that fails in the middle of the reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Jvp2ReportLine.h"
#include "QueuedChooser.h"
#include "datafile/Jvp2DataKeys.h"
#include "kv/platform/ProfileFile.h"
#include "report/Jvp2Report.h"
#include "settings/ProductSettings.h"

namespace kv::jvp2::test {
namespace {

namespace ak = kv::appkit;

constexpr char kWriter[] = "/opt/writer/bin/writer";
constexpr char kTemplate[] =
    "{\\rtf1 Tag=$$Tag; HW=$$HWRev; Mode=$$Mode; Units=$$PresUnits; Speeds=$$SpeedBaseline,"
    "$$SpeedSaved,$$Speed; Ex0=$$OptionConfigEx0; Boost=$$Boost; $$}";

using kv::appkit::test::ReadTextFile;

// The Monitor's report services with the program's report and a starter that records.
class ReportServices final : public Jvp2MonitorServices {
public:
    std::vector<std::vector<std::string>> started;

    bool HasReport() const override { return true; }
    void RunReport() override { RunJvp2Report(nullptr, Starter()); }
    ak::ProgramStarter Starter() {
        return [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return ak::StartOutcome::Started;
        };
    }
};

class Jvp2ReportMonitorLine : public Jvp2ReportLine {
protected:
    Jvp2ReportMonitorLine() {
        std::filesystem::create_directories(m_temp);
        std::ofstream(m_templatePath, std::ios::binary) << kTemplate;
    }

    void Configure(const std::string& templatePath) {
        const auto settings = kv::devframework::DefaultSettingsPath();
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, "Report",
                                                            templatePath.c_str(), settings));
        ASSERT_TRUE(
            kv::platform::WritePrivateProfileString(kReportSection, "Program", kWriter, settings));
    }

    // The Monitor started on the line, its Report command run with `answer` to sAP4a.
    void RunReport(int answer) {
        RunProgram([&] {
            Jvp2MonitorModel model(m_view, m_report);
            ASSERT_TRUE(model.OnInitDialog());
            ClearWire();
            m_boxesBefore = m_notifier.Boxes().size();
            m_notifier.QueueAnswer(answer);
            model.OnReport();
        });
    }

    std::vector<kv::platform::ScriptedNotifier::Box> ReportBoxes() const {
        const auto all = m_notifier.Boxes();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_boxesBefore), all.end()};
    }

    std::filesystem::path m_temp = m_scratch.Root() / "tmp";
    kv::hartio::test::ScopedEnv m_tmpdir{"TMPDIR", m_temp.string()};
    std::filesystem::path m_templatePath = m_scratch.Root() / "device.rtf";
    ReportServices m_report;
    std::size_t m_boxesBefore = 0;
};

TEST_F(Jvp2ReportMonitorLine, ReportAsksReadsTheDeviceWritesTempRtfAndStartsTheProgram) {
    StartLine();
    GiveEachCurveItsSpeed();
    Configure(m_templatePath.string());
    RunReport(IDOK);
    const auto boxes = ReportBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, Rc("sAP4a"));
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OKCANCEL);
    const std::filesystem::path report = m_temp / "Temp.rtf";
    EXPECT_EQ(m_report.started,
              (std::vector<std::vector<std::string>>{{kWriter, report.string()}}));
    EXPECT_EQ(
        ReadTextFile(report),
        "{\\rtf1 Tag=JVP2    ; HW=1; Mode=Normal; Units=psi; Speeds=4,3,5; Ex0=0; Boost=?????; "
        "?????}");
    EXPECT_EQ(Commands(), (std::vector<int>{191, 139, 2, 141, 137, 202, 192, 192, 192}));
}

// A server call that fails in the middle of the reads is told, and the report goes on with the
// values the program holds: the current signature, not read, keeps its record.
TEST_F(Jvp2ReportMonitorLine, AServerThatFailsMidReadsIsToldAndTheReportShowsTheValuesHeld) {
    StartLine();
    GiveEachCurveItsSpeed();
    Configure(m_templatePath.string());
    bool gone = false;
    RunProgram([&] {
        Jvp2MonitorModel model(m_view, m_report);
        ASSERT_TRUE(model.OnInitDialog());
        ak::SignatureSummary held;
        held.speed = 9;
        Jvp2SignatureRecords() = {held, held, held};
        m_boxesBefore = m_notifier.Boxes().size();
        m_notifier.QueueAnswer(IDOK);  // sAP4a
        m_notifier.QueueAnswer(IDOK);  // the failure
        // 191, 139, 2, 141, 137, 202, then the baseline's and the saved signature's 192.
        const ServerGone server(*this, 8);
        model.OnReport();
        gone = server.Gone();
    });
    EXPECT_TRUE(gone);
    const auto boxes = ReportBoxes();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].text, Rc("sAP4a"));
    EXPECT_NE(boxes[1].text.find("no HART I/O server"), std::string::npos) << boxes[1].text;
    EXPECT_EQ(boxes[1].type & MB_ICONMASK, MB_ICONERROR);
    const std::filesystem::path report = m_temp / "Temp.rtf";
    EXPECT_EQ(m_report.started,
              (std::vector<std::vector<std::string>>{{kWriter, report.string()}}));
    EXPECT_NE(ReadTextFile(report).find("Speeds=4,3,9;"), std::string::npos)
        << ReadTextFile(report);
    EXPECT_EQ(Commands(), (std::vector<int>{191, 139, 2, 141, 137, 202, 192, 192}));
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(Jvp2ReportMonitorLine, CancelEndsTheReportBeforeAnythingIsReadOrWritten) {
    StartLine();
    GiveEachCurveItsSpeed();
    Configure(m_templatePath.string());
    RunReport(IDCANCEL);
    EXPECT_EQ(ReportBoxes().size(), 1U);
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(std::filesystem::exists(m_temp / "Temp.rtf"));
    EXPECT_TRUE(m_report.started.empty());
}

TEST_F(Jvp2ReportMonitorLine, AMissingTemplateIsToldAndNothingIsRead) {
    StartLine();
    GiveEachCurveItsSpeed();
    Configure((m_scratch.Root() / "missing.rtf").string());
    RunReport(IDOK);
    const auto boxes = ReportBoxes();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[1].text, Rc("sRP1_1"));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(m_report.started.empty());
}

TEST_F(Jvp2ReportMonitorLine, TheAutomaticReportIsNamedAfterTheTagAskingNothing) {
    StartLine();
    GiveEachCurveItsSpeed();
    Configure(m_templatePath.string());
    int made = 0;
    RunProgram([&] {
        Jvp2MonitorModel model(m_view, m_report);
        ASSERT_TRUE(model.OnInitDialog());
        m_boxesBefore = m_notifier.Boxes().size();
        made = CreateJvp2AutoReport(nullptr, m_report.Starter());
    });
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(ReportBoxes().empty());
    ASSERT_EQ(m_report.started.size(), 1U);
    const std::filesystem::path report = m_report.started[0].at(1);
    EXPECT_EQ(report.parent_path(), m_temp);
    EXPECT_EQ(report.filename().string().rfind("JVP2", 0), 0U) << report;
    EXPECT_EQ(report.extension(), ".rtf");
    EXPECT_NE(ReadTextFile(report).find("Tag=JVP2    ; HW=1;"), std::string::npos);
}

}  // namespace
}  // namespace kv::jvp2::test
