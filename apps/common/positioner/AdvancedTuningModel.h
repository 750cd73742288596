#pragma once
// The Advanced Tuning Parameters dialog without widgets: the parameter set of the current PID
// slot, browsing the stored sets of slots 0 to 7 through "PIDData Selector" and the per-slot
// variables, editing only while the caller allows it and slot 0 is shown, and the closing step
// that gives every current variable back its value from the opening. The checks of the set are
// ValidateTuning. UI thread only, like the device variables.

#include <optional>
#include <string_view>

#include "positioner/TuningValues.h"

namespace kv::appkit {

inline constexpr int kTuningSlotCount = 8;

// A refused parameter set: the text symbol of the program's library, or a fixed text.
struct TuningCheckFailure {
    const char* symbol = nullptr;
    const char* fixedText = nullptr;
    friend bool operator==(const TuningCheckFailure&, const TuningCheckFailure&) = default;
};

// The ten checks in order; the first failure, none when the set is accepted. The first five
// (P, I, D, Padj and their sum) are ValidateGains, the other five (Beta, boost, dead zone,
// position compensation, stroke time) ValidateAdvancedParameters.
std::optional<TuningCheckFailure> ValidateTuning(const TuningValues& values);
std::optional<TuningCheckFailure> ValidateGains(const TuningValues& values);
std::optional<TuningCheckFailure> ValidateAdvancedParameters(const TuningValues& values);
// The dead zone's entry as a number: its leading number, 0 when it has none (so empty is 0).
double DeadZoneFromText(std::string_view text);

class AdvancedTuningModel {
public:
    // Remembers "PIDData Selector" and `values` as the opening state.
    AdvancedTuningModel(TuningVariables& variables, const TuningValues& values, bool editable);

    int Slot();
    // The edits, the stroke time and its direction may be changed.
    bool EditsEnabled();
    // Still editable after closing: the caller takes the values back only then.
    bool Editable() const { return m_editable; }
    const TuningValues& Values() const { return m_values; }
    void SetValues(const TuningValues& values) { m_values = values; }

    // Shows slot `slot`: the selector and the eight visible values from the slot's variables.
    // False (nothing changed) when it is the slot already shown.
    bool SelectSlot(int slot);
    // The closing step of OK and Cancel: the editable flag stays only on slot 0, and every
    // current variable gets its opening value back.
    void Close();
    // The closing step that writes no PID variable: "PIDData Selector" gets the opening slot
    // back and, when another slot is shown, the values become the opening ones again. True
    // when another slot was shown.
    bool ReturnToOpeningSlot();

private:
    TuningVariables& m_variables;
    TuningValues m_values;
    TuningValues m_opening;
    int m_openingSlot;
    bool m_editable;
};

}  // namespace kv::appkit
