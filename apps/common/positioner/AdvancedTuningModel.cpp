/*
 * Checks a set of tuning values and lets a caller browse the sets stored per slot, reading them
 * through the device variables. The checks run in a fixed order and hand back the first refusal,
 * so a caller has one text to show at a time. The model keeps the values on show apart from those
 * it was built with. Picking a slot moves the selector variable and refills the former; Close and
 * ReturnToOpeningSlot fall back on the latter. The slot is not cached: each question about it
 * reads the selector again.
 */
#include "positioner/AdvancedTuningModel.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace kv::appkit {

namespace {

constexpr char kTuningSelector[] = "PIDData Selector";

struct AdvTuningRange {
    int low, high;
    const char* symbol;
};
constexpr AdvTuningRange kAdvPRange{0, 5000, "sCL2_3"};
constexpr AdvTuningRange kAdvIRange{0, 1000, "sCL2_4"};
constexpr AdvTuningRange kAdvDRange{0, 200, "sCL2_5"};
constexpr AdvTuningRange kAdvPadjRange{-3000, 3000, "sCL2_6"};
constexpr int kAdvLowestGain = 10;  // P + Padj
constexpr char kAdvGainSymbol[] = "sCL2_18";
constexpr AdvTuningRange kAdvBetaRange{-9, 9, "sCL2_7"};
constexpr AdvTuningRange kAdvBoostRange{0, 20, nullptr};
constexpr char kAdvBoostText[] = "Boost must be between 0 and 20";
constexpr double kAdvDeadZoneHigh = 5.0;
constexpr char kAdvDeadZoneSymbol[] = "sCL2_8";
constexpr AdvTuningRange kAdvPosCompRange{2, 20, "sCL2_9"};
constexpr AdvTuningRange kAdvStrokeTimeRange{0, 250, "sCL2_10a"};

bool OutsideTuningRange(int value, const AdvTuningRange& range) {
    return value < range.low || value > range.high;
}

std::string TuningSlotName(const char* base, int slot) {
    return std::string(base) + "_" + std::to_string(slot);
}

// Cuts toward zero and does not round: 7.9 gives 7 and -7.9 gives -7.
int TuningTruncated(double value) {
    return static_cast<int>(value);
}

}  // namespace

std::optional<TuningCheckFailure> ValidateGains(const TuningValues& v) {
    const std::pair<int, const AdvTuningRange*> gains[] = {
        {v.p, &kAdvPRange}, {v.i, &kAdvIRange}, {v.d, &kAdvDRange}, {v.padj, &kAdvPadjRange}};
    for (const auto& [value, range] : gains) {
        if (OutsideTuningRange(value, *range)) {
            return TuningCheckFailure{range->symbol};
        }
    }
    // P and Padj can each be in range and still add up to too little: 100 and -95 give 5, below
    // 10. The range checks come first, so the sum stays between -3000 and 8000 and cannot
    // overflow.
    if (v.p + v.padj < kAdvLowestGain) {
        return TuningCheckFailure{kAdvGainSymbol};
    }
    return std::nullopt;
}

std::optional<TuningCheckFailure> ValidateAdvancedParameters(const TuningValues& v) {
    if (OutsideTuningRange(v.beta, kAdvBetaRange)) {
        return TuningCheckFailure{kAdvBetaRange.symbol};
    }
    if (OutsideTuningRange(v.boost, kAdvBoostRange)) {
        return TuningCheckFailure{nullptr, kAdvBoostText};
    }
    if (v.deadZone < 0.0 || v.deadZone > kAdvDeadZoneHigh) {
        return TuningCheckFailure{kAdvDeadZoneSymbol};
    }
    if (OutsideTuningRange(v.positionCompensation, kAdvPosCompRange)) {
        return TuningCheckFailure{kAdvPosCompRange.symbol};
    }
    if (OutsideTuningRange(v.strokeTime, kAdvStrokeTimeRange)) {
        return TuningCheckFailure{kAdvStrokeTimeRange.symbol};
    }
    return std::nullopt;
}

std::optional<TuningCheckFailure> ValidateTuning(const TuningValues& v) {
    if (auto failure = ValidateGains(v)) {
        return failure;
    }
    return ValidateAdvancedParameters(v);
}

double DeadZoneFromText(std::string_view text) {
    // strtod needs a terminated text, which a string_view does not promise.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

AdvancedTuningModel::AdvancedTuningModel(TuningVariables& variables, const TuningValues& values,
                                         bool editable)
    : m_variables(variables),
      m_values(values),
      m_opening(values),
      m_openingSlot(TuningTruncated(variables.Get(kTuningSelector))),
      m_editable(editable) {}

int AdvancedTuningModel::Slot() {
    return TuningTruncated(m_variables.Get(kTuningSelector));
}

bool AdvancedTuningModel::EditsEnabled() {
    return m_editable && Slot() == 0;
}

bool AdvancedTuningModel::SelectSlot(int slot) {
    // Picking the slot already shown must not reload it, or values typed since would be replaced
    // by the stored ones.
    if (slot == Slot()) {
        return false;
    }
    m_variables.Set(kTuningSelector, slot);
    const auto get = [&](const char* base) {
        return m_variables.Get(TuningSlotName(base, slot).c_str());
    };
    m_values.p = TuningTruncated(get("PIDData P"));
    m_values.i = TuningByte(get("PIDData I"));
    m_values.d = TuningByte(get("PIDData D"));
    m_values.padj = TuningTruncated(get("PIDData PADJ"));
    // Half a device step is added before scaling, so a raw 3 is shown as 3.5 steps. The stroke
    // time is not read for a slot and keeps its value.
    m_values.deadZone = (get("PIDData DEADZONE") + 0.5) * kDeadZoneFromDevice;
    m_values.beta = TuningTruncated(get("PIDData BETA"));
    m_values.positionCompensation = TuningByte(get("PIDData POS_COMP"));
    // The slot variables spell the boost's name without the second N.
    m_values.boost = TuningByte(get("PIDData NOLIN1"));
    return true;
}

bool AdvancedTuningModel::ReturnToOpeningSlot() {
    if (Slot() == m_openingSlot) {
        return false;
    }
    m_variables.Set(kTuningSelector, m_openingSlot);
    m_values = m_opening;
    return true;
}

void AdvancedTuningModel::Close() {
    // Must come before the selector is put back: afterwards Slot() would give the opening slot and
    // not the one the user was looking at.
    m_editable = m_editable && Slot() == 0;
    m_variables.Set(kTuningSelector, m_openingSlot);
    SetTuningVariables(m_variables, m_opening);
}

}  // namespace kv::appkit
