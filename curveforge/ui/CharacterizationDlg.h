#pragma once
// "Characterization Dialog": edits a valve's characterization curve as a table of eleven columns
// and as a graph, validates it on OK and writes it back into the point list that GetPoints hands
// to the host. Read-only mode shows the curve with only "Capture to Clipboard" and "Close".
// Message boxes go through the notifier with the dialog's caption. Owned by the editor object;
// UI thread only.

#include <QDialog>
#include <array>
#include <optional>
#include <string>

#include "CurveEditModel.h"
#include "kv/curveforge/CCurveEditObj.h"

class QLineEdit;
class QPushButton;

namespace kv::curveforge {

class CurveGraph;

class CharacterizationDlg final : public QDialog, public ICurvePoints {
    Q_OBJECT

public:
    CharacterizationDlg();
    ~CharacterizationDlg() override;

    unsigned char* GetPoints(int* length) override;
    PointList& Points() { return m_model.Points(); }

    void SetReadOnly(bool readOnly) { m_model.SetReadOnly(readOnly); }
    void SetCaption(std::string caption) { m_caption = std::move(caption); }
    const std::string& Caption() const { return m_caption; }

    // Starts a showing from the point list and runs the dialog modally over `parent`; the
    // dialog's result code.
    int Edit(QWidget* parent);

    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int kColumns = CurveColumns::kCount;

    void BuildLayout();
    void OnInitDialog();
    void ShowColumns();
    // A cell that lost the focus: false when it does not hold a number (reported, focus back).
    bool CheckInputCell(int column);
    bool ApplyTableRow(int column);
    bool CommitFocusedCell();
    std::optional<float> ReadNumber(QLineEdit* cell);
    void OnCustomLinearization();
    void OnCaptureToClipboard();
    bool Ask(const std::string& text);

    CurveEditModel m_model;
    std::string m_caption = "Orlent JVp4000";
    CurveGraph* m_graph = nullptr;
    std::array<QLineEdit*, kColumns> m_inputCells{};
    std::array<QLineEdit*, kColumns> m_positionCells{};
    QPushButton* m_capture = nullptr;
    QPushButton* m_custom = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_reporting = false;  // a number message is up: its focus changes are not checked again
};

}  // namespace kv::curveforge
