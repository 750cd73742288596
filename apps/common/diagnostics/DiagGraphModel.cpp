/*
 * Keeps the state of a graph with three slots of two curves each and drives the surface and
 * dialogs handed to it. Raw curves lie in the shared Diagnostics() state, reached through Store;
 * plotCurves holds copies that are converted to the current pressure unit and smoothed. Initialise
 * draws slot 0 and empties the other two, while the choosing and report calls end in LoadSlot,
 * which stores, prepares and draws one slot. ShowDiagnosticInfo works from the same slots, and the
 * analysis of extended signatures reads plotCurves, so a slot has to be prepared before it is
 * analysed.
 */
#include "diagnostics/DiagGraphModel.h"

#include <algorithm>
#include <cmath>

#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/CurveHysteresis.h"
#include "diagnostics/CurveProcessing.h"
#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagMessages.h"
#include "diagnostics/DiagSettings.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/UnitsCode.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

constexpr int kStandard = static_cast<int>(DiagDataKind::StandardSignature);
constexpr int kStep = static_cast<int>(DiagDataKind::StepTest);
constexpr int kRamp = static_cast<int>(DiagDataKind::RampTest);
constexpr int kExtended = static_cast<int>(DiagDataKind::ExtendedSignature);

// Bit of "OptionConfig" element 1 that marks a single-acting actuator.
// Range ends closer to 0 than this count as not set.
constexpr float kRangeUnset = 0.001F;
constexpr GraphWindow kFullScale{0.0F, 100.0F, 0.0F, 100.0F};

// These two kinds have pressure on the x axis, so they are the ones that get pressure titles, unit
// conversion and the prepared copy drawn.
bool IsSignatureKind(int kind) { return kind == kStandard || kind == kExtended; }

// Returns the shared curves themselves, not a copy. A slot other than 0 or 1 lands on the compare
// curves, so callers must stay within 0 to 2.
DiagCurveSet& Store(int slot) {
    DiagnosticsState& state = Diagnostics();
    return slot == 0 ? state.diagCurves : slot == 1 ? state.diagSaveCurves : state.diagCompareCurves;
}

void CutToCommonLength(std::vector<float>& x, std::vector<float>& y) {
    const std::size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
}

// Built on each call from the path the context holds at that moment, so a changed settings path
// takes effect with the next smoothing or analysis.
DiagSettings Settings() { return DiagSettings(Diagnostics().context.settingsPath); }

}  // namespace

SlotColours SlotCurveColours(int slot, bool stepData) {
    static constexpr std::array<SlotColours, DiagGraphModel::kSlots> kColours{{
        {{255, 0, 0}, {192, 0, 0}},
        {{0, 0, 255}, {0, 0, 160}},
        {{0, 0, 0}, {160, 160, 160}},
    }};
    constexpr GraphColour kStepSecond{128, 128, 255};
    // A slot outside the table throws std::out_of_range here.
    SlotColours colours = kColours.at(static_cast<std::size_t>(slot));
    if (stepData) {
        colours.second = kStepSecond;
    }
    return colours;
}

DiagGraphModel::DiagGraphModel(DiagDevice& device, DiagGraphSurface& surface,
                               DiagGraphDialogs& dialogs)
    : m_device(device), m_surface(surface), m_dialogs(dialogs) {
    const std::vector<std::uint8_t> units = m_device.Bytes("Pressure Units");
    // Kept as the unit of the current curves. CurrentPressureUnits reads the variable afresh, and
    // PrepareCurrent converts between the two when the unit has changed since; 0 stands for a
    // variable without a value.
    m_pressureUnitCode = units.empty() ? 0 : units[0];
}

void DiagGraphModel::SetAxisTitles(std::string x, std::string y) {
    m_xTitle = std::move(x);
    m_yTitle = std::move(y);
}

std::uint8_t DiagGraphModel::CurrentPressureUnits() {
    const std::vector<std::uint8_t> units = m_device.Bytes("Pressure Units");
    return units.empty() ? 0 : units[0];
}

std::string DiagGraphModel::PressureTitle(const std::string& unit) const {
    if (m_options.pressureTitle == nullptr) {
        return PressureAxisTitle(unit);
    }
    return DiagLibraryText(m_options.pressureTitle) + " - " + unit;
}

void DiagGraphModel::SetSignatureTitles() {
    const std::uint8_t units = CurrentPressureUnits();
    // The text is kept because the info dialog and the result columns show it later.
    m_unitText = kv::devframework::FormatUnitsCode(units);
    m_surface.SetAxisTitles(PressureTitle(m_unitText), DiagLibraryText("sDG16"));
}

// Slot 0's kind and the shared diagCurves must be set before this runs, since they decide the
// titles, the conversion and whether anything is drawn.
void DiagGraphModel::Initialise() {
    m_deviceTag = m_device.Text("Tag");
    if (IsSignatureKind(m_slots[0].kind)) {
        SetSignatureTitles();
    } else {
        m_surface.SetAxisTitles(m_xTitle, m_yTitle);
    }
    m_surface.SetScale(kFullScale);
    DiagnosticsState& state = Diagnostics();
    const CurveBounds extent = CurveExtent(state.diagCurves);
    // Equal smallest and largest x means the curves have no width, so the slot is emptied instead
    // of drawn.
    if (extent.minX != extent.maxX && m_showCurrent) {
        PrepareCurrent(state.plotCurves[0]);
        DrawPrepared(0, state.plotCurves[0], state.diagCurves);
    } else {
        ClearSlot(0);
    }
    ClearSlot(1);
    ClearSlot(2);
    // Has to follow the drawing and clearing above, which set the extents the scale is made from.
    if (m_options.scaleToCurves) {
        ScaleToDrawnCurves();
    }
    // Read back from the surface, so m_window holds the scale in force whether or not it was
    // fitted to the curves.
    m_window = m_surface.Window();
    m_infoShown =
        m_options.infoOnly
            ? AnyInfoSlot()
            : m_slots[0].kind != 0 || m_slots[2].kind != 0 ||
                  std::any_of(m_slots.begin(), m_slots.end(), [](const DiagGraphSlot& slot) {
                      return slot.isSignature || slot.isExtended;
                  });
    SetSlotColours(0, m_slots[0].kind == kStep);
    SetSlotColours(1, false);
    SetSlotColours(2, false);
    SetShowPoints(m_showPoints);
    m_slots[0].title = "Current";
    for (int k = 0; k < kSlots; ++k) {
        if (k > 0) {
            m_slots[static_cast<std::size_t>(k)].title.clear();
        }
        m_slots[static_cast<std::size_t>(k)].caption.clear();
    }
    // The info columns and AnalyzeCurves skip a slot whose stored curves are empty, so after this
    // nothing chosen earlier takes part in them.
    state.diagSaveCurves = {};
    state.diagCompareCurves = {};
}

// Gives plotCurves the same content as Initialise does for slot 0 but leaves the surface alone,
// for work on the curves without a graph being drawn.
void DiagGraphModel::PrepareCurrentCurves() {
    DiagnosticsState& state = Diagnostics();
    if (m_showCurrent) {
        PrepareCurrent(state.plotCurves[0]);
    }
    state.diagSaveCurves = {};
    state.diagCompareCurves = {};
}

// Works on a copy: diagCurves keeps the values as read, so preparing again starts from raw data
// and does not convert or smooth twice.
void DiagGraphModel::PrepareCurrent(DiagCurveSet& plot) {
    DiagnosticsState& state = Diagnostics();
    DiagGraphSlot& slot = m_slots[0];
    plot = state.diagCurves;
    slot.supplyPressure = static_cast<float>(m_device.Number("Supply Pressure"));
    slot.pressureUnit = m_pressureUnitCode;
    const std::uint8_t units = CurrentPressureUnits();
    // Online data qualifies at once; offline data needs a file kind numbered 4 or higher, the same
    // bound PlotSlot applies to chosen records.
    const bool convertible =
        !state.context.offline || static_cast<int>(state.dgnFileKind) >= 4;
    const bool convertedKind =
        m_options.convertCurrentExtendedOnly ? slot.kind == kExtended : IsSignatureKind(slot.kind);
    if (convertible && convertedKind) {
        ConvertPressureArrays(plot.A1, plot.A3, slot.pressureUnit, units, m_options.curves);
    }
    if (slot.kind == kExtended) {
        // Must come before the smoothing, which takes the firmware number and the travel range
        // from the slot.
        ReadExtendedCurrent();
    }
    SmoothExtended(0, plot);
}

void DiagGraphModel::SmoothExtended(int slot, DiagCurveSet& plot) {
    const DiagGraphSlot& s = Slot(slot);
    if (s.kind == kExtended) {
        SmoothExtendedSignature(plot, {s.firmwareVersion, s.rangeLow, s.rangeHigh}, Settings(),
                                SmoothingOptions());
    }
}

// Step and ramp data are drawn from the stored curves, so the cut to common length that LoadSlot
// makes in the plot copy does not reach the surface for them.
void DiagGraphModel::DrawPrepared(int slot, const DiagCurveSet& plot, const DiagCurveSet& store) {
    DrawSlot(slot, IsSignatureKind(Slot(slot).kind) ? plot : store);
}

void DiagGraphModel::ReadExtendedCurrent() {
    DiagGraphSlot& slot = m_slots[0];
    if (!Diagnostics().context.offline) {
        slot.firmwareVersion = Diagnostics().context.firmwareVersion;
        if (m_options.actuatorKindFromDevice) {
            // A cleared bit means double acting. Offline neither this nor the firmware number is
            // touched, and the slot keeps the values it has.
            slot.doubleActing = (DiagByte(m_device, "OptionConfig", 1) & kSingleActingBit) == 0;
        }
    }
    const auto start = static_cast<float>(m_device.Number("EXT Start Position"));
    const auto stop = static_cast<float>(m_device.Number("EXT Stop Position"));
    // Both ends must lie more than 0.001 away from 0. A start of 90 and a stop of 10 give the
    // range 10 to 90; when either end counts as not set, the slot keeps its earlier range.
    if (std::fabs(start) > kRangeUnset && std::fabs(stop) > kRangeUnset) {
        slot.rangeLow = std::min(start, stop);
        slot.rangeHigh = std::max(start, stop);
    }
}

void DiagGraphModel::DrawSlot(int slot, const DiagCurveSet& curves) {
    // Slot n owns the surface curves 2n and 2n + 1, so slot 2 uses 4 and 5. SetSlotColours relies
    // on the same numbering.
    m_surface.SetCurve(2 * slot, curves.A1, curves.A2);
    m_surface.SetCurve(2 * slot + 1, curves.A3, curves.A4);
    std::optional<GraphWindow>& extent = m_drawnExtent.at(static_cast<std::size_t>(slot));
    extent.reset();
    const auto widen = [&extent](const std::vector<float>& x, const std::vector<float>& y) {
        const std::size_t n = std::min(x.size(), y.size());
        for (std::size_t i = 0; i < n; ++i) {
            // One infinite value would stretch the fitted window without bound, so a point counts
            // only when both of its coordinates are finite.
            if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
                continue;
            }
            if (!extent) {
                // The first usable point starts the extent; starting from zeros would pull the
                // origin into every window.
                extent = GraphWindow{x[i], x[i], y[i], y[i]};
            }
            extent->xLow = std::min(extent->xLow, x[i]);
            extent->xHigh = std::max(extent->xHigh, x[i]);
            extent->yLow = std::min(extent->yLow, y[i]);
            extent->yHigh = std::max(extent->yHigh, y[i]);
        }
    };
    widen(curves.A1, curves.A2);
    widen(curves.A3, curves.A4);
}

// Joins the extents DrawSlot recorded and widens the result to round axis ends. The callers read
// m_window back from the surface afterwards.
void DiagGraphModel::ScaleToDrawnCurves() {
    std::optional<GraphWindow> all;
    for (const std::optional<GraphWindow>& extent : m_drawnExtent) {
        if (!extent) {
            continue;
        }
        if (!all) {
            all = extent;
            continue;
        }
        all->xLow = std::min(all->xLow, extent->xLow);
        all->xHigh = std::max(all->xHigh, extent->xHigh);
        all->yLow = std::min(all->yLow, extent->yLow);
        all->yHigh = std::max(all->yHigh, extent->yHigh);
    }
    if (!all) {
        return;  // nothing drawn: the scale stays
    }
    // Moves both ends outward to multiples of a round step. For 3 to 47 the span is 44 and raw is
    // 4.4; the power is 1, the step becomes 5 and the axis runs from 0 to 50.
    const auto rounded = [](float& low, float& high) {
        double span = static_cast<double>(high) - low;
        if (span <= 0.0) {
            // The floor of 1 matters when the single value is 0, as log10 of a zero span would
            // give no usable step.
            span = std::max(1.0, std::fabs(static_cast<double>(low)));  // one value: around it
        }
        // About ten steps of 1, 2 or 5 times a power of ten.
        const double raw = span / 10.0;
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        // Holds when raw exceeds five times the power: a raw step of 7 becomes 10.
        double step = power * 10.0;
        for (const double multiple : {1.0, 2.0, 5.0}) {
            if (raw <= multiple * power) {
                step = multiple * power;
                break;
            }
        }
        double lowEdge = std::floor(static_cast<double>(low) / step) * step;
        double highEdge = std::ceil(static_cast<double>(high) / step) * step;
        // A single value on a step boundary gives two equal edges. For 20 the step is 2 and both
        // edges are 20, so the axis is opened to 18 to 22.
        if (highEdge <= lowEdge) {
            lowEdge -= step;
            highEdge += step;
        }
        low = static_cast<float>(lowEdge);
        high = static_cast<float>(highEdge);
    };
    rounded(all->xLow, all->xHigh);
    rounded(all->yLow, all->yHigh);
    m_surface.SetWindow(*all);
}

// Drawing empty curves also resets the slot's extent, so a cleared slot no longer influences the
// fitted scale.
void DiagGraphModel::ClearSlot(int slot) { DrawSlot(slot, DiagCurveSet{}); }

void DiagGraphModel::SetSlotColours(int slot, bool stepData) {
    const SlotColours colours = SlotCurveColours(slot, stepData);
    m_surface.SetCurveColour(2 * slot, colours.first);
    m_surface.SetCurveColour(2 * slot + 1, colours.second);
}

// Returns false when the dialog yields no choice, and the slot then stays as it was.
bool DiagGraphModel::SelectCurve(int slot) {
    const std::optional<ChosenCurves> chosen = m_dialogs.ChooseCurve(m_onlySignatures);
    if (!chosen) {
        return false;
    }
    ApplyChosen(slot, *chosen);
    return true;
}

void DiagGraphModel::ApplyChosen(int slot, const ChosenCurves& chosen) {
    DiagGraphSlot& s = Slot(slot);
    s.title = chosen.title;
    s.caption = m_options.chooserLegend ? chosen.legend : chosen.caption;
    s.curveCaption =
        m_options.reportNameFromLegend && !chosen.legend.empty() ? chosen.legend : chosen.caption;
    // LoadSlot redraws the surface, so the old label is removed first and the new one is set once
    // the new curves are in place.
    m_labels.at(static_cast<std::size_t>(slot)).clear();
    LoadSlot(slot, chosen);
    m_labels.at(static_cast<std::size_t>(slot)) = s.caption;
}

// Fills the slots from 0 upward, so the first record replaces the current data. Records beyond the
// third are ignored, and slots without a record keep their content.
void DiagGraphModel::LoadReportRecords(const std::vector<ChosenCurves>& records) {
    const std::size_t count = std::min(records.size(), static_cast<std::size_t>(kSlots));
    for (std::size_t i = 0; i < count; ++i) {
        const int slot = static_cast<int>(i);
        Slot(slot).curveCaption = records[i].caption;
        LoadSlot(slot, records[i]);
    }
}

bool DiagGraphModel::PickReportRecords() {
    const std::optional<std::vector<ChosenCurves>> records =
        m_dialogs.PickReportRecords(m_onlySignatures);
    if (!records) {
        return false;
    }
    LoadReportRecords(*records);
    return true;
}

// Compares the slots pairwise. Kind 0 marks an empty slot and agrees with everything, so the kinds
// 1, 0 and 1 fit together while 1, 0 and 2 do not.
bool DiagGraphModel::CurvesAreCompatible() const {
    for (int a = 0; a < kSlots; ++a) {
        for (int b = a + 1; b < kSlots; ++b) {
            const int first = Slot(a).kind;
            const int second = Slot(b).kind;
            if (first != 0 && second != 0 && first != second) {
                return false;
            }
        }
    }
    return true;
}

// Slot 0 alone is set. Its friction and spring values reach the first info column as given here,
// without a pressure conversion.
void DiagGraphModel::SetSignatureParameters(int speedLevel, float responseOpen,
                                            float responseClosed, float friction, float lowerSpring,
                                            float upperSpring) {
    DiagGraphSlot& current = m_slots[0];
    current.speedLevel = speedLevel;
    current.responseOpen = responseOpen;
    current.responseClosed = responseClosed;
    current.friction = friction;
    current.lowerSpring = lowerSpring;
    current.upperSpring = upperSpring;
}

void DiagGraphModel::LoadSlot(int slot, const ChosenCurves& chosen) {
    DiagGraphSlot& s = Slot(slot);
    s.lowerSpring = chosen.lowerSpring;
    s.upperSpring = chosen.upperSpring;
    s.firmwareVersion = chosen.firmwareVersion;
    s.supplyPressure = chosen.supplyPressure;
    s.pressureUnit = chosen.pressureUnit;
    s.doubleActing = chosen.doubleActing;
    // A record may run from high to low travel; sorting the ends gives the smoothing and the
    // analysis a low and a high limit.
    s.rangeLow = std::min(chosen.startPosition, chosen.endPosition);
    s.rangeHigh = std::max(chosen.startPosition, chosen.endPosition);
    DiagCurveSet& store = Store(slot);
    store = chosen.curves;
    DiagCurveSet& plot = Diagnostics().plotCurves.at(static_cast<std::size_t>(slot));
    plot = store;
    const auto cut = [this](std::vector<float>& x, std::vector<float>& y) {
        // With the option set, a stroke that has one empty side keeps its other side in the plot
        // copy. Without it, the cut to the shorter length empties both.
        if (!m_options.cutFilledStrokesOnly || (!x.empty() && !y.empty())) {
            CutToCommonLength(x, y);
        }
    };
    cut(plot.A1, plot.A2);
    cut(plot.A3, plot.A4);
    if (chosen.none) {
        ClearSlot(slot);
        s.isSignature = false;
        s.isExtended = false;
        s.kind = 0;
    } else {
        // The kind has to be settled first, because PlotSlot picks conversion, smoothing and the
        // curves to draw by it.
        ApplyChosenKind(slot, chosen);
        PlotSlot(slot, chosen, store);
    }
    SetSlotColours(slot, s.kind == kStep);
    if (m_options.scaleToCurves) {
        ScaleToDrawnCurves();
    }
    m_window = m_surface.Window();
    m_surface.Redraw();
    DiagnosticsState& state = Diagnostics();
    m_infoShown = m_options.infoOnly
                      ? AnyInfoSlot()
                      : !state.diagCurves.A1.empty() || !state.diagSaveCurves.A1.empty() ||
                            !state.diagCompareCurves.A1.empty();
}

void DiagGraphModel::ApplyChosenKind(int slot, const ChosenCurves& chosen) {
    DiagGraphSlot& s = Slot(slot);
    s.speedLevel = chosen.speedLevel;
    s.speedValue = chosen.speedValue;
    if (chosen.kind == "SIG-C" || chosen.kind == "SIG-S" || chosen.kind == "SIG-F") {
        s.isSignature = true;
        s.isExtended = false;
        s.kind = kStandard;
        s.tag = chosen.tag;
        s.date = chosen.date;
        s.responseOpen = chosen.responseOpen;
        s.responseClosed = chosen.responseClosed;
        s.friction = chosen.friction;
        s.lowerSpring = chosen.lowerSpring;
        s.upperSpring = chosen.upperSpring;
        return;
    }
    // Tag and date are left alone here: PlotSlot sets them for extended signatures, and
    // ResultColumn does not report them for step and ramp data.
    s.isSignature = false;
    s.isExtended = chosen.kind == "SIG-EXT";
    if (s.isExtended) {
        s.kind = kExtended;
    } else if (chosen.kind == "SIG-POS") {
        s.kind = kRamp;
    } else if (chosen.kind == "STEP") {
        s.kind = kStep;
    }
}

void DiagGraphModel::PlotSlot(int slot, const ChosenCurves& chosen, const DiagCurveSet& store) {
    DiagGraphSlot& s = Slot(slot);
    DiagCurveSet& plot = Diagnostics().plotCurves.at(static_cast<std::size_t>(slot));
    const std::uint8_t units = CurrentPressureUnits();
    // The conversion changes A1 and A3 of the plot copy; the stored curves stay in the record's
    // own unit, which InfoColumns counts on when it converts its estimates.
    if (static_cast<int>(Diagnostics().dgnFileKind) >= 4 && IsSignatureKind(s.kind)) {
        ConvertPressureArrays(plot.A1, plot.A3, s.pressureUnit, units, m_options.curves);
    }
    if (s.kind == kExtended) {
        s.tag = chosen.tag;
        s.date = chosen.date;
    }
    SmoothExtended(slot, plot);
    DrawPrepared(slot, plot, store);
    // The axes are shared by all slots, so the titles follow the record loaded last.
    if (chosen.kind == "SIG-C" || chosen.kind == "SIG-S" || chosen.kind == "SIG-F" ||
        chosen.kind == "SIG-EXT") {
        m_surface.SetAxisTitles(PressureTitle(kv::devframework::FormatUnitsCode(units)),
                                DiagLibraryText("sDG16"));
    } else if (chosen.kind == "SIG-POS") {
        m_surface.SetAxisTitles(DiagLibraryText("sDG20"),
                                DiagLibraryText(m_options.positionerYTitle));
    } else if (chosen.kind == "STEP") {
        m_surface.SetAxisTitles(DiagLibraryText("sDG17"), DiagLibraryText("sDG16"));
    }
}

const std::string& DiagGraphModel::SlotLabel(int slot) const {
    return m_labels.at(static_cast<std::size_t>(slot));
}

void DiagGraphModel::SetWindow(const GraphWindow& window) {
    m_window = window;
    m_surface.SetWindow(window);
}

void DiagGraphModel::SetShowPoints(bool shown) {
    m_showPoints = shown;
    for (int curve = 0; curve < kGraphCurves; ++curve) {
        m_surface.SetPointMarkers(curve, shown);
    }
    m_surface.Redraw();
}

// One standard signature in any slot is enough for the info table. Step, ramp and extended data
// without one go through the analysis instead, and with infoOnly set the analysis is not used at
// all.
void DiagGraphModel::ShowDiagnosticInfo() {
    if (m_options.infoOnly) {
        if (AnyInfoSlot()) {
            m_dialogs.ShowInfo(m_unitText, SignatureInfoColumns());
        }
        return;
    }
    if (std::any_of(m_slots.begin(), m_slots.end(),
                    [](const DiagGraphSlot& slot) { return slot.isSignature; })) {
        m_dialogs.ShowInfo(m_unitText, InfoColumns());
        return;
    }
    const DiagAnalysis analysis = AnalyzeCurves();
    if (analysis.kind < 0 && m_options.kindsMustAgree) {
        // No kind, or kinds that differ: no result to show.
        if (m_options.kindsDisagreeText != nullptr) {
            TellDiag(m_options.kindsDisagreeText);
        }
        return;
    }
    m_dialogs.ShowResult(analysis);
}

DiagInfoColumns DiagGraphModel::InfoColumns() {
    DiagInfoColumns columns;
    const DiagGraphSlot& current = m_slots[0];
    if (!Diagnostics().diagCurves.A1.empty() && current.isSignature) {
        columns[0] = DiagInfoColumn{current.speedValue,  current.responseOpen,
                                    current.responseClosed, current.friction,
                                    current.lowerSpring, current.upperSpring,
                                    current.supplyPressure};
    }
    const int units = CurrentPressureUnits();
    for (int k = 1; k < kSlots; ++k) {
        DiagGraphSlot& s = Slot(k);
        const DiagCurveSet& store = Store(k);
        if (store.A1.empty() || !s.isSignature) {
            continue;
        }
        // Written as a negated test so that NaN asks for an estimate too, like 0 and negative
        // values. The estimate is written into the slot, so a positive result is reused on the
        // next call.
        if (!(s.friction > 0.0F)) {
            EstimateFrictionAndSpringRange(store.A1, store.A3, s.friction, s.lowerSpring,
                                           s.upperSpring, m_options.curves);
        }
        columns.at(static_cast<std::size_t>(k)) =
            DiagInfoColumn{s.speedValue,
                           s.responseOpen,
                           s.responseClosed,
                           ConvertPressure(s.friction, s.pressureUnit, units, m_options.curves),
                           ConvertPressure(s.lowerSpring, s.pressureUnit, units, m_options.curves),
                           ConvertPressure(s.upperSpring, s.pressureUnit, units, m_options.curves),
                           s.supplyPressure};
    }
    return columns;
}

bool DiagGraphModel::AnyInfoSlot() const {
    for (int k = 0; k < kSlots; ++k) {
        const DiagGraphSlot& s = Slot(k);
        if (!Store(k).A1.empty() && (s.isSignature || s.isExtended)) {
            return true;
        }
    }
    return false;
}

// Unlike InfoColumns it also serves extended signatures, takes the speed from the speed level and
// shows the pressures without converting them.
DiagInfoColumns DiagGraphModel::SignatureInfoColumns() {
    DiagInfoColumns columns;
    for (int k = 0; k < kSlots; ++k) {
        DiagGraphSlot& s = Slot(k);
        const DiagCurveSet& store = Store(k);
        const auto speed = static_cast<float>(s.speedLevel);
        if (store.A1.empty()) {
            continue;
        }
        if (s.isSignature) {
            // The current signature shows its measured values; a chosen one its friction from
            // its nine point pairs, and its spring range from them when it brought none.
            if (k > 0) {
                EstimateFrictionAndSpringRange(store.A1, store.A3, s.friction, s.lowerSpring,
                                               s.upperSpring, m_options.curves);
            }
            // Slot 0 passes its response times on; a chosen signature passes -1 in both places.
            const bool times = k == 0;
            columns.at(static_cast<std::size_t>(k)) =
                DiagInfoColumn{speed,
                               times ? s.responseOpen : -1.0F,
                               times ? s.responseClosed : -1.0F,
                               s.friction,
                               s.lowerSpring,
                               s.upperSpring,
                               s.supplyPressure};
        } else if (s.isExtended) {
            DiagCurveSet curves = store;  // the hysteresis turns falling curves round
            const CurveHysteresis values = ComputeCurveHysteresis(
                curves.A1, curves.A2, curves.A3, curves.A4, static_cast<int>(curves.A1.size()),
                static_cast<int>(curves.A3.size()));
            // Kept in the slot as well, replacing the friction and spring values that came with
            // the record.
            s.friction = values.hysteresis;
            s.lowerSpring = values.lower;
            s.upperSpring = values.upper;
            columns.at(static_cast<std::size_t>(k)) =
                DiagInfoColumn{speed,        -1.0F,        -1.0F,           values.hysteresis,
                               values.lower, values.upper, s.supplyPressure};
        }
    }
    return columns;
}

DiagAnalysis DiagGraphModel::AnalyzeCurves() {
    DiagAnalysis analysis;
    for (int k = 0; k < kSlots; ++k) {
        DiagGraphSlot& s = Slot(k);
        const DiagCurveSet& store = Store(k);
        if (store.A1.empty()) {
            continue;
        }
        CSignatureAnalysis signature(s.kind, m_options.analysis);
        // A chosen slot hands in its own stored curves; slot 0 does so only in the extended case
        // below.
        if (k > 0) {
            signature.SetCurves(store);
        }
        if (s.kind == kExtended) {
            // Replaces the stored curves with processed ones. It must run before SetRange, since
            // it may fill in the slot's missing range, which SetRange and Analyze then use.
            signature.SetCurves(ExtendedAnalysisCurves(k));
            signature.SetRange(s.rangeLow, s.rangeHigh);
        }
        (void)signature.Analyze(analysis.results.at(static_cast<std::size_t>(k)), s.rangeLow,
                                s.rangeHigh);
    }
    analysis.kind = AnalysisKind();
    // The result columns copy this text, so the fallback has to be in place before they are built.
    if (m_unitText.empty()) {
        m_unitText = "psi";
    }
    for (int k = 0; k < kSlots; ++k) {
        analysis.columns.at(static_cast<std::size_t>(k)) = ResultColumn(k);
    }
    return analysis;
}

CurveOptions DiagGraphModel::SmoothingOptions() {
    CurveOptions options = m_options.curves;
    // The loop step is scaled by the unit the curves are shown in; without the option the scale
    // from the curve options stands.
    if (m_options.loopStepByPressureUnit) {
        options.loopStepScale = LoopStepScale(CurrentPressureUnits());
    }
    return options;
}

DiagCurveSet DiagGraphModel::ExtendedAnalysisCurves(int slot) {
    DiagGraphSlot& s = Slot(slot);
    const DiagCurveSet& store = Store(slot);
    // When both ends are unset the travel values supply the range. With a first curve from 10 to
    // 90 and a second starting at 88, the band option gives 10 to 90 and the other case 10 to 88.
    // The result stays in the slot for later calls.
    if (std::fabs(s.rangeLow) < kRangeUnset && std::fabs(s.rangeHigh) < kRangeUnset) {
        s.rangeLow = store.A2.empty() ? 0.0F : store.A2.front();
        if (m_options.analysisBand) {
            s.rangeHigh = store.A2.empty() ? 0.0F : store.A2.back();  // both ends of the first
        } else {
            s.rangeHigh = store.A4.empty() ? 0.0F : store.A4.front();  // the starts of both
        }
    }
    // Takes the converted and smoothed curves rather than the stored ones, so the pressures of the
    // result are in the unit the graph was prepared with.
    const DiagCurveSet& plot = Diagnostics().plotCurves.at(static_cast<std::size_t>(slot));
    CurvePair first;
    CurvePair second;
    if (m_options.analysisBand) {
        SelectAnalysisBand({plot.A1, plot.A2}, first, {plot.A3, plot.A4}, second, s.rangeLow,
                           s.rangeHigh, Settings());
    } else {
        ProcessSignature({plot.A1, plot.A2}, first, {plot.A3, plot.A4}, second, s.firmwareVersion,
                         s.rangeLow, s.rangeHigh, Settings());
    }
    return {first.x, first.y, second.x, second.y};
}

// Returns -1 when no slot has a kind. The kinds 0, 1 and 6 give -1 if they must agree, and
// otherwise 1, the kind of the first filled slot.
int DiagGraphModel::AnalysisKind() const {
    const auto filled = [](const DiagGraphSlot& slot) { return slot.kind != 0; };
    const auto first = std::find_if(m_slots.begin(), m_slots.end(), filled);
    if (first == m_slots.end()) {
        return -1;
    }
    // The search can start at the first filled slot because those before it have kind 0.
    const bool differ = std::any_of(first, m_slots.end(), [&](const DiagGraphSlot& slot) {
        return filled(slot) && slot.kind != first->kind;
    });
    return differ && m_options.kindsMustAgree ? -1 : first->kind;
}

DiagResultColumn DiagGraphModel::ResultColumn(int slot) const {
    const DiagGraphSlot& s = Slot(slot);
    DiagResultColumn column;
    if (!IsSignatureKind(s.kind)) {
        return column;
    }
    column.present = true;
    // The current data has no record to name it, so its tag comes from the device and its date
    // from the model.
    column.tag = slot == 0 ? m_deviceTag : s.tag;
    column.date = slot == 0 ? m_currentDate : s.date;
    column.unitText = m_unitText;
    // For a chosen record of file kind 3 or lower, the supply pressure, unit and actuator kind are
    // not passed on, so the flag must be tested before those fields are used.
    column.hasRecordValues = slot == 0 || static_cast<int>(Diagnostics().dgnFileKind) > 3;
    if (column.hasRecordValues) {
        column.supplyPressure = s.supplyPressure;
        column.pressureUnit = s.pressureUnit;
        column.doubleActing = s.doubleActing;
    }
    return column;
}

}  // namespace kv::appkit
