// The program's diagnostic dialogs offscreen: the Extended Signature Preference over the bound
// firmware and option byte, the information dialog and the result grid of each kind, the curve
// chooser (a cancelled record pick keeps it open, F1 asks for topic 110) and the record picker
// with its first tip, pop-up and list box. The pictures are kept for people to look at.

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
#include <QToolTip>

#include "DgnTestFiles.h"
#include "Jvp2xrDiagFixture.h"
#include "Screenshots.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "helpers/Jvp2xrBound.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2xr::diag_dialogs_test {

namespace ak = kv::appkit;
namespace files = kv::appkit::dgn_test_files;

template <class T>
T* Control(QWidget& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

void SavePicture(const QImage& image, const char* name) {
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + QStringLiteral("/") + QString::fromLatin1(name)));
}

// For use inside a runner callback, while the dialog is open: it is shown first so that its layout
// is done before it is rendered.
void SaveShown(QDialog& dialog, const char* name) {
    dialog.show();
    SavePicture(kv::ui::test::Render(dialog, 1.0), name);
}

// Runs the diagnostic dialogs without a person: m_runner supplies the modal results and calls back
// into the open dialog. m_file is a member so that it outlives the picker dialogs, which the tests
// hold as locals and which are given the file to read.
class Jvp2xrDiagDialogsTest : public test::Jvp2xrDiagScratch {
protected:
    // Opens `text` (a whole file) for reading as the program does.
    void OpenFile(const std::string& text) {
        // The scripted chooser answers with the path just written, so the file goes through the
        // program's own open routine, which also gets m_fileTag to fill. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE, as an ASSERT here ends only this helper.
        const std::filesystem::path path = Scratch("picked.dgn");
        WriteFile(path, text);
        files::ScriptedDgnChooser chooser;
        chooser.answer = path.string();
        std::string chosen;
        ASSERT_EQ(ak::OpenDiagnosticDataFile(m_file, false, chooser, chosen, m_fileTag, "", 0), 1);
    }

    kv::ui::ScriptedModalRunner m_runner;
    ak::DgnFile m_file;
    std::string m_fileTag;
};

// Dual sensor: "High Resolution" with "Standard" disabled, Apply writes "1" whatever the file
// held; single sensor without the key: "Standard" at 30105, "High Resolution" at 30106; a Smooth
// of "yes" shows the box unchecked.
TEST_F(Jvp2xrDiagDialogsTest, ExtendedSignaturePreference) {
    struct Case {
        const char* name;
        std::uint8_t optionConfig1;
        std::uint16_t firmware;
        const char* param3;  // in the file before; null: none
        // Null leaves the file without the key, and the box then starts checked, as it does for
        // "1".
        const char* smooth;
        bool highResolution;
        bool standardEnabled;
        bool smoothChecked;
        const char* written;
    };
    const std::vector<Case> cases{
        {"dual sensor", 0x00, 30105, "0", nullptr, true, false, true, "1"},
        {"single, 30105", 0x02, 30105, nullptr, "1", false, true, true, "0"},
        {"single, 30106", 0x02, 30106, nullptr, "yes", true, true, false, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)kv::platform::WritePrivateProfileString("JVP2XR", "PARAM3", c.param3,
                                                      kv::devframework::GetSettingsPath());
        (void)kv::platform::WritePrivateProfileString("JVP2XR", "Smooth", c.smooth,
                                                      kv::devframework::GetSettingsPath());
        // Both values are in place before the dialog is constructed. 0x02 stands for a single
        // sensor, and between 30105 and 30106 the choice made without a key changes.
        BoundBytes("OptionConfig")[1] = c.optionConfig1;
        Jvp2xr().firmwareNumber = c.firmware;
        CExtSignaturePrefDlg dialog;
        m_runner.QueueResult(IDOK, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Extended Signature Preference"));
            auto* standard = Control<QRadioButton>(d, ak::CExtSigPrefDlg::kIdStandard);
            auto* high = Control<QRadioButton>(d, ak::CExtSigPrefDlg::kIdHighResolution);
            EXPECT_EQ(high->isChecked(), c.highResolution);
            EXPECT_EQ(standard->isEnabled(), c.standardEnabled);
            EXPECT_EQ(Control<QCheckBox>(d, ak::CExtSigPrefDlg::kIdSmooth)->isChecked(),
                      c.smoothChecked);
            // Only the dual sensor case disables "Standard", so the picture is saved once, from
            // that case.
            if (!c.standardEnabled) {
                SaveShown(d, "jvp2xr_ext_signature_preference.png");
            }
            Control<QPushButton>(d, IDOK)->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(GetXr("PARAM3"), c.written);
        // OK writes a plain digit whatever was there: a missing Smooth becomes "1" and "yes"
        // becomes "0".
        EXPECT_EQ(GetXr("Smooth"), c.smoothChecked ? "1" : "0");
    }
}

TEST_F(Jvp2xrDiagDialogsTest, InformationAndResultGrids) {
    SetBound<std::uint8_t>("PresUnits", 6);
    Jvp2xr().firmwareNumber = 30105;
    CDiagInfoDlg info;
    info.SetUnitTexts("psi");
    // The last three figures before the final 0 give the 12.5 checked below: 1.5 over the span
    // from 6 to 18 is 1.5 / 12, or 12.5 percent.
    info.SetCurrentColumn({3, 1.2F, 1.4F, 1.5F, 6, 18, 0});
    info.SetSignature1Column({0, -1, -1, 2.25F, 20, 24, 0});
    info.SetSignature2Column({5, 0.9F, 1.1F, 1.1F, 5, 15, 30});
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Diagnostic Information"));
        EXPECT_EQ(Control<QLabel>(d, 1219)->text(), QStringLiteral("12.5"));
        EXPECT_EQ(Control<QLabel>(d, 1220)->text(), QStringLiteral("N/A"));
        EXPECT_EQ(Control<QLabel>(d, 1199)->text(), QString());
        EXPECT_EQ(Control<QLabel>(d, 1214)->text(), QStringLiteral("psi"));
        SaveShown(d, "jvp2xr_diag_information.png");
    });
    info.DoModal();

    // The percentages are passed in ready made: 2.5 over 18 - 6 is 20.83, and 0.4 over 24 - 20 is
    // 10. The 18 that starts the first list is expected in column 2 as 18.00.
    CDiagnosticsResultDlg signature(ak::DiagDataKind::StandardSignature,
                                    {18, 6, 2.5F, 20.83F, 1, 8.33F, 1.75F, 14.58F},
                                    {24, 20, 0.4F, 10, 0.2F, 5, 0.3F, 7.5F}, {});
    signature.SetColumnTexts(2, "Current", "12/13/2026 10:30", "psi");
    signature.SetColumnTexts(3, "Saved", "12/01/2026 08:15", "psi");
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Standard Actuator Signature Result"));
        auto* grid = Control<QTableWidget>(d, ak::CDiagResultDlg::kIdGrid);
        EXPECT_EQ(grid->item(3, 2)->text(), QStringLiteral("N/A"));
        EXPECT_EQ(grid->item(2, 2)->text(), QStringLiteral("18.00"));
        SaveShown(d, "jvp2xr_result_signature.png");
    });
    signature.DoModal();

    // Written before the dialog is made, because the row label T63(s) takes its number from this
    // setting.
    SetXr("StepResponseTime", "63");
    CDiagnosticsResultDlg step(ak::DiagDataKind::StepTest,
                               {0, 40, 1.5F, 2, 40, 60, 1.25F, 0.5F, 60}, {0, 40, 1.7F, 1.2F}, {});
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* grid = Control<QTableWidget>(d, ak::CDiagResultDlg::kIdGrid);
        EXPECT_EQ(grid->rowCount(), 10);
        EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("T63(s)"));
        // Nine values and a row above them make ten rows, so the last value, 60, stands in row 9.
        EXPECT_EQ(grid->item(9, 2)->text(), QStringLiteral("60.000"));
        EXPECT_EQ(grid->rowSpan(5, 0), 4);
        SaveShown(d, "jvp2xr_result_step.png");
    });
    step.DoModal();

    CDiagnosticsResultDlg ramp(ak::DiagDataKind::RampTest, {1, 0.5F, 0.75F, 2, 1, 1.5F},
                               {1, 2, 3, 4, 5}, {0.9F, 0.4F, 0.6F, 1.8F, 0.9F, 1.2F});
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* grid = Control<QTableWidget>(d, ak::CDiagResultDlg::kIdGrid);
        EXPECT_EQ(grid->rowCount(), 7);
        // The second list has five values where the others have six, and its cell in row 1 is
        // expected empty. The third list goes to column 4, where 0.9 reads 0.900.
        EXPECT_EQ(grid->item(1, 3)->text(), QString());
        EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("0.900"));
        SaveShown(d, "jvp2xr_result_ramp.png");
    });
    ramp.DoModal();
}

// A record pick that is cancelled leaves the chooser open with its choice; F1 asks for 110.
TEST_F(Jvp2xrDiagDialogsTest, ChooserStaysOpenWhenThePickIsCancelled) {
    const std::filesystem::path path = Scratch("valve.dgn");
    WriteFile(path,
              files::DgnHeader("JVP2.1", "FV-101") + files::kStepRecordLine + files::DgnValues());
    files::ScriptedDgnChooser chooser;
    chooser.answer = path.string();
    // Both outside steps are replaced: the file chooser answers with the scratch file, and the
    // record pick counts its calls and gives nullopt, which the dialog takes as cancelled.
    ak::SigRecordSetServices services;
    services.dgnChooser = &chooser;
    int picks = 0;
    services.pickRecord = [&](ak::DgnFile&, const std::string&,
                              const std::string&) -> std::optional<ak::DgnRecord> {
        ++picks;
        return std::nullopt;
    };
    std::vector<int> helps;
    CChooseSignatureCurveDlg dialog(
        nullptr, [&](int context) { helps.push_back(context); }, services);
    m_runner.QueueResult(IDCANCEL, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Choose Signature Curve"));
        Control<QRadioButton>(d, 1170)->click();
        SaveShown(d, "jvp2xr_choose_signature_curve.png");
        Control<QPushButton>(d, IDOK)->click();
        EXPECT_EQ(d.result(), 0) << "pick cancelled: still open";
        EXPECT_TRUE(Control<QRadioButton>(d, 1170)->isChecked());
        // Sent straight to the dialog and handled before sendEvent returns, so it does not depend
        // on which widget has the focus.
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&d, &f1);
        Control<QPushButton>(d, IDCANCEL)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(helps, std::vector<int>{kChooseSignatureCurveHelp});
}

// A kind 4 file: the list view takes two rows in single mode and OK refuses them; the first tip,
// then a row's pop-up text at the next tick.
TEST_F(Jvp2xrDiagDialogsTest, PickerListViewWithItsPopUp) {
    // The step record is written first, so it is row 0, and the SIG-C record is row 1.
    ASSERT_NO_FATAL_FAILURE(OpenFile(
        files::DgnHeader("JVP2.1", "FV-101") + files::kStepRecordLine + files::DgnValues() +
        files::DgnRecordLine("SIG-C", "12/13/2026 10:25", {{26, "30105"}, {35, "8"}}) +
        files::DgnValues()));
    // The kinds to offer are one string separated by bars. The last argument is false here, for
    // single mode, and true in the list box test below.
    CPickDiagDataDlg dialog(m_file, "SIG-C|SIG-S|SIG-F|SIG-EXT|SIG-POS|STEP", m_fileTag, false);
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* list = Control<QTableWidget>(d, ak::CPickDiagDataDlg::kIdListView);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->isHidden());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("FV-101 -- Pick Signature Data"));
        EXPECT_EQ(dialog.TipText(), QString::fromLatin1(kPickFirstTip));
        list->selectAll();
        Control<QPushButton>(d, IDOK)->click();
        // result() stays 0 until something ends the dialog, so 0 shows that OK was refused.
        EXPECT_EQ(d.result(), 0);
        // Starts again from nothing, so that only row 0, the step record, is selected at the
        // second OK.
        list->clearSelection();
        list->selectRow(0);
        // Called by hand in place of a timer tick, so the tip changes at once and no time has to
        // pass.
        dialog.OnTimer();
        EXPECT_EQ(dialog.TipText().toStdString(), dialog.Model().Rows()[0].detail);
        d.resize(470, 300);
        d.show();
        QImage picture = kv::ui::test::Render(d, 1.0);
        // The pop-up is not part of the rendered dialog, so a label in tooltip colours is drawn
        // onto the picture at 190, 60 to show how the two look together.
        QLabel tip(dialog.TipText());
        tip.setFrameShape(QFrame::Box);
        tip.setPalette(QToolTip::palette());
        tip.setAutoFillBackground(true);
        tip.setMargin(4);
        tip.adjustSize();
        QPainter painter(&picture);
        painter.drawImage(QPoint(190, 60), kv::ui::test::Render(tip, 1.0));
        // The painter is still in scope, so it has to let go of the image here, before the image
        // is saved.
        painter.end();
        SavePicture(picture, "jvp2xr_picker_popup.png");
        Control<QPushButton>(d, IDOK)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Told(), std::vector<std::string>{ak::PickDiagDataModel::kOneGroupOnly});
    ASSERT_EQ(dialog.Model().Chosen().size(), 1U);
    EXPECT_EQ(dialog.Model().Chosen()[0].recordKind, "STEP");
}

TEST_F(Jvp2xrDiagDialogsTest, PickerListBoxOfAnOlderFile) {
    // A file marked JVP2.0 is listed in the list box, not the list view, with the record lines as
    // they stand in the file, less the line end.
    ASSERT_NO_FATAL_FAILURE(OpenFile(files::DgnHeader("JVP2.0", "FV-101") +
                                     "SIG-C    8 12/13/2026 10:20\r\n" + files::DgnValues() +
                                     "SIG-S   12 12/13/2026 10:30\r\n" + files::DgnValues()));
    CPickDiagDataDlg dialog(m_file, "SIG-C|SIG-S|SIG-F", m_fileTag, true);
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* list = Control<QListWidget>(d, ak::CPickDiagDataDlg::kIdListBox);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->isHidden());
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("SIG-S   12 12/13/2026 10:30"));
        // Selects both rows, which the list box allows here, but the chosen records have to be of
        // one kind: SIG-C together with SIG-S is refused with kSameType.
        list->selectAll();
        d.resize(470, 300);
        SaveShown(d, "jvp2xr_picker_list_box.png");
        Control<QPushButton>(d, IDOK)->click();
        EXPECT_EQ(d.result(), 0) << "two kinds: refused";
        list->clearSelection();
        list->item(0)->setSelected(true);
        Control<QPushButton>(d, IDOK)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Told(), std::vector<std::string>{ak::PickDiagDataModel::kSameType});
    ASSERT_EQ(dialog.Model().Chosen().size(), 1U);
    // Row 0 is the SIG-C record, and its speed is the number that follows the kind in the record
    // line, 8; the SIG-S line would give 12.
    EXPECT_EQ(dialog.Model().Chosen()[0].speed, 8);
}

}  // namespace kv::jvp2xr::diag_dialogs_test
