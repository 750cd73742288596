#pragma once
// The Diagnostic Graph's decisions without widgets: three slots (the current result and two
// comparison record sets), their stores and display copies in the diagnostics state, what each
// slot draws on the graph, the axis titles and colours, the view window, and the data the
// information, result and export views take from the slots. Drives a DiagGraphSurface; the
// dialogs it opens (signature chooser, information and result dialogs) come through
// DiagGraphDialogs. UI thread only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/CurveProcessing.h"
#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagGraphSurface.h"

namespace kv::appkit {

class DiagDevice;

// What the graph knows of the record set in one slot.
struct DiagGraphSlot {
    int kind = 0;  // DiagDataKind number; 0 empty
    bool isSignature = false;
    bool isExtended = false;
    int speedLevel = 0;
    float speedValue = 0.0F;
    int firmwareVersion = 0;
    float supplyPressure = 0.0F;
    int pressureUnit = 0;
    bool doubleActing = false;
    float rangeLow = 0.0F;
    float rangeHigh = 0.0F;
    float responseOpen = 0.0F;
    float responseClosed = 0.0F;
    float friction = 0.0F;
    float lowerSpring = 0.0F;
    float upperSpring = 0.0F;
    std::string title;
    std::string caption;
    std::string tag;
    std::string date;
    std::string curveCaption;  // the report's name of the slot's curve: tag, " - ", date
};

// The record set the signature chooser hands back for a comparison slot.
struct ChosenCurves {
    bool none = false;  // the source "none": the slot is emptied
    std::string kind;   // record kind text without padding: "SIG-C", "STEP", "SIG-EXT", ...
    std::string title;
    std::string caption;
    std::string legend;  // the chooser's legend text (the later graphs' slot label)
    std::string tag;
    std::string date;
    DiagCurveSet curves;
    int speedLevel = 0;
    float speedValue = 0.0F;
    int firmwareVersion = 0;
    float supplyPressure = 0.0F;
    int pressureUnit = 0;
    bool doubleActing = false;
    float startPosition = 0.0F;
    float endPosition = 0.0F;
    float responseOpen = 0.0F;
    float responseClosed = 0.0F;
    float friction = 0.0F;
    float lowerSpring = 0.0F;
    float upperSpring = 0.0F;
};

// One column of the Diagnostics Result dialog beside the analysis results.
struct DiagResultColumn {
    bool present = false;
    std::string tag;
    std::string date;
    std::string unitText;
    bool hasRecordValues = false;  // the supply, units and double-acting values below apply
    float supplyPressure = 0.0F;
    int pressureUnit = 0;
    bool doubleActing = false;
};

// What AnalyzeCurves gives the Diagnostics Result dialog.
struct DiagAnalysis {
    int kind = -1;  // the first nonzero slot kind; -1 when every slot is empty (see AnalysisKind)
    std::array<std::vector<float>, 3> results;
    std::array<DiagResultColumn, 3> columns;
};

// One signature column of the Diagnostic Information dialog.
struct DiagInfoColumn {
    float speed = 0.0F;
    float responseOpen = 0.0F;
    float responseClosed = 0.0F;
    float friction = 0.0F;
    float lowerSpring = 0.0F;
    float upperSpring = 0.0F;
    float supplyPressure = 0.0F;
};
using DiagInfoColumns = std::array<std::optional<DiagInfoColumn>, 3>;

// The dialogs the graph opens.
class DiagGraphDialogs {
public:
    virtual ~DiagGraphDialogs() = default;
    // The signature chooser, modal; nothing when cancelled.
    virtual std::optional<ChosenCurves> ChooseCurve(bool onlySignatures) = 0;
    virtual void ShowInfo(const std::string& unitText, const DiagInfoColumns& columns) = 0;
    virtual void ShowResult(const DiagAnalysis& analysis) = 0;
    // The two dialogs' tables as CSV text, for the export; the dialogs are never shown.
    virtual std::string InfoCsv(const std::string& unitText, const DiagInfoColumns& columns) = 0;
    virtual std::string ResultCsv(const DiagAnalysis& analysis) = 0;
    // Run Report's records: a diagnostic data file opened for reading and up to three records
    // of one kind picked from it (signature records only with `onlySignatures`), in pick order;
    // nothing when the user cancelled or the file was refused.
    virtual std::optional<std::vector<ChosenCurves>> PickReportRecords(bool onlySignatures) = 0;
};

// Where the later graphs differ in processing, analysis, export and the slots' display; the
// defaults are this graph's.
struct DiagGraphModelOptions {
    // Pressure conversion, loop cropping and the friction estimate.
    CurveOptions curves;
    // The loop-turn threshold scaled by the current pressure unit (1 psi, 0.06895 bar, 6.895
    // kPa) at every smoothing.
    bool loopStepByPressureUnit = false;
    // The slots' analyses.
    AnalysisOptions analysis;
    // An extended signature is analysed over SelectAnalysisBand of its display copy (whatever
    // its firmware); a range not set is taken from the first and last position of its first
    // curve.
    bool analysisBand = false;
    // AnalyzeCurves has no result (kind -1) also when the slots' kinds differ; then no result
    // dialog is shown, and the export writes no result table and opens nothing.
    bool kindsMustAgree = false;
    // Told when "Show Diagnostic Info" finds the slots' kinds differing or no kind at all (with
    // kindsMustAgree); none: nothing is shown.
    const char* kindsDisagreeText = nullptr;
    // The export's information columns: speed levels; the comparison slots' friction and spring
    // range estimated from their curves, their pressures (supply included) converted to the
    // current unit, with their response times.
    bool convertedExportInfo = false;
    // The current result's pressures are converted to the display unit for extended
    // signatures only (this graph converts standard signatures too).
    bool convertCurrentExtendedOnly = false;
    // A stroke's display arrays are cut to the shorter one only when both hold values.
    bool cutFilledStrokesOnly = false;
    // A chosen slot's label and legend text is the chooser's legend (else its caption).
    bool chooserLegend = false;
    // Online, the current extended signature's actuator kind is read from the device
    // ("OptionConfig" byte 1); else the opener's stays (a device that has no such byte).
    bool actuatorKindFromDevice = true;
    // The report names a chosen slot's curve by the chooser's legend where it has one (a curve of
    // the device or a device data file: its tag and the time it was chosen), else by its caption
    // (which those have none of).
    bool reportNameFromLegend = false;
    // The export holds the slots' names, legends and curves only: no record parameters and no
    // information or result table.
    bool curvesOnlyExport = false;
    // The text-library symbol of the pressure axis title, which " - " and the unit follow;
    // none: PressureAxisTitle's.
    const char* pressureTitle = nullptr;
    // The text-library symbol of a chosen positioner signature's y axis title.
    const char* positionerYTitle = "sDG19";
    // "Show Diagnostic Info" shows the information dialog only, never the result dialog: a
    // signature with its values, an extended signature with the friction and spring range of
    // its curves' hysteresis and no response times, each column with the slot's speed level;
    // nothing when no slot holds either. Its button shows while a slot holds either.
    bool infoOnly = false;
    // After set-up, a slot's choice and Run Report's records the graph shows every curve drawn:
    // both axes scaled to their extent, rounded outwards to whole steps (else the full 0 to 100
    // scale stays until the user changes the window).
    bool scaleToCurves = false;
};

// The graph's colours of a slot's two curves.
struct SlotColours {
    GraphColour first;
    GraphColour second;
};
SlotColours SlotCurveColours(int slot, bool stepData);

class DiagGraphModel {
public:
    static constexpr int kSlots = 3;

    DiagGraphModel(DiagDevice& device, DiagGraphSurface& surface, DiagGraphDialogs& dialogs);

    // Set by the opener before Initialise.
    void SetOptions(DiagGraphModelOptions options) { m_options = std::move(options); }
    const DiagGraphModelOptions& Options() const { return m_options; }

    // Set by the opener before Initialise.
    DiagGraphSlot& Slot(int slot) { return m_slots.at(static_cast<std::size_t>(slot)); }
    const DiagGraphSlot& Slot(int slot) const { return m_slots.at(static_cast<std::size_t>(slot)); }
    void SetCurrentDate(std::string date) { m_currentDate = std::move(date); }
    void SetPressureUnitCode(int code) { m_pressureUnitCode = code; }
    void SetShowCurrent(bool show) { m_showCurrent = show; }
    void SetOnlySignatures(bool only) { m_onlySignatures = only; }
    void SetAxisTitles(std::string x, std::string y);
    void SetUnitText(std::string text) { m_unitText = std::move(text); }
    // The current result's signature values (slot 0).
    void SetSignatureParameters(int speedLevel, float responseOpen, float responseClosed,
                                float friction, float lowerSpring, float upperSpring);

    // Draws the current result and empties the comparison slots. An online extended signature
    // whose "OptionConfig" has fewer than two elements raises CKvHartRspOvrException.
    void Initialise();
    // The current result's display copy prepared as Initialise prepares it, without drawing
    // (the opener's analysis after a unit change); the comparison stores are emptied.
    void PrepareCurrentCurves();
    // "Select Curve" of slot 1 or 2; false when the chooser was cancelled (nothing changes).
    bool SelectCurve(int slot);
    // The chooser's answer applied to slot 1 or 2.
    void ApplyChosen(int slot, const ChosenCurves& chosen);

    // Run Report's records (at most three) into slots 0, 1 and 2 in order, each drawn and
    // named by its caption; the slots' labels stay.
    void LoadReportRecords(const std::vector<ChosenCurves>& records);
    // Run Report's choice of records; false when the user cancelled (nothing changes).
    bool PickReportRecords();
    // Every two slots that hold a kind hold the same one (a report covers one kind).
    bool CurvesAreCompatible() const;

    // The view edits were left: the graph shows the window.
    void SetWindow(const GraphWindow& window);
    // The graph reports the window it now shows.
    void OnViewChanged(const GraphWindow& window) { m_window = window; }
    const GraphWindow& Window() const { return m_window; }
    void SetShowPoints(bool shown);
    bool ShowPoints() const { return m_showPoints; }

    bool InfoShown() const { return m_infoShown; }
    // The caption label of slot 1 or 2.
    const std::string& SlotLabel(int slot) const;
    const std::string& DeviceTag() const { return m_deviceTag; }
    const std::string& UnitText() const { return m_unitText; }

    // "Show Diagnostic Info": the information dialog when a slot holds a standard signature,
    // else the analysis in the result dialog.
    void ShowDiagnosticInfo();
    DiagInfoColumns InfoColumns();
    DiagAnalysis AnalyzeCurves();
    DiagGraphDialogs& Dialogs() { return m_dialogs; }

    // The device's current pressure units code.
    std::uint8_t CurrentPressureUnits();

private:
    void PrepareCurrent(DiagCurveSet& plot);
    // A slot's record values, curves, kind and drawing from a chosen record set.
    void LoadSlot(int slot, const ChosenCurves& chosen);
    void ReadExtendedCurrent();
    void ApplyChosenKind(int slot, const ChosenCurves& chosen);
    void PlotSlot(int slot, const ChosenCurves& chosen, const DiagCurveSet& store);
    // Extended signatures are smoothed in the display copy.
    void SmoothExtended(int slot, DiagCurveSet& plot);
    // Signatures are drawn from the display copy, other kinds from the store.
    void DrawPrepared(int slot, const DiagCurveSet& plot, const DiagCurveSet& store);
    void DrawSlot(int slot, const DiagCurveSet& curves);
    // scaleToCurves: the window over the extent of the curves drawn.
    void ScaleToDrawnCurves();
    void ClearSlot(int slot);
    void SetSlotColours(int slot, bool stepData);
    void SetSignatureTitles();
    std::string PressureTitle(const std::string& unit) const;
    // The information dialog's columns of infoOnly.
    DiagInfoColumns SignatureInfoColumns();
    // infoOnly: whether a slot with curves holds a signature or an extended signature.
    bool AnyInfoSlot() const;
    DiagResultColumn ResultColumn(int slot) const;
    // The smoothing's options: the loop-turn threshold by the current pressure unit when asked.
    CurveOptions SmoothingOptions();
    // What an extended signature's analysis takes: its display copy within the range, the range
    // set from the store when it was not.
    DiagCurveSet ExtendedAnalysisCurves(int slot);
    // The first filled slot's kind; -1 when none is filled or, with kindsMustAgree, when the
    // filled slots' kinds differ.
    int AnalysisKind() const;

    DiagDevice& m_device;
    DiagGraphSurface& m_surface;
    DiagGraphDialogs& m_dialogs;
    DiagGraphModelOptions m_options;
    std::array<DiagGraphSlot, kSlots> m_slots;
    std::array<std::string, kSlots> m_labels;
    std::string m_currentDate;
    std::string m_xTitle;
    std::string m_yTitle;
    std::string m_unitText;
    std::string m_deviceTag;
    int m_pressureUnitCode = 0;
    bool m_showCurrent = true;
    bool m_onlySignatures = false;
    bool m_showPoints = false;
    bool m_infoShown = false;
    GraphWindow m_window;
    // The extent of each slot's curves as drawn; none: the slot draws nothing.
    std::array<std::optional<GraphWindow>, kSlots> m_drawnExtent{};
};

}  // namespace kv::appkit
