// The diagnostic dialogs offscreen: the record picker's two lists, its tooltip and refusals; the
// Extended Signature Preference's Apply and Cancel; Save Signatures' choice; the curve chooser's
// "none", a cancelled file dialog and F1; the result grid's merged cells and the information
// table. The pictures are kept for people to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include "DgnTestFiles.h"
#include "DiagGraphTestSupport.h"
#include "DiagTestSupport.h"
#include "Screenshots.h"
#include "diagnostics/CChooseSigCurveDlg.h"
#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/CDiagInfoDlg.h"
#include "diagnostics/CDiagResultDlg.h"
#include "diagnostics/CExtSigPrefDlg.h"
#include "diagnostics/CPickDiagDataDlg.h"
#include "diagnostics/CSaveSignaturesDlg.h"
#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/GraphDialogWindows.h"
#include "kv/platform/Notifier.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::diag_dialogs_test {

namespace fs = std::filesystem;
using dgn_test_files::DgnHeader;
using dgn_test_files::DgnRecordLine;
using dgn_test_files::DgnValues;

// Finds a control by the object name made from its id. findChild also matches the type and gives
// null when either differs, so T must be the class really used for that id, or a base of it.
template <class T>
T* DiagControl(QWidget& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

void SaveDiagPicture(const QImage& image, const char* name) {
    // The folder is created with its parents when needed, and an existing one is no error.
    // QImage::save takes the picture format from the suffix in the name.
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("appkit"));
    QDir().mkpath(dir);
    image.save(dir + QStringLiteral("/") + QString::fromLatin1(name));
}

// Supplies what the dialogs need to run unattended. A test queues a result and an action with
// m_runner before DoModal; the action gets the dialog and works its controls, and m_notifier keeps
// the message boxes for checking afterwards.
class DiagDialogsTest : public ::testing::Test {
protected:
    // Opens `text` (a whole file) for reading as the application does.
    void OpenFile(const std::string& text) {
        // The text goes through a real file in the scratch folder, with a scripted chooser
        // answering in place of the file dialog. m_file and m_fileTag are filled for the picker,
        // which takes both.
        const fs::path path = m_scratch.Folder() / "picked.dgn";
        diag_test::DiagScratch::WriteFile(path, text);
        dgn_test_files::ScriptedDgnChooser chooser;
        chooser.answer = path.string();
        std::string chosen;
        // A fatal assertion in a helper returns from the helper only, so callers wrap OpenFile in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(OpenDiagnosticDataFile(m_file, false, chooser, chosen, m_fileTag, "", 0), 1);
    }

    diag_test::DiagScratch m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
    DgnFile m_file;
    std::string m_fileTag;
};

// Two step records with a SIG-POS record between them. A picker for STEP must leave out the middle
// one, so its second row is the third record of the file.
const std::string kPickerRecords =
    dgn_test_files::kStepRecordLine +
    DgnValues("0.00\t0.50\t", "40.00\t60.00\t") +
    DgnRecordLine("SIG-POS", "12/13/2026 10:25", {{75, "4.80"}, {85, "19.20"}}) + DgnValues() +
    DgnRecordLine("STEP", "12/13/2026 11:00", {{26, "30106"}, {75, "60.00"}, {85, "40.00"}}) +
    DgnValues("1.00\t", "2.00\t");

// Nothing chosen keeps the dialog open with its message; a chosen row's details become the
// tooltip at the next tick; OK then loads that record.
TEST_F(DiagDialogsTest, PickerOfACurrentFileWithItsTooltip) {
    ASSERT_NO_FATAL_FAILURE(OpenFile(DgnHeader("JVP2.1", "VALVE-7") + kPickerRecords));
    // The file kind is read from the shared state after OpenFile has run; it depends on the file
    // and decides which of the two lists the picker shows.
    CPickDiagDataDlg dialog(m_file, "STEP", m_fileTag, Diagnostics().dgnFileKind);
    // Set only at the end of the queued action. An assertion failing inside the action leaves just
    // the lambda, and the -1 left here then makes the check after DoModal fail too.
    int closedWith = -1;
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* list = DiagControl<QTableWidget>(d, CPickDiagDataDlg::kIdListView);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->isHidden());
        EXPECT_TRUE(DiagControl<QListWidget>(d, CPickDiagDataDlg::kIdListBox)->isHidden());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("VALVE-7 -- Pick Signature Data"));
        // Three records are in the file, and two of them are of the kind asked for.
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("STEP    "));
        EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("12/13/2026 11:00 "));
        EXPECT_EQ(dialog.TipText().toStdString(), PickDiagDataModel::kInitialTip);

        DiagControl<QPushButton>(d, IDOK)->click();
        // The result stays 0 until the dialog is closed with a button's id, so 0 here means that
        // OK was refused.
        EXPECT_EQ(d.result(), 0) << "nothing chosen: the dialog stays open";

        list->selectRow(0);
        // The tick is called by hand, so the test neither waits for a timer nor depends on its
        // interval. Selecting a row alone does not change the tip.
        dialog.OnTimer();
        EXPECT_EQ(dialog.TipText().toStdString(), dialog.Model().Rows()[0].detail);
        d.resize(470, 300);
        d.show();
        QImage picture = kv::ui::test::Render(d, 1.0);
        // A real tooltip is a window of its own and would be absent from a picture of the dialog.
        // A label in the tooltip's palette is drawn into the picture instead.
        QLabel tip(dialog.TipText());
        tip.setObjectName(QStringLiteral("pickerTip"));
        tip.setFrameShape(QFrame::Box);
        tip.setPalette(QToolTip::palette());
        tip.setAutoFillBackground(true);
        tip.setMargin(4);
        tip.adjustSize();
        QPainter painter(&picture);
        painter.drawImage(QPoint(200, 60), kv::ui::test::Render(tip, 1.0));
        // Painting on the image has to be finished before the image is saved.
        painter.end();
        SaveDiagPicture(picture, "diag_picker_tooltip.png");

        DiagControl<QPushButton>(d, IDOK)->click();
        closedWith = d.result();
    });
    dialog.DoModal();
    EXPECT_EQ(closedWith, IDOK);
    ASSERT_EQ(dialog.Model().Chosen().size(), 1U);
    // Row 0 is the first step record, whose second group of values is 40 and 60. The other step
    // record holds 2, so loading the wrong row would show here.
    EXPECT_EQ(dialog.Model().Chosen()[0].curves.A2, (std::vector<float>{40, 60}));
    const auto boxes = m_notifier.Boxes();
    // The one box comes from the first OK, with nothing selected; the second OK must not add
    // another.
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, "test: no record chosen");
}

// An older file: the whole lines in the list box; a double click loads the record.
TEST_F(DiagDialogsTest, PickerOfAnOlderFileShowsTheLines) {
    ASSERT_NO_FATAL_FAILURE(OpenFile(DgnHeader("JVP2.0", "OLD") +
                                     "SIG-C    3  3/ 3/2010 14: 5\r\n" + DgnValues() +
                                     "STEP     0  3/ 4/2010  9: 0\r\n" + DgnValues()));
    // The kinds are alternatives separated by a bar. Only the SIG-C record matches, so the STEP
    // record does not appear in the list.
    CPickDiagDataDlg dialog(m_file, "SIG-C|SIG-S|SIG-F", m_fileTag, Diagnostics().dgnFileKind);
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* list = DiagControl<QListWidget>(d, CPickDiagDataDlg::kIdListBox);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->isHidden());
        EXPECT_TRUE(DiagControl<QTableWidget>(d, CPickDiagDataDlg::kIdListView)->isHidden());
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("SIG-C    3  3/ 3/2010 14: 5"));
        // Emitting the signal by hand does not move the current row as a real double click would,
        // so the row is made current first.
        list->setCurrentRow(0);
        emit list->itemDoubleClicked(list->item(0));
    });
    dialog.DoModal();
    ASSERT_EQ(dialog.Model().Chosen().size(), 1U);
    EXPECT_EQ(dialog.Model().Chosen()[0].speed, 3);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Without the device's standard method, "Standard" is disabled and Apply writes "1"; Cancel
// writes nothing.
TEST_F(DiagDialogsTest, ExtendedSignaturePreference) {
    struct Case {
        const char* name;
        std::uint8_t optionConfig1;
        int button;
        const char* param3;  // after the dialog
        const char* smooth;
    };
    const std::vector<Case> cases{{"option clear, Apply", 0x00, IDOK, "1", "0"},
                                  {"option set, Apply", 0x02, IDOK, "0", "0"},
                                  {"Cancel", 0x02, IDCANCEL, "<none>", "<none>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own settings and runner. With shared settings, the values applied by
        // an earlier case would still be there when Cancel is checked for having written nothing.
        diag_test::DiagScratch scratch;
        kv::ui::ScriptedModalRunner runner;
        CExtSigPrefDlg dialog(scratch.Settings(), 30105, c.optionConfig1);
        runner.QueueResult(c.button, [&](QDialog& d) {
            auto* standard = DiagControl<QRadioButton>(d, CExtSigPrefDlg::kIdStandard);
            EXPECT_EQ(standard->isEnabled(), c.optionConfig1 != 0);
            EXPECT_EQ(standard->isChecked(), c.optionConfig1 != 0) << "30105: Standard";
            EXPECT_TRUE(DiagControl<QCheckBox>(d, CExtSigPrefDlg::kIdSmooth)->isChecked());
            EXPECT_TRUE(DiagControl<QCheckBox>(d, CExtSigPrefDlg::kIdDisplayResult)->isHidden());
            // Qt ignores click() on a disabled button, so with the option clear the other method
            // stays chosen and PARAM3 becomes "1"; with the option set, "Standard" is chosen and
            // it becomes "0".
            standard->click();  // refused when disabled
            DiagControl<QCheckBox>(d, CExtSigPrefDlg::kIdSmooth)->click();
            EXPECT_EQ(DiagControl<QPushButton>(d, IDOK)->text(), QStringLiteral("Apply"));
            DiagControl<QPushButton>(d, c.button)->click();
            EXPECT_EQ(d.result(), c.button);
        });
        dialog.DoModal();
        EXPECT_EQ(scratch.GetDiag("PARAM3"), c.param3);
        EXPECT_EQ(scratch.GetDiag("Smooth"), c.smooth);
    }
}

// All three boxes start cleared. Two are ticked and one is left, so the choice must follow the
// single boxes and not just the fact that OK was pressed.
TEST_F(DiagDialogsTest, SaveSignaturesChoice) {
    CSaveSignaturesDlg dialog;
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Save Signatures to File"));
        for (int id : {CSaveSignaturesDlg::kIdCurrent, CSaveSignaturesDlg::kIdSaved,
                       CSaveSignaturesDlg::kIdFactory}) {
            EXPECT_FALSE(DiagControl<QCheckBox>(d, id)->isChecked()) << id;
        }
        DiagControl<QCheckBox>(d, CSaveSignaturesDlg::kIdCurrent)->click();
        DiagControl<QCheckBox>(d, CSaveSignaturesDlg::kIdFactory)->click();
        DiagControl<QPushButton>(d, IDOK)->click();
    });
    dialog.DoModal();
    // The dialog object outlives its modal run, so the choice can still be read after closing.
    EXPECT_TRUE(dialog.Choice().current);
    EXPECT_FALSE(dialog.Choice().saved);
    EXPECT_TRUE(dialog.Choice().factory);
}

// "none" closes with an empty set; a cancelled device data file dialog keeps the dialog open;
// F1 asks for help context 91.
TEST_F(DiagDialogsTest, ChooseSignatureCurve) {
    SigRecordSetServices services;
    int dumpAsked = 0;
    // Returning no path plays the part of a user who cancels the file dialog; the counter shows
    // how often that dialog was asked for.
    services.dumpChooser = [&](const FileChoice&) -> std::optional<std::string> {
        ++dumpAsked;
        return std::nullopt;
    };
    std::vector<int> helps;
    CChooseSigCurveDlg dialog(
        nullptr, [&](int context) { helps.push_back(context); }, services);
    // The choice set before DoModal decides which radio button starts checked. The ids run along
    // with the choices: 1163 is choice 0 and 1168 is choice 5.
    dialog.m_choice = 5;
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Choose Signature Curve"));
        EXPECT_TRUE(DiagControl<QRadioButton>(d, 1168)->isChecked());
        // Choice 5 needs a file. As the chooser gives none, OK must leave the dialog open, ready
        // for another choice.
        DiagControl<QPushButton>(d, IDOK)->click();
        EXPECT_EQ(d.result(), 0) << "file dialog cancelled: still open";
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the help call has been made when the next line runs.
        QApplication::sendEvent(&d, &f1);
        DiagControl<QRadioButton>(d, 1163)->click();
        DiagControl<QPushButton>(d, IDOK)->click();
        EXPECT_EQ(d.result(), IDOK);
    });
    dialog.DoModal();
    // Still one: the second OK, with "none" chosen, does not ask for a file.
    EXPECT_EQ(dumpAsked, 1);
    EXPECT_EQ(helps, (std::vector<int>{91}));
    EXPECT_EQ(dialog.m_choice, 0);
    EXPECT_EQ(dialog.Result().source, 0);
    EXPECT_TRUE(dialog.Result().curves.A1.empty());
}

TEST_F(DiagDialogsTest, ResultGridWithMergedHeaders) {
    Diagnostics().dgnFileKind = DgnFileKind::Jvp21;
    // A set starts with the two ends of the spring range, followed by pairs of a friction and its
    // percentage. In the first set, 2.5 / (15 - 3) = 20.83 %, and 1 and 1.75 give 8.33 % and 14.58
    // % in the same way.
    CDiagResultDlg dialog(DiagDataKind::StandardSignature,
                          {15, 3, 2.5F, 20.83F, 1, 8.33F, 1.75F, 14.58F},
                          {16, 3.5F, 2.4F, 19.2F, 1.1F, 8.5F, 1.7F, 13.1F},
                          {7.5F, 3, 0.4F, 8.9F, 0.2F, 4.4F, 0.3F, 6.7F});
    // The numbers 2, 3 and 4 are the places of the three curves in the grid, counted after the two
    // header rows.
    dialog.SetColumnTexts(2, "Current", "12/13/2026 10:30", "psi");
    dialog.SetColumnTexts(3, "Saved", "12/01/2026 08:15", "psi");
    dialog.SetColumnTexts(4, "VALVE-7.dgn", "11/17/2026 14:05", "psi");
    // The text is taken before the dialog runs, so it does not depend on the grid having been
    // shown.
    const std::string csv = dialog.GridAsCsv();
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Standard Actuator Signature Result"));
        auto* grid = DiagControl<QTableWidget>(d, CDiagResultDlg::kIdGrid);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->rowCount(), 5);
        // In the upper header row, the cell at column 2 covers two columns, while the first
        // column's cell reaches down over both header rows. That leaves rows 2 to 4 for the three
        // curves.
        EXPECT_EQ(grid->columnSpan(0, 2), 2);
        EXPECT_EQ(grid->rowSpan(0, 0), 2);
        // Row 4 is the third curve. Its range of 7.5 and 3 and the percentage read N/A, but the
        // friction of 0.4 is still shown; the CSV line checked at the end has the same cells.
        EXPECT_EQ(grid->item(4, 2)->text(), QStringLiteral("N/A"));
        EXPECT_EQ(grid->item(4, 4)->text(), QStringLiteral("0.40"));
        d.show();
        SaveDiagPicture(kv::ui::test::Render(d, 1.0), "diag_result_signature.png");
    });
    dialog.DoModal();
    EXPECT_NE(csv.find("VALVE-7.dgn,11/17/2026 14:05,N/A,N/A,0.40,N/A"), std::string::npos);
}

// A step takes four values of a set, so the first curve has two steps, the second one and the
// third none. The grid is as long as the curve with the most steps requires.
TEST_F(DiagDialogsTest, StepResultAndInformationDialogs) {
    CDiagResultDlg result(DiagDataKind::StepTest, {0, 40, 38.5F, 1.2F, 40, 60, 59.9F, 0.5F},
                          {0, 40, 37.9F, 2.1F}, {});
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* grid = DiagControl<QTableWidget>(d, CDiagResultDlg::kIdGrid);
        // One header row and two blocks of four rows make 9, so the block of the second step
        // begins at row 5.
        EXPECT_EQ(grid->rowCount(), 9);
        EXPECT_EQ(grid->rowSpan(5, 0), 4);
        EXPECT_EQ(grid->item(5, 0)->text(), QStringLiteral("Step 2"));
        d.show();
        SaveDiagPicture(kv::ui::test::Render(d, 1.0), "diag_result_step.png");
    });
    result.DoModal();

    m_scratch.SetDiag("DisplaySigDataNAResult", "1");
    CDiagInfoDlg info;
    info.SetUnitTexts("psi");
    // The values go in as speed, two response times, friction, then the lower and the upper end of
    // the spring range. Friction is 1.234 / (15 - 3) = 10.3 %, the text expected in the label
    // below.
    info.SetCurrentColumn({2, 1.3F, 2.5F, 1.234F, 3, 15, 40});
    // A speed of 0 and response times of -1 stand for values this signature does not have, and
    // their cells stay blank in the CSV text.
    info.SetSignature1Column({0, -1, -1, 0.5F, 3, 7.5F, 0});
    info.SetSignature2Column({3, 1.1F, 2.2F, 1.1F, 3.2F, 15.5F, 40});
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Diagnostic Information"));
        EXPECT_EQ(DiagControl<QLabel>(d, 1219)->text(), QStringLiteral("10.3"));
        EXPECT_EQ(DiagControl<QLabel>(d, 1220)->text(), QStringLiteral("N/A"));
        EXPECT_EQ(DiagControl<QLabel>(d, 1217)->text(), QString());
        EXPECT_EQ(DiagControl<QLabel>(d, 1213)->text(), QStringLiteral("psi"));
        d.show();
        SaveDiagPicture(kv::ui::test::Render(d, 1.0), "diag_information.png");
    });
    info.DoModal();
    // A search by rfind from position 0 can match only at the very start, so this compares the
    // beginning of the text and leaves the rest free. A curve takes two cells, value and unit;
    // only the current signature shows its response time, although signature 2 was given one.
    EXPECT_EQ(info.AsCsv().rfind(",Current Signature,,Signature 1,,Signature 2,\r\n"
                                 "Speed,2,,,,3,\r\nResponse Open,1.3,s,,,,\r\n",
                                 0),
              0U);
}

// A device that holds nothing: the graph's dialogs reach none of its values here.
class EmptyDiagDevice final : public DiagDevice {
public:
    std::vector<std::uint8_t> Bytes(const char*) override { return {}; }
    double Number(const char*) override { return 0.0; }
    std::string Text(const char*) override { return {}; }
    // A written number is dropped, so a later Number still gives 0.
    void SetNumber(const char*, double) override {}
    int Send(int) override { return 1; }
};

// The graph's dialogs through its interface: the chooser's "none" empties a slot, a record set
// reaches the graph whole, and the two CSV texts come from the dialogs without showing them.
TEST_F(DiagDialogsTest, GraphDialogsBehindTheGraphsInterface) {
    EmptyDiagDevice device;
    // No real parent window is needed: the dialogs are run by the scripted runner, which finds its
    // queued actions whichever object opens them.
    GraphDialogWindows dialogs(nullptr, device);
    m_runner.QueueResult(IDOK, [](QDialog& d) {
        DiagControl<QRadioButton>(d, 1163)->click();
        DiagControl<QPushButton>(d, IDOK)->click();
    });
    // Choosing "none" and cancelling are different answers. The first gives a value whose flag
    // says that the slot is to be emptied, the second gives no value at all.
    const std::optional<ChosenCurves> none = dialogs.ChooseCurve(true);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->none);
    m_runner.QueueResult(IDCANCEL);
    EXPECT_FALSE(dialogs.ChooseCurve(true));

    // The fields are set to values unlike their defaults, so one that is not carried over shows
    // up. The number 1 for doubleActing must arrive as true.
    SigRecordSet set;
    set.source = 7;
    set.kind = "STEP";
    set.caption = "VALVE-7 - 12/13/2026 10:20";
    set.doubleActing = 1;
    set.upperSpring = 18;
    set.curves.A1 = {1, 2};
    const ChosenCurves chosen = ChosenCurvesOf(set);
    EXPECT_FALSE(chosen.none);
    EXPECT_EQ(chosen.kind, "STEP");
    EXPECT_EQ(chosen.caption, set.caption);
    EXPECT_TRUE(chosen.doubleActing);
    EXPECT_EQ(chosen.upperSpring, 18.0F);
    EXPECT_EQ(chosen.curves, set.curves);

    DiagInfoColumns columns;
    // Column 1 is left unset on purpose: its value cells stay blank in the expected text, but its
    // unit cells are still written, which keeps the columns aligned.
    columns[0] = DiagInfoColumn{2, 1.3F, 2.5F, 1.234F, 3, 15, 40};
    columns[2] = DiagInfoColumn{0, -1, -1, 0.5F, 3, 7.5F, 0};
    EXPECT_EQ(dialogs.InfoCsv("psi", columns),
              ",Current Signature,,Signature 1,,Signature 2,\r\n"
              "Speed,2,,,,,\r\n"
              "Response Open,1.3,s,,,,\r\n"
              "Response Closed,2.5,s,,,,\r\n"
              "Friction,1.23,psi,,psi,0.50,psi\r\n"
              "Friction %,10.3,%,,%,N/A,%\r\n"
              "Lower Spring Range,3.00,psi,,psi,N/A,psi\r\n"
              "Upper Spring Range,15.00,psi,,psi,N/A,psi\r\n");

    DiagAnalysis analysis;
    analysis.kind = 3;
    // Three values for hysteresis with dead band, then three for linearity, each in the order
    // largest, smallest, average. They belong to the middle curve, so the cells of the other two
    // stay blank.
    analysis.results[1] = {1, 0.5F, 0.75F, 2, 1, 1.5F};
    // The first field marks the column as present. Its caption "Saved" is not used in this table,
    // whose headings are fixed.
    analysis.columns[1] = {true, "Saved", "x", "%", false, 0, 0, false};
    EXPECT_EQ(dialogs.ResultCsv(analysis),
              ",,Current Curve,Selected Curve1,Selected Curve2\r\n"
              "Hyst+DB,Max(%),,1.000,\r\n"
              "Hyst+DB,Min(%),,0.500,\r\n"
              "Hyst+DB,Average(%),,0.750,\r\n"
              "Linearity,Max(%),,2.000,\r\n"
              "Linearity,Min(%),,1.000,\r\n"
              "Linearity,Average(%),,1.500,\r\n");
    analysis.kind = -1;
    EXPECT_EQ(dialogs.ResultCsv(analysis), "");
}

// The page's graph request opens the Diagnostic Graph with the request's kind and the page's
// current curves in its first slot.
TEST_F(DiagDialogsTest, PagesGraphRequestOpensTheGraph) {
    diag_test::FakeDiagDevice device;
    device.bytes["Pressure Units"] = {6};
    device.texts["Tag"] = "VALVE-07";
    // Four ramps of five points: the two halves of a step, with time beside position. The second
    // half starts at 60, where the first arrives after four increments of 5.
    Diagnostics().diagCurves = {diag_test::Ramp(5, 0, 1), diag_test::Ramp(5, 40, 5),
                                diag_test::Ramp(5, 0, 1), diag_test::Ramp(5, 60, -5)};
    DiagGraphRequest request;
    request.kind = 2;
    request.date = " 5/ 3/2026  9: 5";
    request.xTitle = "time";
    request.yTitle = "position";
    // Both start at -1, which neither can have once the action has run, so a graph that never
    // opened fails the checks below.
    int shownKind = -1;
    int points = -1;
    m_runner.QueueResult(IDOK, [&](QDialog& shown) {
        // ShowGraph creates the dialog itself, so the action is the test's only access to it; the
        // values are copied out while it is open.
        auto* graph = dynamic_cast<CDiagGraphDlg*>(&shown);
        ASSERT_NE(graph, nullptr);
        shownKind = graph->Model().Slot(0).kind;
        points = graph->Graph().CurvePointCount(0);
    });
    PageDialogWindows dialogs(nullptr, device);
    dialogs.ShowGraph(request);
    EXPECT_EQ(m_runner.Records().size(), 1U);
    EXPECT_EQ(shownKind, 2);
    // Five is the length of one half, so curve 0 of the graph holds a single half and not both
    // joined together.
    EXPECT_EQ(points, 5);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

}  // namespace kv::appkit::diag_dialogs_test
