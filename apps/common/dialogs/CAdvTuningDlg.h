#pragma once
// The Advanced Tuning Parameters dialog over AdvancedTuningModel: the eight parameters of the
// shown PID slot, the slot box "0" to "7", and the hidden stroke time with its direction. OK and
// Cancel both give the current variables their opening values back; OK then checks the set and
// stays open on the first failure. F1 does nothing. UI thread only.

#include <array>
#include <functional>
#include <optional>

#include "dialogs/DialogBase.h"
#include "positioner/AdvancedTuningModel.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kv::appkit {

// What differs between the programs' dialogs.
struct AdvTuningOptions {
    // The PID slot box and the four gains; without them the dialog edits the five advanced
    // values of the caller's page and checks only those.
    bool withSlots = true;
    bool strokeTimeShown = false;  // the stroke time and its three directions
    // Shown after an accepted OK with a stroke time other than 0; none: no note.
    const char* strokeTimeNote = nullptr;
    int helpTopic = 0;  // F1; 0 does nothing
    std::function<void(int topic)> showHelp;
    // OK and Cancel write no PID variable: they put back only the opening slot and, when
    // another slot is shown, the opening values, which OK then checks and hands back.
    bool closeRestoresSlotOnly = false;
    int okButtonId = IDOK;  // the visible OK's control id
};

class CAdvTuningDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 202;
    // P, I, D, Padj, dead zone, beta, position compensation, boost, stroke time.
    static constexpr std::array<int, 9> kIdEdits{1080, 1081, 1082, 1083, 1084,
                                                 1085, 1086, 1093, 1087};
    static constexpr std::array<int, 3> kIdDirections{1193, 1194, 1195};
    static constexpr int kIdSlot = 1353;

    CAdvTuningDlg(TuningVariables& variables, const TuningValues& values, bool editable,
                  QWidget* parent = nullptr, AdvTuningOptions options = {});

    AdvancedTuningModel& Model() { return m_model; }
    void OnSelChangeSlot(int slot);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ShowValues();
    bool ReadValues();
    void EnableEdits();

    AdvancedTuningModel m_model;
    AdvTuningOptions m_options;
    std::array<QLineEdit*, 9> m_edits{};
    std::array<QRadioButton*, 3> m_directions{};
    QComboBox* m_slot;
};

// Runs the dialog modally; the values after OK while still editable, else none.
std::optional<TuningValues> RunAdvancedTuning(TuningVariables& variables,
                                              const TuningValues& values, bool editable,
                                              QWidget* parent, AdvTuningOptions options = {});

}  // namespace kv::appkit
