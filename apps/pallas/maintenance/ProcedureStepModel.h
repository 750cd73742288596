#pragma once
// The procedure step dialog without its window: which step runs, what the caption, the clue and
// status lines show, which of the edit and the combo box are visible and whether Continue and
// Cancel may be pressed. The dialog sets it up (SetSteps and the options), calls Start when it
// opens and Continue for each press, and shows the state; tests drive it directly. UI thread
// only: a step's action runs on the caller's thread.

#include <functional>
#include <span>
#include <string>

#include "maintenance/ProcedureSteps.h"

namespace kv::pallas {

struct ProcedureStepView {
    std::string caption;
    std::string clue;
    std::string status;
    bool editVisible = false;
    bool comboVisible = false;
    bool continueEnabled = false;
    bool cancelEnabled = false;
};

class ProcedureStepModel {
public:
    // The edit's length limit.
    static constexpr int kEditLimit = static_cast<int>(kPasswordChars);

    void SetSteps(std::span<ProcedureStep_t> steps) { m_steps = steps; }
    void SetEditShown(bool shown) { m_editShown = shown; }
    void SetPasswordChar(char c) { m_passwordChar = c; }
    void SetNoCancelOnLastStep(bool on) { m_noCancelOnLastStep = on; }
    void SetComboShownOnStep2(bool shown) { m_comboShownOnStep2 = shown; }
    void SetUserData(void* data) { m_userData = data; }
    void Configure(const ProcedureSetup& setup, void* page);

    // Called before and after each step's action, so the window shows the state meanwhile.
    void SetShowState(std::function<void(const ProcedureStepView&)> show) {
        m_show = std::move(show);
    }
    // What the user entered; the dialog hands them over before Start and Continue.
    void SetEditText(const std::string& text) { m_editText = text.substr(0, kPasswordChars); }
    void SetComboSelection(int index) { m_comboSelection = index; }

    // The dialog opens: edit cleared, combo on "No", step 1 runs.
    void Start();
    // Continue: the next step runs; false when the last step was done (the dialog closes).
    bool Continue();

    const ProcedureStepView& View() const { return m_view; }
    int CurrentStep() const { return m_current; }
    char PasswordChar() const { return m_passwordChar; }
    const std::string& EditText() const { return m_editText; }
    int ComboSelection() const { return m_comboSelection; }

private:
    void RunStep();
    void Show();

    std::span<ProcedureStep_t> m_steps;
    bool m_editShown = false;
    char m_passwordChar = 0;
    bool m_noCancelOnLastStep = false;
    bool m_comboShownOnStep2 = false;
    void* m_userData = nullptr;
    std::function<void(const ProcedureStepView&)> m_show;
    std::string m_editText;
    int m_comboSelection = 0;
    int m_current = 0;
    ProcedureStepView m_view;
};

}  // namespace kv::pallas
