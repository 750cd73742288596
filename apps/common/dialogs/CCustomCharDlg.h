#pragma once
// The Custom Characterization dialog: the caller's 20-byte curve as eleven columns of input
// signal and position (the end points fixed at 0 and 100 %), in a table and in a graph the user
// edits with the mouse (a left click near a point drags it, elsewhere adds one; a right click
// deletes). A position cell that loses the focus applies its column. OK checks the segments
// (sCUS1..sCUS4, each answered OK to go on or Cancel to stay), asks the save question and writes
// the curve into the caller's bytes; Cancel, or Cancel to the save question, leaves them as they
// were. "Capture to Clipboard" puts the dialog's picture on the clipboard. Read-only (the
// default) shows the curve and OK writes nothing. The caller keeps the curve alive while the
// dialog runs. UI thread only.

#include <array>
#include <functional>
#include <string>

#include "CurveEditModel.h"
#include "dialogs/DialogBase.h"
#include "positioner/Characterization.h"

class QGridLayout;
class QLineEdit;

namespace kv::curveforge {
class CurveGraph;
}

namespace kv::appkit {

struct CustomCharOptions {
    // After every normalisation the focus goes to the first interior input cell, text selected.
    bool focusFirstEdit = true;
    std::string saveQuestion = curveforge::CurveEditModel::kSaveQuestion;
    // Every byte after the end pair becomes 255 (else only the pairs up to the ninth carry it).
    bool fillAfterEndPair = false;
    // After a saved OK, with the caller's bytes already holding the new curve (the program
    // writes it to the device); the dialog then closes with OK whatever the device said.
    std::function<void(const CustomCurve& curve)> afterSave{};
    // F1's help context; 0: F1 does nothing.
    int helpContext = 0;
    std::function<void(int context)> showHelp{};
};

class CCustomCharDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 162;
    static constexpr int kColumns = curveforge::CurveColumns::kCount;
    static constexpr std::array<int, kColumns> kIdInput{1112, 1095, 1096, 1097, 1098, 1100,
                                                        1102, 1104, 1106, 1108, 1110};
    static constexpr std::array<int, kColumns> kIdPosition{1113, 1091, 1092, 1093, 1099, 1101,
                                                           1103, 1105, 1107, 1109, 1111};
    static constexpr int kIdCapture = 1178;

    explicit CCustomCharDlg(CustomCurve& curve, QWidget* parent = nullptr,
                            CustomCharOptions options = {});
    ~CCustomCharDlg() override;

    bool readOnly = true;

    const curveforge::CurveEditModel& Model() const { return m_model; }
    void OnCaptureToClipboard();

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void BuildTable(QGridLayout& grid);
    void SetTabOrder(QWidget* ok, QWidget* cancel, QWidget* capture);
    void ShowColumns();
    void FocusFirstEdit();
    void OnPointsChanged();
    // The typed column: false when a cell does not hold a number (reported, focus back).
    bool ApplyTableRow(int column);
    bool CommitFocusedCell();
    bool Ask(const std::string& text);

    CustomCurve& m_curve;
    CustomCharOptions m_options;
    curveforge::CurveEditModel m_model;
    curveforge::CurveGraph* m_graph = nullptr;
    std::array<QLineEdit*, kColumns> m_inputCells{};
    std::array<QLineEdit*, kColumns> m_positionCells{};
    // A column is being applied: the focus changes it makes (its message box, the move to the
    // first cell) do not apply a column again.
    bool m_applying = false;
};

}  // namespace kv::appkit
