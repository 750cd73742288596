// Orlent JVP2's Diagnostic Graph and its dialogs offscreen: three slots with their data points,
// curves of differing kinds refused with the program's message, the information dialog with its
// empty cells and the result grids, the curve chooser kept open by a cancelled record pick, and
// the record picker of a diagnostic data file. The pictures are kept for people to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DgnTestFiles.h"
#include "DiagGraphTestSupport.h"
#include "ScratchEnvironment.h"
#include "Screenshots.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2DiagDevice.h"
#include "diagnostics/Jvp2DiagDialogs.h"
#include "diagnostics/Jvp2DiagGraph.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::diag_graph_window_test {

namespace ak = kv::appkit;
namespace df = kv::devframework;
namespace files = kv::appkit::dgn_test_files;
using ak::diag_test::Ramp;

// Exercises the diagnostic graph window, its information and result dialogs, the curve chooser and
// the record picker. Current curves come from the shared diagnostics state, comparison curves from
// a queue of prepared choices, and file records from a small data file written to a scratch
// folder. Modal dialogs are answered by callbacks queued before DoModal, and the checks in those
// callbacks run while the dialog is up. Controls are found by numeric id through Control, which
// gives null when no child of that type has the name.
template <class T>
T* Control(QWidget& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

// The folder is made first because saving an image does not create it. A failed save fails the
// test without stopping it.
void Shot(QWidget& window, const char* name) {
    window.show();
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(window, 1.0).save(dir + "/" + QString::fromLatin1(name)));
}

// A signature: pressures rising with travel, the second stroke `friction` above the first.
ak::DiagCurveSet Signature(float lower, float friction) {
    // The lists are two strokes, each a pressure list followed by its travel list. Both strokes
    // use the same travels, so they differ by friction alone: Signature(6, 2) starts the first at
    // 6 and the second at 8.
    return {Ramp(9, lower, 1.6F), Ramp(9, 10, 10), Ramp(9, lower + friction, 1.6F),
            Ramp(9, 10, 10)};
}

ak::ChosenCurves Chosen(const char* kind, const char* name, const char* legend,
                        ak::DiagCurveSet curves) {
    ak::ChosenCurves chosen;
    chosen.kind = kind;
    chosen.title = name;
    chosen.caption = legend;
    chosen.curves = std::move(curves);
    chosen.pressureUnit = 6;
    chosen.lowerSpring = -1;
    chosen.upperSpring = -1;
    return chosen;
}

class Jvp2DiagGraphWindowTest : public ::testing::Test {
protected:
    Jvp2DiagGraphWindowTest() {
        ResetJvp2();
        RegisterJvp2Application();
        // m_scratch is a member and so exists before this body runs; the settings path is asked
        // for with the scratch environment in place.
        df::SetSettingsPath(df::DefaultSettingsPath());
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        ak::ResetDiagnostics();
        SetBound<std::uint8_t>("PresUnits", 6);
        std::strcpy(reinterpret_cast<char*>(BoundBytes("Tag")), "FV-201");
    }
    ~Jvp2DiagGraphWindowTest() override {
        ak::ResetDiagnostics();
        // The path was taken under this test's scratch environment, which ends with m_scratch
        // after this body, so it must not stay set for the next test.
        df::SetSettingsPath({});
    }
    std::unique_ptr<ak::CDiagGraphDlg> Graph(int kind) {
        ak::DiagGraphOptions options = Jvp2DiagGraphOptions(false);
        // Printing is replaced by a count. The hook holds this, so the dialog must not outlive the
        // fixture.
        options.printReport = [this](ak::DiagGraphModel&, ak::DiagGraphWidget&) { ++m_printed; };
        auto dialog = std::make_unique<ak::CDiagGraphDlg>(nullptr, m_device, m_dialogs, options);
        // The kind is put in slot 0 by hand before the caller runs Initialise. Here 1 is a
        // signature and 2 a step test, while a chosen SIG-POS record becomes 3.
        dialog->Model().Slot(0).kind = kind;
        dialog->Model().Slot(0).isSignature = kind == 1;
        return dialog;
    }
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    std::filesystem::path WriteDgn(const std::string& text) const {
        const std::filesystem::path path = m_scratch.Root() / "valve.dgn";
        // Binary mode keeps the \r\n in the text as written. The unnamed stream closes at the end
        // of this statement, so the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
    Jvp2DiagDevice m_device;
    ak::diag_test::FakeGraphDialogs m_dialogs;
    int m_printed = 0;
};

TEST_F(Jvp2DiagGraphWindowTest, ThreeSlotsWithTheirDataPoints) {
    // Slot 0 draws these curves, so they have to be in the shared state before Initialise.
    ak::Diagnostics().diagCurves = Signature(6, 2);
    auto dialog = Graph(1);
    ASSERT_TRUE(dialog->Initialise());
    dialog->show();
    auto* print = Control<QPushButton>(*dialog, kPrintReportButton);
    ASSERT_NE(print, nullptr);
    ASSERT_NE(Control<QPushButton>(*dialog, kRunReportButton), nullptr);
    EXPECT_TRUE(Control<QPushButton>(*dialog, kRunReportButton)->isHidden());
    // Choices are handed out in the order queued: button 1162 puts the first in slot 1, button
    // 1163 the second in slot 2.
    m_dialogs.choices.push_back(Chosen("SIG-S", "Saved", "", Signature(7, 3)));
    m_dialogs.choices.push_back(
        Chosen("SIG-C", "valve.dgn", "FV-201 - 3/ 3/2010 14: 5", Signature(4.5F, 1.5F)));
    Control<QPushButton>(*dialog, 1162)->click();
    Control<QPushButton>(*dialog, 1163)->click();
    Control<QCheckBox>(*dialog, 1197)->click();
    for (int curve = 0; curve < ak::kGraphCurves; ++curve) {
        EXPECT_EQ(dialog->Graph().CurvePointCount(curve), 9) << curve;
    }
    EXPECT_TRUE(dialog->Model().ShowPoints());
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(dialog->Model().SlotLabel(2), "FV-201 - 3/ 3/2010 14: 5");
    EXPECT_EQ(dialog->Model().Slot(1).kind, 1);
    Shot(*dialog, "jvp2_diag_graph_three_slots.png");
    print->click();
    EXPECT_EQ(m_printed, 1);
    EXPECT_TRUE(print->isEnabled());
}

// A step test beside a positioner signature: the information is refused with the program's
// message, no result dialog opens, and Print Report is not offered.
TEST_F(Jvp2DiagGraphWindowTest, CurvesOfDifferingKindsAreRefused) {
    ak::Diagnostics().diagCurves = {
        Ramp(8, 0, 0.5F), Ramp(8, 20, 5), Ramp(4, 0, 0), {20, 20, 40, 40}};
    auto dialog = Graph(2);
    ASSERT_TRUE(dialog->Initialise());
    dialog->show();
    m_dialogs.choices.push_back(
        Chosen("SIG-POS", "valve.dgn", "FV-201 - 3/ 4/2010  9:30",
               {Ramp(5, 0, 25), Ramp(5, 0, 25), Ramp(5, 100, -25), Ramp(5, 100, -25)}));
    Control<QPushButton>(*dialog, 1162)->click();
    // The step test is kind 2 and this record kind 3. The mismatch disables Print Report as soon
    // as the curve is chosen, before the information is asked for.
    EXPECT_EQ(dialog->Model().Slot(1).kind, 3);
    EXPECT_FALSE(Control<QPushButton>(*dialog, kPrintReportButton)->isEnabled());
    Control<QPushButton>(*dialog, 1214)->click();
    EXPECT_EQ(Told(), std::vector<std::string>{kKindsDisagreeText});
    EXPECT_TRUE(m_dialogs.resultsShown.empty());
}

TEST_F(Jvp2DiagGraphWindowTest, InformationAndResultDialogs) {
    CDiagInfoDlg info;
    info.SetUnitTexts("psi");
    // The fourth value is the friction and the next two are the spring range. The percentage shown
    // is friction over range: 1.5 / (18 - 6) gives 12.5 and 0.5 / (12 - 10) gives 25.0. The middle
    // column, 8 to 8, has no range to divide by, so its cell stays empty.
    info.SetCurrentColumn({0, -1, -1, 1.5F, 6, 18, 0});
    info.SetSignature1Column({4, -1, -1, 0.75F, 8, 8, 0});
    info.SetSignature2Column({2, -1, -1, 0.5F, 10, 12, 0});
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Diagnostic Information"));
        EXPECT_EQ(Control<QLabel>(d, 1216)->text(), QString()) << "speed 0";
        EXPECT_EQ(Control<QLabel>(d, 1198)->text(), QString()) << "response -1";
        EXPECT_EQ(Control<QLabel>(d, 1219)->text(), QStringLiteral("12.5"));
        EXPECT_EQ(Control<QLabel>(d, 1220)->text(), QString()) << "equal spring-range ends";
        EXPECT_EQ(Control<QLabel>(d, 1221)->text(), QStringLiteral("25.0")) << "a narrow range";
        Shot(d, "jvp2_diag_information.png");
    });
    info.DoModal();

    CDiagnosticsResultDlg step(ak::DiagDataKind::StepTest,
                               {0, 40, 1.5F, 2, 40, 60, 1.25F, 0.5F, 60, 20, 2.125F, -1.5F},
                               {0, 40, 1.7F, 1.2F}, {});
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Step Response Test Result"));
        auto* grid = Control<QTableWidget>(d, ak::CDiagResultDlg::kIdGrid);
        ASSERT_NE(grid, nullptr);
        // The twelve values come after a first row, so the last one, -1.5, stands in row 12 with
        // three decimals.
        EXPECT_EQ(grid->rowCount(), 13);
        EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("T86(s)"));
        EXPECT_EQ(grid->item(12, 2)->text(), QStringLiteral("-1.500"));
        d.resize(560, 420);
        Shot(d, "jvp2_result_step.png");
    });
    step.DoModal();

    // The second list is one value short of six. Its column, 3, stays empty, and the third list
    // keeps column 4, where its first value 0.9 reads 0.900.
    CDiagnosticsResultDlg positioner(ak::DiagDataKind::RampTest, {1, 0.5F, 0.75F, 2, 1, 1.5F},
                                     {1, 2, 3, 4, 5}, {0.9F, 0.4F, 0.6F, 1.8F, 0.9F, 1.2F});
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Positioner Signature Result"));
        auto* grid = Control<QTableWidget>(d, ak::CDiagResultDlg::kIdGrid);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->item(1, 3)->text(), QString()) << "five values: an empty column";
        EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("0.900"));
        Shot(d, "jvp2_result_positioner.png");
    });
    positioner.DoModal();
}

TEST_F(Jvp2DiagGraphWindowTest, ChooserStaysOpenWhenThePickIsCancelled) {
    const std::filesystem::path path = WriteDgn(files::DgnHeader("JVP2.0", "FV-201") +
                                                "SIG-C    1  3/ 4/2010  9:30\r\n4 5\r\n10 20\r\n"
                                                "5 6\r\n10 20\r\n");
    files::ScriptedDgnChooser chooser;
    chooser.answer = path.string();
    ak::SigRecordSetServices services;
    services.dgnChooser = &chooser;
    int picks = 0;
    std::string kinds;
    // An empty result stands for a cancelled pick. The callback also counts its calls and keeps
    // the kinds it was offered, for the checks after the dialog.
    services.pickRecord = [&](ak::DgnFile&, const std::string&,
                              const std::string& offered) -> std::optional<ak::DgnRecord> {
        ++picks;
        kinds = offered;
        return std::nullopt;
    };
    CChooseSignatureCurveDlg dialog(nullptr, {}, services);
    m_runner.QueueResult(IDCANCEL, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Choose Signature Curve"));
        EXPECT_EQ(Control<QRadioButton>(d, 1167)->text(),
                  QStringLiteral("Current Signature from dp1 File"));
        Control<QRadioButton>(d, 1170)->click();
        Shot(d, "jvp2_choose_signature_curve.png");
        Control<QPushButton>(d, IDOK)->click();
        // The result stays 0 until the dialog is finished with a code, so closing with IDOK would
        // show as 1 here.
        EXPECT_EQ(d.result(), 0) << "pick cancelled: still open";
        EXPECT_TRUE(Control<QRadioButton>(d, 1170)->isChecked());
        Control<QPushButton>(d, IDCANCEL)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(picks, 1) << ::testing::PrintToString(Told()) << chooser.asked;
    EXPECT_EQ(kinds, "SIG-C|SIG-S|SIG-F");
}

TEST_F(Jvp2DiagGraphWindowTest, PickerOfTheProgramsFile) {
    // The three records are numbered 0 to 2, with a signature between the step tests. Once
    // filtered to STEP, list row 1 is therefore record 2, not record 1.
    const std::filesystem::path path =
        WriteDgn(files::DgnHeader("JVP2.0", "FV-201") +
                 "STEP     0  3/ 3/2010 14: 5\r\n0 1 2\r\n10 20 30\r\n0 1 2\r\n10 30 30\r\n"
                 "SIG-C    1  3/ 4/2010  9:30\r\n4 5\r\n10 20\r\n5 6\r\n10 20\r\n"
                 "STEP     2  3/ 5/2010 11: 0\r\n0 1\r\n40 50\r\n0 1\r\n40 50\r\n");
    files::ScriptedDgnChooser chooser;
    chooser.answer = path.string();
    ak::DgnFile file;
    std::string chosen;
    std::string tag;
    ASSERT_EQ(ak::OpenDiagnosticDataFile(file, false, chooser, chosen, tag, "", 0), 1);
    CPickDiagDataDlg dialog(file, "STEP", tag, false);
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* list = Control<QListWidget>(d, ak::CPickDiagDataDlg::kIdListBox);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2) << "the two STEP records of three";
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("STEP     2  3/ 5/2010 11: 0"));
        // OK with no row selected must not end the dialog; the same button closes it below once a
        // row is selected.
        Control<QPushButton>(d, IDOK)->click();
        EXPECT_EQ(d.result(), 0) << "nothing chosen: still open";
        list->item(1)->setSelected(true);
        d.resize(470, 300);
        Shot(d, "jvp2_picker.png");
        Control<QPushButton>(d, IDOK)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // One message in all: opening the file and the accepted pick add none to that of the refused
    // OK.
    EXPECT_EQ(Told().size(), 1U);
    ASSERT_EQ(dialog.Model().Chosen().size(), 1U);
    // Record 2 has 40 and 50 as its second list, where record 0 would give 10, 20 and 30, so this
    // shows that the selected record was read.
    EXPECT_EQ(dialog.Model().Chosen()[0].curves.A2, (std::vector<float>{40, 50}));
}

}  // namespace kv::jvp2::diag_graph_window_test
