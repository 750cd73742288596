// Orlent JVP's Diagnostic Graph and its dialogs offscreen: three slots with their data points and
// the information dialog behind Show Diagnostic Info, Print Report offered only while the slots'
// kinds agree, report mode running its report and closing, Run Report through the program's
// file dialog and picker on a "JVP1.0" file, the information dialog's cells, the curve chooser
// with the device data file sources, and Save Signatures' boxes. The pictures are kept for people
// to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <array>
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
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp1DiagDialogs.h"
#include "diagnostics/Jvp1DiagFile.h"
#include "diagnostics/Jvp1DiagGraph.h"
#include "diagnostics/Jvp1DiagPick.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp::diag_graph_window_test {
namespace {

namespace ak = kv::appkit;
namespace df = kv::devframework;
namespace files = kv::appkit::dgn_test_files;
using ak::diag_test::Ramp;

// Runs the graph dialog and its helper dialogs without a user: modal dialogs take their results
// from m_runner's queue, whose callbacks act on the dialog while it is open. Most graph tests take
// device data and curve choices from fakes, while the Run Report test uses the real file dialog
// and picker on a file in the scratch folder. Controls are found by number through Control, which
// gives null when no child of that type has the number. Queues must be filled before the click or
// call that uses them, and reports are recorded instead of printed.
template <class T>
T* Control(QWidget& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

void Shot(QWidget& window, const char* name) {
    // The window is shown before it is rendered, so it stays visible after the call, also for the
    // checks that follow.
    window.show();
    EXPECT_TRUE(kv::ui::test::Render(window, 1.0)
                    .save(kv::ui::test::ShotsDir() + "/" + QString::fromLatin1(name)));
}

// A signature: pressures rising with travel, the second stroke `friction` above the first.
ak::DiagCurveSet Signature(float lower, float friction) {
    // Both strokes share the same travel values and differ only in pressure. With lower 6 and
    // friction 2 the first stroke's pressures start at 6 and the second's at 8.
    return {Ramp(9, lower, 1.6F), Ramp(9, 10, 10), Ramp(9, lower + friction, 1.6F),
            Ramp(9, 10, 10)};
}

// Builds what the curve chooser or the report pick would hand back. The kind is the record's text,
// from which the model gets its slot number: the tests see "SIG-C" and "SIG-S" arrive as 1 and
// "SIG-POS" as 3.
ak::ChosenCurves Chosen(const char* kind, const char* name, const char* caption,
                        ak::DiagCurveSet curves) {
    ak::ChosenCurves chosen;
    chosen.kind = kind;
    chosen.title = name;
    chosen.caption = caption;
    chosen.curves = std::move(curves);
    chosen.speedLevel = 4;
    // The same unit number that the fixture gives to the globals and to the fake device, so chosen
    // and current curves share one unit.
    chosen.pressureUnit = 6;
    chosen.lowerSpring = -1;
    chosen.upperSpring = -1;
    return chosen;
}

class Jvp1DiagGraphWindowTest : public ::testing::Test {
protected:
    Jvp1DiagGraphWindowTest() {
        // The members, m_scratch first, are built before this body runs. The settings folder is
        // created before its path is set and the application is registered on it.
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        df::SetSettingsPath(df::DefaultSettingsPath());
        df::RegisterApplication({kProductSection, kProgramTitle, nullptr, nullptr, nullptr});
        ResetJvp1();
        ak::ResetDiagnostics();
        // The unit and the tag are set after ResetJvp1, which would otherwise undo them. They go
        // both to the bound parameters and to the fake device, so either source gives the same
        // answer.
        SetBoundValue<std::uint8_t>("PresUnits", 6);
        std::memcpy(BoundBytes("Tag"), "FV-101", 6);
        m_device.bytes["Pressure Units"] = {6};
        m_device.texts["Tag"] = "FV-101";
    }
    ~Jvp1DiagGraphWindowTest() override {
        // The body runs before the members are destroyed, so the global state and the settings
        // path are given up while the scratch environment still exists.
        ak::ResetDiagnostics();
        ResetJvp1();
        df::RegisterApplication({});
        df::SetSettingsPath({});
    }
    // Builds the dialog with slot 0 already given its kind, which has to happen before Initialise
    // or Open. Kind 1 is a signature, 2 a step and 3 a positioner signature.
    std::unique_ptr<ak::CDiagGraphDlg> Graph(int kind, bool autoReport = false) {
        ak::DiagGraphOptions options = Jvp1DiagGraphOptions(autoReport);
        // Notes the kinds of the three slots instead of printing. The lambda holds this, so a
        // dialog made here must not outlive the fixture.
        options.printReport = [this](ak::DiagGraphModel& model, ak::DiagGraphWidget&) {
            m_printed.push_back({model.Slot(0).kind, model.Slot(1).kind, model.Slot(2).kind});
        };
        auto dialog = std::make_unique<ak::CDiagGraphDlg>(nullptr, m_device, m_dialogs, options);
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
    std::filesystem::path WriteFile(const char* name, const std::string& text) const {
        const std::filesystem::path path = m_scratch.Root() / name;
        // Binary mode keeps the "\r\n" of the records as written; in text mode Windows would add
        // another carriage return to each line.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
    ak::diag_test::FakeDiagDevice m_device;
    ak::diag_test::FakeGraphDialogs m_dialogs;
    // One entry for each report run, holding the kinds of slots 0, 1 and 2.
    std::vector<std::array<int, 3>> m_printed;
};

TEST_F(Jvp1DiagGraphWindowTest, ThreeSlotsWithTheirDataPoints) {
    // Slot 0 takes the current diagnostic's curves, so they are put in place before the dialog is
    // initialised.
    ak::Diagnostics().diagCurves = Signature(6, 2);
    auto dialog = Graph(1);
    dialog->Model().SetSignatureParameters(4, 1.5F, 2.0F, 1.0F, 5.0F, 21.0F);
    ASSERT_TRUE(dialog->Initialise());
    dialog->show();
    auto* print = Control<QPushButton>(*dialog, kPrintReportButton);
    ASSERT_NE(print, nullptr);
    ASSERT_NE(Control<QPushButton>(*dialog, kRunReportButton), nullptr);
    EXPECT_TRUE(Control<QPushButton>(*dialog, kRunReportButton)->isHidden());
    // The choices are used in the order they are queued: the first goes to slot 1 through button
    // 1162, the second to slot 2 through button 1163.
    m_dialogs.choices.push_back(Chosen("SIG-S", "Saved", "", Signature(7, 3)));
    m_dialogs.choices.push_back(
        Chosen("SIG-C", "valve.dgn", "FV-101 - 11/12/2004 14:30", Signature(4.5F, 1.5F)));
    Control<QPushButton>(*dialog, 1162)->click();
    Control<QPushButton>(*dialog, 1163)->click();
    Control<QCheckBox>(*dialog, 1197)->click();
    // Every signature here has 9 points on each stroke, so all curves of the graph must be filled
    // with the same count.
    for (int curve = 0; curve < ak::kGraphCurves; ++curve) {
        EXPECT_EQ(dialog->Graph().CurvePointCount(curve), 9) << curve;
    }
    EXPECT_TRUE(dialog->Model().ShowPoints());
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(dialog->Model().SlotLabel(2), "FV-101 - 11/12/2004 14:30");
    Shot(*dialog, "jvp_diag_graph_three_slots.png");
    // Show Diagnostic Info: the information dialog with the three signatures.
    auto* info = Control<QPushButton>(*dialog, 1214);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    info->click();
    ASSERT_EQ(m_dialogs.infoShown.size(), 1U);
    // The three entries stand for the three slots, and all of them hold a signature here.
    EXPECT_TRUE(m_dialogs.infoShown[0][0] && m_dialogs.infoShown[0][1] &&
                m_dialogs.infoShown[0][2]);
    EXPECT_TRUE(m_dialogs.resultsShown.empty());
    print->click();
    // The kinds agree although the records are "SIG-S" and "SIG-C": both count as kind 1, like the
    // current signature in slot 0.
    EXPECT_EQ(m_printed, (std::vector<std::array<int, 3>>{{1, 1, 1}}));
    EXPECT_TRUE(print->isEnabled());
}

// A step beside a positioner signature: no report of one kind, so Print Report is not offered;
// emptying the slot again ("none") offers it.
TEST_F(Jvp1DiagGraphWindowTest, PrintReportOnlyForOneKind) {
    // A step's lists may differ in length: the first pair has 8 points and the second pair 4,
    // whose last list jumps from 20 to 40.
    ak::Diagnostics().diagCurves = {
        Ramp(8, 0, 0.5F), Ramp(8, 20, 5), Ramp(4, 0, 0), {20, 20, 40, 40}};
    auto dialog = Graph(2);
    ASSERT_TRUE(dialog->Initialise());
    dialog->show();
    auto* print = Control<QPushButton>(*dialog, kPrintReportButton);
    m_dialogs.choices.push_back(
        Chosen("SIG-POS", "valve.dgn", "FV-101 - 11/12/2004 14:30",
               {Ramp(5, 0, 25), Ramp(5, 0, 25), Ramp(5, 100, -25), Ramp(5, 100, -25)}));
    Control<QPushButton>(*dialog, 1162)->click();
    EXPECT_EQ(dialog->Model().Slot(1).kind, 3);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(*dialog, 1214)->isVisible()) << "no information";
    // Stands for the choice "none" in the chooser, which empties the slot; it is not the same as
    // cancelling.
    ak::ChosenCurves none;
    none.none = true;
    m_dialogs.choices.push_back(none);
    Control<QPushButton>(*dialog, 1162)->click();
    EXPECT_EQ(dialog->Model().Slot(1).kind, 0);
    EXPECT_TRUE(print->isEnabled());
    // Curve 2 belongs to the slot that was just emptied, so no points of the positioner signature
    // may remain on the graph.
    EXPECT_EQ(dialog->Graph().CurvePointCount(2), 0);
    // Different kinds only disable the button; the user gets no box about them.
    EXPECT_TRUE(Told().empty());
}

// Report mode: the commands are disabled and timer 100 waits 50 ms; its tick runs Run Report
// (three records fill the slots), the report, and closes with OK. A cancelled pick closes too.
TEST_F(Jvp1DiagGraphWindowTest, ReportModeRunsTheReportAndCloses) {
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "three records");
        m_printed.clear();
        ak::Diagnostics().diagCurves = Signature(6, 2);
        auto dialog = Graph(1, true);
        if (!cancelled) {
            // In the cancelled round nothing is queued, and the fake then answers the pick as
            // cancelled.
            m_dialogs.reportPicks.push_back(
                {Chosen("SIG-C", "valve.dgn", "FV-101 - 11/12/2004 14:30", Signature(6, 2)),
                 Chosen("SIG-C", "valve.dgn", "FV-101 - 11/13/2004  9: 5", Signature(8, 4)),
                 Chosen("SIG-C", "valve.dgn", "FV-101 -  1/ 2/2003 10:00", Signature(5, 1))});
        }
        int result = -1;
        // The callback runs inside Open() below, while the dialog is up, so it can look at the
        // disabled buttons and the running timer before the tick.
        m_runner.QueueResult(IDOK, [&](QDialog& shown) {
            shown.show();
            for (int id : {IDOK, 1162, 1163, kPrintReportButton}) {
                EXPECT_FALSE(Control<QPushButton>(shown, id)->isEnabled()) << id;
            }
            const QTimer& timer = dialog->ReportTimer();
            EXPECT_TRUE(timer.isActive());
            EXPECT_EQ(timer.interval(), 50);
            if (!cancelled) {
                Shot(shown, "jvp_diag_graph_report_mode.png");
            }
            // The tick is called directly, so the test does not depend on 50 ms of real time. The
            // timer must stop itself, or the report would run again.
            dialog->OnTimer(ak::CDiagGraphDlg::kReportTimer);
            EXPECT_FALSE(timer.isActive());
            // Read from the dialog right after the tick. Open() is given IDOK by the queue in any
            // case, so this value is what shows that the dialog closed itself.
            result = shown.result();
        });
        EXPECT_EQ(dialog->Open(), IDOK);
        EXPECT_EQ(result, IDOK) << "the dialog closed itself";
        if (cancelled) {
            EXPECT_TRUE(m_printed.empty());
        } else {
            EXPECT_EQ(m_printed, (std::vector<std::array<int, 3>>{{1, 1, 1}}));
            EXPECT_EQ(dialog->Model().Slot(2).curveCaption, "FV-101 -  1/ 2/2003 10:00");
        }
    }
    // One entry for each round, as m_dialogs lives through both. False means that the pick was not
    // limited to signatures.
    EXPECT_EQ(m_dialogs.reportOnlySignatures, (std::vector<bool>{false, false}));
}

// Run Report through the program's file dialog and picker: two STEP records of a "JVP1.0" file
// as the JVP writes it fill slots 0 and 1, captioned with the tag without the blanks that
// right-align it in the header; a cancelled file dialog ends it without a report.
TEST_F(Jvp1DiagGraphWindowTest, RunReportPicksRecordsOfAJvpFile) {
    // Four lines for the four lists of a record, in the order A1 to A4; the last line holds 20 and
    // 60, which the check on A4 at the end looks for.
    const std::string step =
        "    0.00\t    0.10\t\r\n   20.00\t   25.00\t\r\n"
        "    0.00\t    0.10\t\r\n   20.00\t   60.00\t\r\n";
    const std::string header = files::WrittenDgnHeader(Jvp1DgnGeneration(), "FV-101");
    // The tag is right-aligned in 8 columns, so the 6 characters of "FV-101" get two blanks in
    // front. Without them the test would not show that the captions drop the padding.
    ASSERT_EQ(header.substr(16, 8), "  FV-101");
    const std::filesystem::path path =
        WriteFile("valve.dgn", header + "STEP     7 11/12/2004 14:30\r\n" + step +
                                   "SIG-C    4 11/12/2004 15:00\r\n" + step +
                                   "STEP     8 11/13/2004  9: 5\r\n" + step);
    ak::DiagGraphOptions options = Jvp1DiagGraphOptions(false);
    std::vector<std::array<std::string, 3>> printed;
    options.printReport = [&](ak::DiagGraphModel& model, ak::DiagGraphWidget&) {
        printed.push_back(
            {model.Slot(0).curveCaption, model.Slot(1).curveCaption, model.Slot(2).curveCaption});
    };
    // The real dialog windows replace the fake here, so the file dialog and the picker both go
    // through m_runner.
    ak::GraphDialogWindows dialogs(nullptr, m_device, Jvp1GraphDialogSetup());
    ak::CDiagGraphDlg dialog(nullptr, m_device, dialogs, options);
    ASSERT_TRUE(dialog.Initialise());
    m_runner.QueueResult(QDialog::Rejected);
    dialog.OnRunReport();
    EXPECT_TRUE(printed.empty()) << "no file: no report";

    // OnRunReport opens the file dialog first and the picker second, and the two results must be
    // queued in that order.
    m_runner.QueueResult(QDialog::Accepted, [&](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(QString::fromStdString(path.string()));
    });
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Pick Diagnostic Data"));
        auto* list = Control<QListWidget>(d, ak::CPickDiagDataDlg::kIdListBox);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 3);
        // A step and a signature: refused, the dialog stays open.
        list->item(0)->setSelected(true);
        list->item(1)->setSelected(true);
        Control<QPushButton>(d, IDOK)->click();
        // A result of 0 shows that OK did not end the dialog. Row 1 is then exchanged for row 2,
        // which leaves two steps and lets the next OK through.
        EXPECT_EQ(d.result(), 0);
        list->item(1)->setSelected(false);
        list->item(2)->setSelected(true);
        d.resize(470, 300);
        Shot(d, "jvp_diag_picker.png");
        Control<QPushButton>(d, IDOK)->click();
    });
    dialog.OnRunReport();
    EXPECT_EQ(Told(), std::vector<std::string>{"All selections must be the same diagnostic type."});
    ASSERT_EQ(printed.size(), 1U);
    EXPECT_EQ(printed[0][0], "FV-101 - 11/12/2004 14:30");
    EXPECT_EQ(printed[0][1], "FV-101 - 11/13/2004  9: 5");
    // Only two records were picked, so the third slot stays empty and has no caption.
    EXPECT_EQ(printed[0][2], "");
    EXPECT_EQ(dialog.Model().Slot(0).kind, 2);
    EXPECT_EQ(dialog.Model().Slot(1).kind, 2);
    // Both steps have the same curves, so this shows that slot 1 was filled; which record it got
    // is shown by its caption above.
    EXPECT_EQ(ak::SlotCurves(1).A4, (std::vector<float>{20, 60}));
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

TEST_F(Jvp1DiagGraphWindowTest, InformationDialogCells) {
    CDiagInfoDlg info;
    // The fourth value is divided by the span between the fifth and sixth to give the percentage
    // cell: 1.5 / (18 - 6) is 12.5 percent here, and 0.5 / (12 - 10) is 25.0 percent for the
    // second signature.
    info.SetUnitTexts("psi");
    info.SetCurrentColumn({7, 1.25F, 2.0F, 1.5F, 6, 18, 0});
    info.SetSignature1Column({0, -1, -1, 0.75F, 8, 8, 0});
    info.SetSignature2Column({3, -1, -1, 0.5F, 10, 12, 0});
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Diagnostic Information"));
        EXPECT_EQ(Control<QLabel>(d, 1216)->text(), QStringLiteral("7"));
        EXPECT_EQ(Control<QLabel>(d, 1217)->text(), QString()) << "speed 0";
        // One decimal is shown: 1.25 lies exactly between 1.2 and 1.3 and comes out as 1.2.
        EXPECT_EQ(Control<QLabel>(d, 1198)->text(), QStringLiteral("1.2"));
        EXPECT_EQ(Control<QLabel>(d, 1201)->text(), QStringLiteral("2.0"));
        EXPECT_EQ(Control<QLabel>(d, 1219)->text(), QStringLiteral("12.5"));
        // The first signature's range runs from 8 to 8, a span of 0 that cannot be divided by, so
        // the cell stays blank. Its 0.75 is still shown in cell 1205.
        EXPECT_EQ(Control<QLabel>(d, 1220)->text(), QString()) << "equal spring-range ends";
        EXPECT_EQ(Control<QLabel>(d, 1205)->text(), QStringLiteral("0.75"));
        EXPECT_EQ(Control<QLabel>(d, 1221)->text(), QStringLiteral("25.0"));
        EXPECT_EQ(Control<QLabel>(d, 1213)->text(), QStringLiteral("psi"));
        Shot(d, "jvp_diag_information.png");
    });
    info.DoModal();
}

TEST_F(Jvp1DiagGraphWindowTest, ChooserSourcesAndACancelledPick) {
    const std::filesystem::path path =
        WriteFile("valve.dgn", files::WrittenDgnHeader(Jvp1DgnGeneration(), "FV-101") +
                                   "SIG-C    4 11/12/2004 14:30\r\n    4.00\t\r\n   10.00\t\r\n"
                                   "    5.00\t\r\n   10.00\t\r\n");
    files::ScriptedDgnChooser chooser;
    chooser.answer = path.string();
    ak::SigRecordSetServices services;
    services.device = &m_device;
    services.dgnChooser = &chooser;
    int picks = 0;
    std::string kinds;
    // Stands in for the record picker: it counts the calls, keeps the kinds on offer and returns
    // no record, which means cancelled.
    services.pickRecord = [&](ak::DgnFile&, const std::string&,
                              const std::string& offered) -> std::optional<ak::DgnRecord> {
        ++picks;
        kinds = offered;
        return std::nullopt;
    };
    CChooseSignatureCurveDlg dialog(nullptr, {}, services);
    // Set before DoModal. With 0 the offered kinds include SIG-POS and STEP besides the other
    // signatures, as the last check shows.
    dialog.m_onlySignatures = 0;
    m_runner.QueueResult(IDCANCEL, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Choose Signature Curve"));
        EXPECT_EQ(Control<QRadioButton>(d, 1167)->text(),
                  QStringLiteral("Current Signature from dp1 File"));
        Control<QRadioButton>(d, 1170)->click();
        Shot(d, "jvp_choose_signature_curve.png");
        // OK with source 1170 asks for a file and then for a record. As no record comes back, the
        // dialog must stay open with the source still selected, and only Cancel ends it.
        Control<QPushButton>(d, IDOK)->click();
        EXPECT_EQ(d.result(), 0) << "pick cancelled: still open";
        EXPECT_TRUE(Control<QRadioButton>(d, 1170)->isChecked());
        Control<QPushButton>(d, IDCANCEL)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // One OK leads to one pick; a cancelled pick is not repeated. The message adds the boxes and
    // what the chooser was asked, to tell where the path broke off.
    EXPECT_EQ(picks, 1) << ::testing::PrintToString(Told()) << chooser.asked;
    EXPECT_EQ(kinds, "SIG-C|SIG-S|SIG-F|SIG-EXT|SIG-POS|STEP");
}

TEST_F(Jvp1DiagGraphWindowTest, SaveSignaturesBoxes) {
    CSaveSignaturesDlg dialog;
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Save Signatures to File"));
        for (int id : {kSaveCurrentSignatureBox, 1159, 1160}) {
            // A fatal failure here leaves only the callback, not the test, so the checks after
            // DoModal can still run.
            ASSERT_NE(Control<QCheckBox>(d, id), nullptr) << id;
            EXPECT_FALSE(Control<QCheckBox>(d, id)->isChecked()) << id;
        }
        Control<QCheckBox>(d, kSaveCurrentSignatureBox)->click();
        Control<QCheckBox>(d, 1160)->click();
        Shot(d, "jvp_save_signatures.png");
        Control<QPushButton>(d, IDOK)->click();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Boxes 1159 and 1160 stand for the saved and the factory signature. Leaving the middle one
    // unchecked shows that the choices are not mixed up.
    EXPECT_TRUE(dialog.Choice().current);
    EXPECT_FALSE(dialog.Choice().saved);
    EXPECT_TRUE(dialog.Choice().factory);
}

}  // namespace
}  // namespace kv::jvp::diag_graph_window_test
