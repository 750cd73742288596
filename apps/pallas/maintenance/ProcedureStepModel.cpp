/*
 * Walks a procedure's step table by a 1-based position: Start resets the input and runs step 1,
 * and Continue advances until the table is used up. RunStep publishes the view before and after
 * the step's action, with both buttons disabled in between. The action's return value is not
 * looked at, so its outcome reaches the window only through clueAfter.
 */
#include "maintenance/ProcedureStepModel.h"

namespace kv::pallas {

void ProcedureStepModel::Configure(const ProcedureSetup& setup, void* page) {
    SetSteps(setup.steps);
    SetEditShown(setup.showEdit);
    SetPasswordChar(setup.passwordChar);
    SetNoCancelOnLastStep(setup.noCancelOnLastStep);
    SetComboShownOnStep2(setup.showComboOnStep2);
    SetUserData(setup.pageAsUserData ? page : nullptr);
}

void ProcedureStepModel::Start() {
    m_editText.clear();
    m_comboSelection = 0;
    m_view.editVisible = m_editShown;
    m_view.comboVisible = false;
    m_current = 1;
    if (!m_steps.empty()) {
        RunStep();
    }
}

bool ProcedureStepModel::Continue() {
    if (m_current >= static_cast<int>(m_steps.size())) {
        return false;
    }
    // The combo box belongs to step 2; the edit to step 1, though step 2's action still reads
    // what was typed there.
    m_view.comboVisible = m_current == 1 && m_comboShownOnStep2;
    ++m_current;
    RunStep();
    m_view.editVisible = false;
    Show();
    return true;
}

void ProcedureStepModel::RunStep() {
    ProcedureStep_t& step = m_steps[static_cast<std::size_t>(m_current - 1)];
    m_view.caption = step.title;
    m_view.clue = step.clue;
    m_view.status = step.status;
    m_view.continueEnabled = false;
    m_view.cancelEnabled = false;
    Show();
    if (step.callback != nullptr) {
        ProcedureStepArgs_t args{m_userData, m_comboSelection, m_editText};
        step.callback(&args);
    }
    // Read only after the callback, which may just have rewritten clueAfter.
    m_view.clue = step.clueAfter;
    m_view.status = step.statusAfter;
    m_view.continueEnabled = true;
    // With four steps and the option set, Cancel stays off at m_current 4, while Continue is
    // enabled for the closing press.
    m_view.cancelEnabled =
        !(m_noCancelOnLastStep && m_current == static_cast<int>(m_steps.size()));
    Show();
}

void ProcedureStepModel::Show() {
    if (m_show) {
        m_show(m_view);
    }
}

}  // namespace kv::pallas
