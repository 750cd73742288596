#pragma once
// The procedure step dialog: a clue line, a status line, the password edit of step 1, the
// "No"/"Yes" choice of step 2, Cancel and Continue, over ProcedureStepModel. Continue runs the
// next step and closes the dialog with IDOK after the last; Cancel closes it with IDCANCEL
// while Cancel is enabled. UI thread only: a step's action blocks the window while it runs.

#include "dialogs/DialogBase.h"
#include "maintenance/ProcedureStepModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::pallas {

class CProcedureStepDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 219;
    static constexpr int kIdHelp = 1358;
    static constexpr int kIdCancel = 1356;
    static constexpr int kIdContinue = 1357;
    static constexpr int kIdClue = 1359;
    static constexpr int kIdStatus = 1360;
    static constexpr int kIdEdit = 1361;
    static constexpr int kIdCombo = 1406;

    explicit CProcedureStepDlg(QWidget* parent = nullptr);

    ProcedureStepModel& Model() { return m_model; }
    void OnContinue();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Show(const ProcedureStepView& view);
    void HandOver();

    ProcedureStepModel m_model;
    QLabel* m_clue;
    QLineEdit* m_edit;
    QLabel* m_status;
    QComboBox* m_combo;
    QPushButton* m_cancel;
    QPushButton* m_continue;
};

}  // namespace kv::pallas
