/*
 * Fills one list of report lines per graph slot, by one of two routes. If a slot counts as a
 * signature, the signature route copies its values, estimates or converts them where needed and
 * hands them to DiagInfoModel for formatting. Otherwise the floats of the curve analysis are
 * printed with the fixed layouts below, chosen by slot kind. The routes exclude each other for the
 * whole report, so one signature slot leaves a step slot beside it without lines. Settings path,
 * offline state and firmware version come from the shared Diagnostics() state.
 */
#include "diagnostics/TestResultTexts.h"

#include <algorithm>
#include <span>

#include "diagnostics/CurveHysteresis.h"
#include "diagnostics/CurveProcessing.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagInfoModel.h"
#include "diagnostics/DiagSettings.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

namespace {

using kv::hartcmds::StringPrintf;

// Slot kinds whose analysis results become lines; AnalysisTexts passes over other kinds.
constexpr int kStepType = 2;
constexpr int kRampType = 3;
constexpr int kExtendedType = 6;
// How many floats one step, one ramp and one extended result take up. The text functions index up
// to these counts, so they check them first.
constexpr std::size_t kStepValues = 4;
constexpr std::size_t kTextRampValues = 6;
constexpr std::size_t kExtendedValues = 8;
constexpr int kStep63 = 63;
constexpr float kNoResponseTime = -1.0F;

// Numbers are left-aligned in a minimum width, so 1.5 under %-7.3f prints as "1.500" and two
// spaces; a longer number is not cut and pushes the rest of the line right.
constexpr const char* kStep63Line =
    "Step %-7.3f to %-7.3f    T63=%-7.3f sec.    Overshoot=%-7.3f %%";
constexpr const char* kStep86Line =
    "Step %-7.3f to %-7.3f    T86=%-7.3f sec.    Overshoot=%-7.3f %%";
constexpr const char* kHysteresisLine =
    "Hystersis & Deadband:\tMax=%-6.3f %% \tMin=%-6.3f %% \tAverage=%-6.3f %%";
constexpr const char* kLinearityLine =
    "Linearity:\t\tMax=%-6.3f %% \tMin=%-6.3f %% \tAverage=%-6.3f %%";
constexpr const char* kSpringRangeLine =
    "High Spring Range \t= %-6.2f %s    \tLow Spring Range \t= %-6.2f %s";
constexpr const char* kSpringRangeNotAvailable =
    "High Spring Range \t= N/A    \tLow Spring Range \t= N/A";
constexpr std::array<const char*, 3> kFrictionLines{
    "Max Friction \t\t= %-6.2f %s (%-6.2f%%)",
    "Min Friction \t\t= %-6.2f %s (%-6.2f%%)",
    "Mean Friction\t\t= %-6.2f %s (%-6.2f%%)",
};
// Parallel to kFrictionLines, index by index, but without the percentage argument: these formats
// take a number and a unit only.
constexpr std::array<const char*, 3> kFrictionNotAvailable{
    "Max Friction \t\t= %-6.2f %s (N/A%%)",
    "Min Friction \t\t= %-6.2f %s (N/A%%)",
    "Mean Friction\t\t= %-6.2f %s (N/A%%)",
};

DiagSettings ReportSettings() {
    // The settings are built anew on each call, so a changed settings path is followed without
    // anything to refresh.
    return DiagSettings(Diagnostics().context.settingsPath);
}

double D(float value) {
    return static_cast<double>(value);
}

// One matching slot decides for the whole report. Extended slots count only with
// extendedSignatureLines; without it, a report holding just extended slots goes to the analysis
// lines.
bool AnySignatureValues(DiagGraphModel& model, const TestResultTextOptions& options) {
    for (int k = 0; k < DiagGraphModel::kSlots; ++k) {
        const DiagGraphSlot& s = model.Slot(k);
        if (s.isSignature || (options.extendedSignatureLines && s.isExtended)) {
            return true;
        }
    }
    return false;
}

// A comparison slot's values (or an estimate) come in the slot's own unit; the lines are in the
// application's.
void InApplicationUnit(const DiagGraphModel& model, int slot, const TestResultTextOptions& options,
                       SigInfo& info) {
    const DiagGraphSlot& s = model.Slot(slot);
    const auto convert = [&](float value) {
        return ConvertPressure(value, s.pressureUnit, options.pressureUnits,
                               model.Options().curves);
    };
    // To be applied once per SigInfo, since each call takes the values to be in the slot's unit.
    // Going from kPa to psi, 100 becomes about 14.5, and a second pass would make it about 2.1.
    info.supplyPressure = convert(info.supplyPressure);
    info.upperSpring = convert(info.upperSpring);
    info.lowerSpring = convert(info.lowerSpring);
    info.friction = convert(info.friction);
}

// Whether a slot's signature lines take friction and spring range estimated from its curves.
bool EstimatesSignature(const DiagGraphSlot& s, int slot, const TestResultTextOptions& options) {
    if (options.estimateRule == SigEstimateRule::OfflineOrReport) {
        return slot != 0 || options.autoReport || Diagnostics().context.offline;
    }
    // Written as !(friction > 0) so that zero, a negative value and NaN all count as carrying no
    // friction.
    return slot == 0 ? options.autoReport && !(s.friction > 0.0F) : !(s.friction > 0.0F);
}

// The signature values of a slot for its lines, in the application's pressure unit: what the
// slot carries, or the estimate the rule asks for.
SigInfo SignatureInfo(const DiagGraphModel& model, int slot, const TestResultTextOptions& options) {
    const DiagGraphSlot& s = model.Slot(slot);
    // A local copy in the member order of SigInfo; the estimate and the conversion below work on
    // it, which keeps the slot's carried values for the next report.
    SigInfo info{s.speedLevel,  s.responseOpen, s.responseClosed, s.friction,
                 s.lowerSpring, s.upperSpring,  s.supplyPressure};
    const bool estimate = EstimatesSignature(s, slot, options);
    if (estimate) {
        const DiagCurveSet& raw = SlotCurves(slot);
        EstimateFrictionAndSpringRange(raw.A1, raw.A3, info.friction, info.lowerSpring,
                                       info.upperSpring, model.Options().curves);
        // Only this rule drops the response times; under WithoutFriction the ones copied from the
        // slot stay.
        if (options.estimateRule == SigEstimateRule::OfflineOrReport) {
            info.responseOpen = info.responseClosed = kNoResponseTime;
        }
    }
    // One condition for both reasons, so an estimated comparison slot is converted once, not
    // twice. Slot 0's carried values are left as they are.
    if (slot != 0 || estimate) {
        InApplicationUnit(model, slot, options, info);
    }
    return info;
}

// The friction and spring range of curves by their hysteresis (on a copy: the hysteresis turns
// falling curves round).
CurveHysteresis HysteresisOf(DiagCurveSet curves) {
    // The two halves are counted separately, by A1 and by A3, so they may differ in length.
    return ComputeCurveHysteresis(curves.A1, curves.A2, curves.A3, curves.A4,
                                  static_cast<int>(curves.A1.size()),
                                  static_cast<int>(curves.A3.size()));
}

// An extended slot without record values takes its friction and spring range from its curves
// and adds no lines.
void KeepHysteresis(DiagGraphSlot& slot, const DiagCurveSet& curves) {
    // Overwrites the slot's fields with no unit conversion. The values are recomputed from the
    // curves each time, so a repeated report does not build on earlier results.
    const CurveHysteresis values = HysteresisOf(curves);
    slot.friction = values.hysteresis;
    slot.lowerSpring = values.lower;
    slot.upperSpring = values.upper;
}

// An extended slot's own signature lines: its speed, no response times, the hysteresis'
// friction and spring range.
SigInfo ExtendedInfo(const DiagGraphModel& model, int slot, const TestResultTextOptions& options) {
    const DiagGraphSlot& s = model.Slot(slot);
    const CurveHysteresis values = HysteresisOf(SlotCurves(slot));
    SigInfo info{s.speedLevel, kNoResponseTime, kNoResponseTime, values.hysteresis,
                 values.lower, values.upper,    s.supplyPressure};
    if (slot != 0) {
        InApplicationUnit(model, slot, options, info);
    }
    return info;
}

// One DiagInfoModel serves all slots, and its unit text is set before the first slot is formatted.
// A slot without curves is skipped and keeps its emptied list.
void SignatureTexts(DiagGraphModel& model, const TestResultTextOptions& options,
                    TestResultTexts& texts) {
    DiagInfoOptions infoOptions;
    infoOptions.displayUnits = options.pressureUnits;
    infoOptions.notAvailableSetting = options.programSettings;
    infoOptions.noPercentLine = options.noPercentLine;
    DiagInfoModel info(ReportSettings().DisplaySigDataNAResult(), infoOptions);
    const std::string unit =
        kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(options.pressureUnits));
    info.SetUnitTexts(unit);
    model.SetUnitText(unit);
    for (int k = 0; k < DiagGraphModel::kSlots; ++k) {
        DiagGraphSlot& s = model.Slot(k);
        if (SlotCurves(k).A1.empty()) {
            continue;
        }
        // Tested before isExtended, so a slot with both flags gets the signature lines from its
        // carried or estimated values.
        if (s.isSignature) {
            info.FormatSignatureInfo(SignatureInfo(model, k, options),
                                     texts.at(static_cast<std::size_t>(k)));
        } else if (s.isExtended && options.extendedSignatureLines) {
            info.FormatSignatureInfo(ExtendedInfo(model, k, options),
                                     texts.at(static_cast<std::size_t>(k)));
        } else if (s.isExtended) {
            KeepHysteresis(s, SlotCurves(k));
        }
    }
}

// Results come in groups of four: start, end, time, overshoot. The settings are read only when
// programSettings is true; a value other than 63 gives the T86 line.
void StepTexts(std::span<const float> r, const TestResultTextOptions& options,
               std::vector<std::string>& lines) {
    const char* format = options.programSettings && ReportSettings().StepResponseTime() == kStep63
                             ? kStep63Line
                             : kStep86Line;
    // Stops before an incomplete group: ten values give two lines, from 0 to 3 and 4 to 7, and the
    // last two are left out.
    for (std::size_t at = 0; at + kStepValues <= r.size(); at += kStepValues) {
        lines.push_back(StringPrintf(format, D(r[at]), D(r[at + 1]), D(r[at + 2]), D(r[at + 3])));
    }
}

// Values 0 to 2 are the hysteresis maximum, minimum and average, 3 to 5 the same for linearity.
// With fewer than six there are no lines at all rather than a partial pair.
void RampTexts(std::span<const float> r, std::vector<std::string>& lines) {
    if (r.size() < kTextRampValues) {
        return;
    }
    lines.push_back(StringPrintf(kHysteresisLine, D(r[0]), D(r[1]), D(r[2])));
    lines.push_back(StringPrintf(kLinearityLine, D(r[3]), D(r[4]), D(r[5])));
}

void ExtendedTexts(const DiagGraphModel& model, int slot, std::span<const float> r,
                   const TestResultTextOptions& options, std::vector<std::string>& lines) {
    if (r.size() < kExtendedValues) {
        return;
    }
    const DiagGraphSlot& s = model.Slot(slot);
    const std::string unit =
        kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(options.pressureUnits));
    // The slot holds its supply pressure in its own unit; it is converted so that the availability
    // check gets it in the unit passed along with it.
    const float supply = ConvertPressure(s.supplyPressure, s.pressureUnit, options.pressureUnits,
                                         model.Options().curves);
    const DiagnosticsState& state = Diagnostics();
    const bool gateOpen = SpringRangeRuleApplies(static_cast<int>(state.dgnFileKind),
                                                 state.context.firmwareVersion);
    const bool notAvailable =
        IsSpringRangeNotAvailable(r, supply, options.pressureUnits, gateOpen, ReportSettings());
    // One verdict covers the spring range and the three percentages, while the friction values
    // themselves are printed either way.
    if (notAvailable) {
        lines.emplace_back(kSpringRangeNotAvailable);
    } else {
        lines.push_back(
            StringPrintf(kSpringRangeLine, D(r[0]), unit.c_str(), D(r[1]), unit.c_str()));
    }
    for (std::size_t i = 0; i < kFrictionLines.size(); ++i) {
        // After the two spring values come pairs of friction and percentage: maximum at 2 and 3,
        // minimum at 4 and 5, mean at 6 and 7, which is why eight values are required.
        const float friction = r[2 + 2 * i];
        const float percent = r[3 + 2 * i];
        lines.push_back(
            notAvailable ? StringPrintf(kFrictionNotAvailable[i], D(friction), unit.c_str())
                         : StringPrintf(kFrictionLines[i], D(friction), unit.c_str(), D(percent)));
    }
}

void AnalysisTexts(DiagGraphModel& model, const TestResultTextOptions& options,
                   TestResultTexts& texts) {
    const DiagAnalysis analysis = model.AnalyzeCurves();
    if (analysis.kind < 0) {
        return;  // nothing to analyse, or curves of differing kinds that must agree
    }
    for (int k = 0; k < DiagGraphModel::kSlots; ++k) {
        const auto index = static_cast<std::size_t>(k);
        const std::vector<float>& results = analysis.results.at(index);
        std::vector<std::string>& lines = texts.at(index);
        // Goes by each slot's own kind, not by analysis.kind, so slots of different kinds each get
        // their own layout. An empty result list adds nothing, as each text function checks the
        // length.
        switch (model.Slot(k).kind) {
            case kStepType:
                StepTexts(results, options, lines);
                break;
            case kRampType:
                RampTexts(results, lines);
                break;
            case kExtendedType:
                ExtendedTexts(model, k, results, options, lines);
                break;
            default:
                break;
        }
    }
}

}  // namespace

void BuildTestResultTexts(DiagGraphModel& model, const TestResultTextOptions& options,
                          TestResultTexts& texts) {
    // Cleared before a route is chosen, so that a route that returns early or is not taken leaves
    // empty lists instead of the previous report's lines.
    for (auto& lines : texts) {
        lines.clear();
    }
    if (AnySignatureValues(model, options)) {
        SignatureTexts(model, options, texts);
    } else if (!options.signatureLinesOnly) {
        AnalysisTexts(model, options, texts);
    }
}

}  // namespace kv::appkit
