// The program's Diagnostic Graph offscreen: Print Report follows the slots' compatibility, a
// current ramp offers the information, F1 asks for topic 48, the three slots with their data
// points, and the automatic-report mode (commands disabled, timer 100 after 50 ms, Run Report
// through the program's file dialog and record picker, the report, then OK). The pictures are
// kept for people to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "DgnTestFiles.h"
#include "DiagGraphTestSupport.h"
#include "Jvp2xrDiagFixture.h"
#include "Screenshots.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/Jvp2xrDiagDevice.h"
#include "diagnostics/Jvp2xrDiagGraph.h"
#include "helpers/Jvp2xrBound.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2xr::diag_graph_test {

namespace ak = kv::appkit;
namespace files = kv::appkit::dgn_test_files;
using ak::diag_test::FakeGraphDialogs;
using ak::diag_test::Ramp;

// Finds a child by the object name that ControlName makes from its number. The result is null when
// no child has both that name and type T, so a wrong T looks the same as a missing control.
template <class T>
T* Control(QWidget& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

// Makes the folder before saving, since saving an image does not create one. A picture that can't
// be written fails the test but lets it run on.
void SavePicture(QWidget& window, const char* name) {
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(window, 1.0).save(dir + "/" + QString::fromLatin1(name)));
}

// A signature: pressures rising with travel, the second stroke `friction` above the first.
ak::DiagCurveSet Signature(float lower, float friction) {
    // The four sets are pressure and travel of the first stroke, then pressure and travel of the
    // second. Signature(6, 2) gives nine points each: pressures 6 to 18.8 and 8 to 20.8, both over
    // travel 10 to 90.
    return {Ramp(9, lower, 1.6F), Ramp(9, 10, 10), Ramp(9, lower + friction, 1.6F),
            Ramp(9, 10, 10)};
}

// Builds the answer that the fake dialogs hand back for a saved record. Legend and caption get the
// same text, and unit 6 equals the PresUnits value the fixture binds, so saved and current curves
// share one pressure unit.
ak::ChosenCurves Chosen(const char* kind, const char* legend, ak::DiagCurveSet curves) {
    ak::ChosenCurves chosen;
    chosen.kind = kind;
    chosen.title = "Saved";
    chosen.legend = legend;
    chosen.caption = legend;
    chosen.curves = std::move(curves);
    chosen.pressureUnit = 6;
    return chosen;
}

// Holds what the graph dialog works with: the device, the fake dialogs and the lists its callbacks
// write to. Each test keeps its dialog as a local, so the dialog is gone before these members are
// destroyed.
class Jvp2xrDiagGraphTest : public test::Jvp2xrDiagScratch {
protected:
    Jvp2xrDiagGraphTest() {
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound<float>("TV", 45.0F);
        std::strcpy(reinterpret_cast<char*>(BoundBytes("Tag")), "FV-101");
    }
    // The program's graph over the fake dialogs; `print` counts the reports.
    std::unique_ptr<ak::CDiagGraphDlg> Graph(bool autoReport, int kind) {
        // Starts from the program's own options and replaces just the help and the report, so the
        // remaining settings under test are the real ones.
        ak::DiagGraphOptions options = Jvp2xrDiagGraphOptions(autoReport);
        options.showHelp = [this](int topic) { m_helps.push_back(topic); };
        // Stores the kinds of the three slots at the moment of the report. The list therefore
        // tells both how many reports were made and what each one held.
        options.printReport = [this](ak::DiagGraphModel& model, ak::DiagGraphWidget&) {
            m_printed.push_back({model.Slot(0).kind, model.Slot(1).kind, model.Slot(2).kind});
            // Looked up when the report runs, not when the dialog is built, so a test can set
            // m_onPrint after calling Graph.
            if (m_onPrint) {
                m_onPrint(model);
            }
        };
        auto dialog = std::make_unique<ak::CDiagGraphDlg>(nullptr, m_device, m_dialogs, options);
        // Slot 0 is described here, before the caller runs Initialise or Open. Kind 1 is the
        // signature, so the flag is derived from the kind and the two can't disagree.
        dialog->Model().Slot(0).kind = kind;
        dialog->Model().Slot(0).isSignature = kind == 1;
        return dialog;
    }

    kv::ui::ScriptedModalRunner m_runner;
    Jvp2xrDiagDevice m_device;
    FakeGraphDialogs m_dialogs;
    std::vector<int> m_helps;
    std::vector<std::array<int, 3>> m_printed;
    std::function<void(ak::DiagGraphModel&)> m_onPrint;
};

TEST_F(Jvp2xrDiagGraphTest, PrintReportFollowsTheCompatibilityOfTheSlots) {
    // Slot 0 draws the shared current curves, so they have to be in place before Initialise.
    ak::Diagnostics().diagCurves = Signature(6, 2);
    auto dialog = Graph(false, 1);
    ASSERT_TRUE(dialog->Initialise());
    dialog->show();
    auto* print = Control<QPushButton>(*dialog, kPrintReportButton);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("Print &Report"));
    ASSERT_NE(Control<QPushButton>(*dialog, kRunReportButton), nullptr);
    EXPECT_TRUE(Control<QPushButton>(*dialog, kRunReportButton)->isHidden());
    EXPECT_TRUE(print->isEnabled());

    struct Step {
        const char* name;
        std::optional<ak::ChosenCurves> chosen;
        bool printEnabled;
        // Points expected in curve 2, the first stroke of slot 1. The step record has three points
        // there and two in its other stroke, so a mix-up of the strokes would show.
        int slot1Points;
    };
    // A choice marked as none is still a choice: it clears the slot.
    ak::ChosenCurves none;
    none.none = true;
    // The order counts, because each step replaces what the one before left in slot 1. The last
    // one must leave the slot empty for the checks after the loop.
    const std::vector<Step> steps{
        {"a step beside the signature",
         Chosen("STEP", "FV-101 - step", {{0.2F, 0.3F, 0.4F}, {20, 60, 80}, {0, 0.2F}, {20, 80}}),
         false, 3},
        {"a signature", Chosen("SIG-S", "FV-101 - saved", Signature(7, 3)), true, 9},
        {"none empties the slot", none, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The answer has to be queued before the click, as button 1162 asks the dialogs for slot
        // 1's curves at once.
        m_dialogs.choices.push_back(step.chosen);
        Control<QPushButton>(*dialog, 1162)->click();
        EXPECT_EQ(print->isEnabled(), step.printEnabled);
        EXPECT_EQ(dialog->Graph().CurvePointCount(2), step.slot1Points);
    }
    EXPECT_EQ(dialog->Model().Slot(1).kind, 0);
    // With slot 1 empty again, the signature in slot 0 is enough for a report.
    print->click();
    EXPECT_EQ(m_printed.size(), 1U);
    EXPECT_TRUE(print->isEnabled()) << "enabled again once the report is made";
}

// A current ramp shows the opener's titles and offers the information; F1 asks for topic 48.
TEST_F(Jvp2xrDiagGraphTest, CurrentRampOffersTheInformationAndF1ShowsTopic48) {
    // Signal 4 to 20 over position 0 to 100, then the same way back, in eleven points for each
    // stroke.
    ak::Diagnostics().diagCurves = {Ramp(11, 4, 1.6F), Ramp(11, 0, 10), Ramp(11, 20, -1.6F),
                                    Ramp(11, 100, -10)};
    auto dialog = Graph(false, 3);
    dialog->Model().SetAxisTitles("Input Signal (%)", "Position (%)");
    ASSERT_TRUE(dialog->Initialise());
    dialog->show();
    EXPECT_FALSE(Control<QPushButton>(*dialog, 1214)->isHidden());
    EXPECT_EQ(Control<QLabel>(*dialog, 1262)->text(), QStringLiteral("Show Diagnostic Info"));
    EXPECT_EQ(dialog->Graph().CurvePointCount(0), 11);
    // Sent straight to the dialog, so the key needs no focused window and has been handled when
    // sendEvent returns.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &f1);
    EXPECT_EQ(m_helps, std::vector<int>{kDiagnosticGraphHelp});
}

TEST_F(Jvp2xrDiagGraphTest, ThreeSlotsWithTheirDataPoints) {
    ak::Diagnostics().diagCurves = Signature(6, 2);
    auto dialog = Graph(false, 1);
    ASSERT_TRUE(dialog->Initialise());
    dialog->show();
    // The choices are used in the order of the clicks: the first goes to slot 1 through button
    // 1162, the second to slot 2 through 1163.
    m_dialogs.choices.push_back(Chosen("SIG-S", "FV-101 - 11/02/26 09:15", Signature(7, 3)));
    m_dialogs.choices.push_back(Chosen("SIG-F", "FV-101 - 01/05/25 14:40", Signature(4.5F, 1.5F)));
    Control<QPushButton>(*dialog, 1162)->click();
    Control<QPushButton>(*dialog, 1163)->click();
    Control<QCheckBox>(*dialog, 1197)->click();
    // Each stroke made by Signature has nine points, so a curve with another count was not filled
    // from its slot.
    for (int curve = 0; curve < ak::kGraphCurves; ++curve) {
        EXPECT_EQ(dialog->Graph().CurvePointCount(curve), 9) << curve;
    }
    EXPECT_TRUE(dialog->Model().ShowPoints());
    EXPECT_TRUE(Control<QPushButton>(*dialog, kPrintReportButton)->isEnabled());
    EXPECT_EQ(dialog->Model().SlotLabel(2), "FV-101 - 01/05/25 14:40");
    SavePicture(*dialog, "jvp2xr_diag_graph_three_slots.png");
}

// Report mode: the commands are disabled and timer 100 waits 50 ms; its tick runs Run Report
// (two records fill slots 0 and 1), the report, and closes with OK.
TEST_F(Jvp2xrDiagGraphTest, ReportModeRunsTheReportAndCloses) {
    ak::Diagnostics().diagCurves = Signature(6, 2);
    auto dialog = Graph(true, 1);
    // One pick with two records. They go to slots 0 and 1 in this order, which the caption check
    // at the end relies on.
    m_dialogs.reportPicks.push_back(
        {Chosen("SIG-C", "FV-101 - 12/13/2026 10:20", Signature(6, 2)),
         Chosen("SIG-C", "FV-101 - 12/14/2026 08:05", Signature(8, 4))});
    // Takes the picture from inside the report, while the dialog is still open in report mode.
    m_onPrint = [&](ak::DiagGraphModel&) {
        SavePicture(*dialog, "jvp2xr_diag_graph_report_mode.png");
    };
    // Starts at a value no dialog returns here, so the final check also fails if the callback
    // below never ran.
    int result = -1;
    m_runner.QueueResult(IDOK, [&](QDialog& shown) {
        shown.show();
        for (int id : {1260, 1178, IDOK, 1162, 1163, kPrintReportButton}) {
            EXPECT_FALSE(Control<QPushButton>(shown, id)->isEnabled()) << id;
        }
        const QTimer& timer = dialog->ReportTimer();
        EXPECT_TRUE(timer.isActive());
        EXPECT_EQ(timer.interval(), 50);
        EXPECT_TRUE(m_printed.empty());
        // Calls the tick directly instead of waiting for the 50 ms, so the test does not depend on
        // timing.
        dialog->OnTimer(ak::CDiagGraphDlg::kReportTimer);
        EXPECT_FALSE(timer.isActive());
        // Read inside the callback, right after the tick. The runner is queued to answer IDOK
        // anyway, so the value returned by Open would not prove that the dialog closed itself.
        result = shown.result();
    });
    EXPECT_EQ(dialog->Open(), IDOK);
    EXPECT_EQ(result, IDOK) << "the dialog closed itself";
    ASSERT_EQ(m_printed.size(), 1U);
    // Two signatures and an empty third slot.
    EXPECT_EQ(m_printed[0], (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ(m_dialogs.reportOnlySignatures, std::vector<bool>{false});
    EXPECT_EQ(dialog->Model().Slot(1).curveCaption, "FV-101 - 12/14/2026 08:05");
}

// Run Report through the program's own file dialog and record picker: two step records of a
// current file fill slots 0 and 1, each named by its tag and date; a cancelled file ends it.
TEST_F(Jvp2xrDiagGraphTest, RunReportPicksRecordsOfADiagnosticDataFile) {
    const std::filesystem::path path = Scratch("report.dgn");
    // Two step records in one file, at 10:20 and 10:40. The second has its own values, so the
    // curve check at the end can tell which record reached slot 1.
    WriteFile(path, files::DgnHeader("JVP2.1", "FV-101") + files::kStepRecordLine +
                        files::DgnValues() +
                        files::DgnRecordLine("STEP", "12/13/2026 10:40", {{26, "30105"}}) +
                        files::DgnValues("3.00\t", "4.00\t"));
    ak::DiagGraphOptions options = Jvp2xrDiagGraphOptions(false);
    std::vector<std::array<std::string, 3>> printed;
    options.printReport = [&](ak::DiagGraphModel& model, ak::DiagGraphWidget&) {
        printed.push_back(
            {model.Slot(0).curveCaption, model.Slot(1).curveCaption, model.Slot(2).curveCaption});
    };
    // The real dialog windows stand here in place of the fakes, so each one opens through the
    // modal runner and needs a queued answer.
    ak::GraphDialogWindows dialogs(nullptr, m_device, Jvp2xrGraphDialogSetup());
    ak::CDiagGraphDlg dialog(nullptr, m_device, dialogs, options);
    ASSERT_TRUE(dialog.Initialise());
    // Just one answer is queued, for the file dialog. A record picker opened after the cancel
    // would count as unexpected, which the last line checks.
    m_runner.QueueResult(QDialog::Rejected);
    dialog.OnRunReport();
    EXPECT_TRUE(printed.empty()) << "no file: no report";

    m_runner.QueueResult(QDialog::Accepted, [&](QDialog& d) {
        // The cast to a reference throws if the first window is not a file dialog, so a wrong
        // order of windows can't go unnoticed.
        dynamic_cast<QFileDialog&>(d).selectFile(QString::fromStdString(path.string()));
    });
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* list = Control<QTableWidget>(d, ak::CPickDiagDataDlg::kIdListView);
        ASSERT_NE(list, nullptr);
        list->selectAll();
        // Clicks the real OK button with both rows selected, so the picker's own handling of OK
        // runs before the queued result is used.
        Control<QPushButton>(d, IDOK)->click();
    });
    dialog.OnRunReport();
    ASSERT_EQ(printed.size(), 1U);
    EXPECT_EQ(printed[0][0], "FV-101 - 12/13/2026 10:20");
    EXPECT_EQ(printed[0][1], "FV-101 - 12/13/2026 10:40");
    EXPECT_EQ(printed[0][2], "");
    EXPECT_EQ(dialog.Model().Slot(0).kind, 2);
    EXPECT_EQ(dialog.Model().Slot(1).kind, 2);
    // 3.0 comes from the second record's first value, "3.00", so slot 1 holds that record's data
    // and not just its caption.
    EXPECT_EQ(ak::SlotCurves(1).A1, std::vector<float>{3.0F});
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

}  // namespace kv::jvp2xr::diag_graph_test
