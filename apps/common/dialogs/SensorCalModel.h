#pragma once
// The Sensor Calibration dialog without its window: the prompt and units texts the caller sets,
// the entered value, and which end the user chose. "Set as Low Value" and "Set as High Value"
// take the entry only when it reads as a number. Pure logic; UI thread like its dialog.

#include <string>

namespace kv::appkit {

class SensorCalModel {
public:
    enum Result { kNone = 0, kLow = 1, kHigh = 2 };

    std::string prompt = "Signal Value";
    std::string units;
    bool disableHigh = false;  // "Set as High Value" off when the dialog opens

    // The entry as the chosen end; false (nothing taken) when it is not a number.
    bool Choose(const std::string& entry, Result end);
    float Value() const { return m_value; }
    Result GetResult() const { return m_result; }

private:
    float m_value = 0.0F;
    Result m_result = kNone;
};

}  // namespace kv::appkit
