/*
 * Fits the shared diagnostics page to this positioner by filling its options with limits, texts
 * and callbacks; the callbacks send the commands and turn bound variables into texts and curves.
 * The page first builds its parts (device, host and dialogs), gives them to the shared page, and
 * then loads the options into the page's model. From then on the menu, the signature view, the
 * results text and the work after a ramp come from the functions here. Some callbacks refer to the
 * parts by reference, so the parts have to outlive the model.
 */
#include "diagnostics/Jvp1DiagnosticsPage.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "binding/Jvp1Conversions.h"
#include "console/Jvp1Console.h"
#include "diagnostics/DiagMessages.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp1DiagDialogs.h"
#include "diagnostics/Jvp1DiagFile.h"
#include "diagnostics/Jvp1DiagGraph.h"
#include "diagnostics/Jvp1DiagPick.h"
#include "diagnostics/Jvp1StepEvaluation.h"
#include "diagnostics/SigRecordSets.h"
#include "helpers/HartDate.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "startup/Jvp1Globals.h"
#include "trend/TrendGlobals.h"

namespace kv::jvp {

namespace ak = kv::appkit;
using kv::hartcmds::StringPrintf;

namespace {

constexpr std::uint8_t kSignatureBlocked = 0x0C;  // "ConfigFlags2": bits 2 and 3
constexpr int kMaxSpeed = 10;
constexpr int kStepTimeLimit = 10;
constexpr float kMinSignal = 3.5F;
constexpr float kMaxSignal = 22.0F;
constexpr float kStandardSpeed = 4.0F;
// The smallest distance of a step's start and end: only equal positions are refused.
constexpr float kAnyStepSpan = 1e-6F;
// Polled after a ramp until the variable "Mode" shows Diagnostic mode.
constexpr int kReadMode = 249;
constexpr float kSharePercent = 100.0F;
// The menus' commands the shared page numbers alike.
constexpr int kViewGraph = ak::DiagnosticsPageModel::kViewGraph;
constexpr int kSaveData = ak::DiagnosticsPageModel::kSaveData;
constexpr int kResetCounters = ak::DiagnosticsPageModel::kResetCounters;
constexpr int kDetachTrend = ak::DiagnosticsPageModel::kDetachTrend;
constexpr int kHelp = ak::DiagnosticsPageModel::kHelp;
// The user levels of the menus' commands.
constexpr int kViewLevel = 1;
constexpr int kSaveLevel = 4;
constexpr int kFactoryLevel = 9;

std::string Number(const char* format, float value) {
    return StringPrintf(format, static_cast<double>(value));
}

// Given to the page as a function, not as a finished value, so the fields are taken from the
// variables on each call.
ak::DiagIdentity BoundIdentity() {
    ak::DiagIdentity identity;
    const std::uint8_t* date = BoundBytes("Date");
    identity.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    identity.tag = Jvp1().parameters.Text("Tag");
    identity.descriptor = Jvp1().parameters.Text("Descriptor");
    identity.message = Jvp1().parameters.Text("Message");
    identity.assembly = StringPrintf("%u", BoundValue<std::uint32_t>("AssyNumber"));
    return identity;
}

void Tell(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// All three values are multiplied by `k`, so the share does not depend on it. With friction 2 and
// a range of 5 to 15 the share is 2 x 100 / 10 = 20.0 %, and with `k` = 2 it is 4 x 100 / 20,
// again 20.0 %.
std::string Jvp1FrictionLines(float k) {
    const float friction = BoundValue<float>("Friction") * k;
    const float lower = BoundValue<float>("LowerSpringRange") * k;
    const float upper = BoundValue<float>("UpperSpringRange") * k;
    const std::string unit =
        kv::devframework::FormatUnitsCode(BoundValue<std::uint8_t>("PresUnits"));
    // Points into `unit`, which therefore has to stay a named string until the text is formatted.
    const char* u = unit.c_str();
    // The share is unsigned: a spring range given the other way round (or a friction below
    // zero) is still the same share. Equal ends give none.
    const std::string share =
        upper != lower ? Number("%.1f", std::fabs(friction * kSharePercent / (upper - lower)))
                       : "n/a";
    // All seven arguments are strings, in the order friction, unit, share, lower end, unit, upper
    // end, unit; a changed text sHC14b has to take them in the same order. The temporary strings
    // live until the whole expression is done, so their pointers hold for the call.
    return StringPrintf(ak::DiagLibraryText("sHC14b").c_str(), Number("%.2f", friction).c_str(), u,
                        share.c_str(), Number("%.2f", lower).c_str(), u,
                        Number("%.2f", upper).c_str(), u);
}

std::string Jvp1AnalysisText(ak::DiagDataKind kind, const ak::DiagCurveSet& curves, float time) {
    if (kind != ak::DiagDataKind::StepTest) {
        return {};  // the positioner signature has no results of its own
    }
    const Jvp1StepEvaluation evaluation = EvaluateJvp1Step(curves, Jvp1StepSeconds(time));
    // Only an evaluated step gives a text. Equal ends also show a message, while missing data
    // gives an empty text silently.
    switch (evaluation.outcome) {
        case Jvp1StepOutcome::Evaluated:
            return Jvp1StepResultsText(evaluation);
        case Jvp1StepOutcome::EqualEnds:
            // A record whose step has no height: its share of 86 % cannot be measured.
            Tell(ak::DiagLibraryText("s2DG1"));
            return {};
        case Jvp1StepOutcome::NoData:
            break;
    }
    return {};
}

// The reply to the mode command is not what decides; the mode read back is. A read that is
// answered but shows another mode, or a status of 0 or above other than 1, leads to the next read,
// up to kDiagModeReads. There is no pause between reads here, so the time this takes depends on
// how long each send lasts.
bool Jvp1BackToDiagnosticMode(ak::DiagDevice& device) {
    (void)device.Send(kDiagSetDiagMode);
    for (int i = 0; i < kDiagModeReads; ++i) {
        const int status = device.Send(kReadMode);
        // The status is tested first, so a "Mode" left from an earlier read cannot pass for the
        // device's answer.
        if (status == 1 && static_cast<int>(device.Number("Mode")) == kDiagModeValue) {
            return true;
        }
        // A read the line did not answer ends the wait: each further one would cost a time-out.
        if (status < 0) {
            break;
        }
    }
    Tell(ak::DiagLibraryText("sDIAG2"));
    return false;
}

// The order matters: the conversion has to follow the read whose data it works on, and the text,
// curves and numbers of the view are taken from the variables after both. Offline the first read
// is skipped.
ak::SignatureView Jvp1ReadSignatureView(ak::DiagDevice& device) {
    if (!IsOffline()) {
        (void)device.Send(kCmdReadSignature);
    }
    (void)device.Send(kCmdReadDiagData);
    (void)PostProcessCommandData(kCmdReadDiagData);
    // The console's reply text of 191 from the values it left.
    CmdCtrlBlock block(1, 1);
    // Only the command number is set, to name the command whose text is wanted; no reply data is
    // put into the block here.
    block.m_Cmd = kCmdReadDiagData;
    ak::SignatureView view;
    view.results = FormatConsoleResponse(block);
    view.curves = Jvp1SignatureCurves(kCurrentSignature);
    view.speed = static_cast<int>(BoundValue<std::uint16_t>("Speed"));
    view.responseOpen = Jvp1().derived.g_ResponseOpenSec;
    view.responseClosed = Jvp1().derived.g_ResponseClosedSec;
    view.friction = BoundValue<float>("Friction");
    view.lowerSpring = BoundValue<float>("LowerSpringRange");
    view.upperSpring = BoundValue<float>("UpperSpringRange");
    return view;
}

// Only the factory curve selects the factory guard; any other curve number stores the signature as
// the saved one.
void SaveJvp1SignatureAs(ak::DiagDevice& device, int curve) {
    device.SetNumber("Password",
                     curve == kFactorySignature ? kFactorySignatureGuard : kSaveSignatureGuard);
    // The guard value never stays behind for a later command, whatever the reply.
    struct PutBack {
        ak::DiagDevice& device;
        // Runs when the function is left, thus after the send below and also if that send throws.
        // The object has to be declared before the send for this to hold.
        ~PutBack() { device.SetNumber("Password", 0); }
    } putBack{device};
    (void)device.Send(kDiagSetFactoryValues);
}

// Lists the full menu first and then greys entries by the state of the tests, the user level, the
// kind of data held and the trend window.
std::vector<ak::DiagMenuItem> Jvp1DiagnosticsMenu(const ak::DiagnosticsPageModel& model,
                                                  bool trendDetached) {
    const auto text = [](const char* symbol) { return ak::DiagLibraryText(symbol); };
    std::vector<ak::DiagMenuItem> menu{
        {kViewGraph, text("sCL5_47")},
        {kSaveData, text("sCL5_48")},
        {kDiagRunReport, "Diagnostic Report"},
        {},
        {kDiagSaveAsSaved, text("sCL5_91")},
        {kDiagSaveAsFactory, text("sCL5_90")},
        {},
        {kDiagReportSetup, text("sCL5_34")},
        {kDiagReport, text("sCL5_35")},
        {},
        {kResetCounters, text("sCL5_49")},
        {},
        {kDetachTrend, text("sCL5_28")},
        {kHelp, text("sCL5_23")},
    };
    // Only turns entries off, so the checks below may overlap and run in any order without one
    // undoing another. A number that is not in the menu has no effect.
    const auto grey = [&menu](std::initializer_list<int> ids) {
        for (ak::DiagMenuItem& item : menu) {
            for (int id : ids) {
                if (item.id == id) {
                    item.enabled = false;
                }
            }
        }
    };
    if (!model.TestsAllowed()) {
        // Covers the five entries the level and data checks below could grey, so those checks are
        // not needed in this case.
        grey({kViewGraph, kSaveData, kDiagSaveAsSaved, kDiagSaveAsFactory, kResetCounters});
    } else {
        // The levels build on each other: at level 4 with a standard signature held, viewing,
        // saving data and saving as Saved stay available, while saving as Factory and resetting
        // the counters are grey.
        const int level = ak::Diagnostics().context.userLevel;
        if (level < kViewLevel) {
            grey({kViewGraph});
        }
        if (level < kSaveLevel) {
            grey({kSaveData, kDiagSaveAsSaved});
        }
        if (level < kFactoryLevel) {
            grey({kDiagSaveAsFactory, kResetCounters});
        }
        // Command 184 stores the current signature, so both entries make sense only while the
        // result held is a standard signature.
        if (model.DataKind() != ak::DiagDataKind::StandardSignature) {
            grey({kDiagSaveAsSaved, kDiagSaveAsFactory});
        }
        if (model.DataKind() == ak::DiagDataKind::None) {
            grey({kViewGraph, kSaveData});
        }
    }
    // Stands outside the test checks: a window that is already detached cannot be detached again,
    // whether or not tests are allowed.
    if (trendDetached) {
        grey({kDetachTrend});
    }
    return menu;
}

// Several callbacks keep `device` by reference, so it has to live as long as the returned options
// and any copy of them. The two functions are moved into their callbacks and may be empty.
ak::DiagnosticsPageOptions Jvp1DiagnosticsOptions(ak::DiagDevice& device,
                                                  std::function<int()> displayState,
                                                  std::function<bool()> trendDetached) {
    ak::DiagnosticsPageOptions options = ak::ModeDrivenPageOptions(SyncDiagnosticsContext);
    options.rawCounters = true;
    options.redrawOnUnitChange = false;
    options.askOnceBeforeTest = true;
    options.wholeSpeedMax = kMaxSpeed;
    // The JVP has every test: no option byte decides.
    options.signatureFunctions = [] { return true; };
    options.testOption = [] { return true; };
    options.optionSpeed = kStandardSpeed;
    options.responseCaption = "Std. Actuator Sig.";
    options.rampCaption = "Positioner Sig.";
    options.pressureTitle = "sGDLG2";
    // Offline the signature held is shown whatever the configuration.
    options.blockingFlags = [] {
        return IsOffline() ? std::uint8_t{0} : BoundValue<std::uint8_t>("ConfigFlags2");
    };
    // Flags of 0x04, 0x08 or 0x0C share a bit with this mask; flags of 0x03 do not.
    options.blockingMask = kSignatureBlocked;
    options.blockingMessage = "sDG1";
    options.blockingBitsAlone = true;
    options.extendedChecksFlags = false;
    options.deviceLost = [display = std::move(displayState)] {
        // Without a display state function the device never counts as lost.
        return display && display() == kDiagDeviceLost;
    };
    options.tag = [] {
        std::string tag = Jvp1().parameters.Text("Tag");
        // Cuts the blanks at the end: in "AB  " the last other character is at 1, so erasing
        // starts at 2. A tag of blanks only, or an empty one, gives npos, which wraps to 0 when 1
        // is added, and the whole string is cleared.
        tag.erase(tag.find_last_not_of(' ') + 1);
        return tag;
    };
    // A function where the sample rate and size entry are plain values; here it gives the same
    // limit on each call.
    options.stepTimeLimit = [] { return kStepTimeLimit; };
    options.stepSampleRate = false;
    options.stepSizeEntry = false;
    options.positionMessage = "s2DG1";
    options.minStepSpan = kAnyStepSpan;
    options.stepSpanMessage = "s2DG1";
    options.analysisText = Jvp1AnalysisText;
    options.minRampSignal = kMinSignal;
    options.maxRampSignal = kMaxSignal;
    options.rampTimeMessage = "sDG14a";
    // Passes on whether the device reported Diagnostic mode again, so the page can tell a failed
    // return from a good one.
    options.afterRamp = [&device] { return Jvp1BackToDiagnosticMode(device); };
    options.extendedByHysteresis = true;
    options.extendedSwapsPositions = true;
    options.extendedSpanMessage = "sDG22";
    options.signatureLines = Jvp1FrictionLines;
    options.signatureView = [&device] {
        return std::optional<ak::SignatureView>(Jvp1ReadSignatureView(device));
    };
    options.saveSignatureAs = [&device](int curve) { SaveJvp1SignatureAs(device, curve); };
    options.saveAsCommands = {kDiagSaveAsSaved, kDiagSaveAsFactory};
    options.reportItem = true;
    options.reportCommand = kDiagRunReport;
    options.menu = [detached = std::move(trendDetached)](ak::DiagnosticsPageModel& model,
                                                         bool /*tools*/) {
        // The tools flag is ignored, so both menus get the same entries. The trend state is asked
        // each time a menu is built, and a missing function counts as not detached.
        return Jvp1DiagnosticsMenu(model, detached && detached());
    };
    return options;
}

// The function set by SetGraph comes first, then the link, and only without either is the real
// window opened.
void Jvp1DiagDialogs::Graph(const ak::DiagGraphRequest& request, bool report) {
    if (m_graph) {
        m_graph(request, report);
        return;
    }
    if (m_links.graph) {
        m_links.graph(request, report);
        return;
    }
    // A local device is enough, as the graph opened below is modal and has closed before this
    // function returns.
    Jvp1DiagDevice device;
    (void)OpenJvp1DiagGraph(Parent(), device, request, report);
}

void Jvp1DiagDialogs::RunReport(const ak::DiagGraphRequest& request) {
    // Changed on a copy, because the caller's request is const and has to keep its own setting.
    ak::DiagGraphRequest report = request;
    report.showCurrent = false;
    Graph(report, true);
}

std::optional<ak::DgnRecord> Jvp1DiagDialogs::PickRecord(const char* kind) {
    // A linked picker replaces the whole path, the choice of file included; its empty result is
    // passed on and does not lead to the shared picker.
    if (m_links.picker) {
        return m_links.picker(kind);
    }
    Jvp1DiagDevice device;
    return PickJvp1Record(Parent(), device, DataFileChooser(), kind);
}

std::unique_ptr<ak::CSaveSignaturesDlg> Jvp1DiagDialogs::SaveSignaturesDialog() {
    // The unqualified name means this program's own subclass, which supplies the box number; the
    // caller sees it through the shared base class.
    return std::make_unique<CSaveSignaturesDlg>(Parent());
}

// Members are built in the order they are declared, and the dialogs keep a reference to the links
// held by the host, so `host` has to stay declared before `dialogs`. The dialogs start with a null
// parent because the page does not exist yet.
Jvp1DiagnosticsParts::Jvp1DiagnosticsParts(Jvp1DiagnosticsLinks links)
    : host(std::move(links), SyncDiagnosticsContext), dialogs(nullptr, host.Links()) {}

void SetUpJvp1DiagnosticsModel(ak::DiagnosticsPageModel& model, Jvp1DiagnosticsParts& parts) {
    const Jvp1DiagnosticsLinks& links = parts.host.Links();
    Jvp1DiagnosticsHost& host = parts.host;
    // The callback holds the host by reference, so `parts` must not be destroyed while the model
    // can still ask for the trend state.
    model.SetOptions(Jvp1DiagnosticsOptions(parts.device, links.displayState,
                                            [&host] { return host.TrendDetached(); }));
    model.SetDataFileOptions(Jvp1DiagDataFileOptions());
}

// The parts are the first base class, so they exist before the shared page receives references to
// them and are destroyed after it. Moving that base further down the list would hand the page
// objects that are not yet built.
Jvp1DiagnosticsPage::Jvp1DiagnosticsPage(Jvp1DiagnosticsLinks links, QWidget* parent)
    : Jvp1DiagnosticsParts(std::move(links)), CDiagnosticsPage(device, host, dialogs, parent) {
    // Possible only now that the widget base is built; dialogs opened from here on get the page as
    // their parent.
    dialogs.SetParent(this);
    SetUpJvp1DiagnosticsModel(Model(), *this);
    SetIdentitySource(BoundIdentity);
}

}  // namespace kv::jvp
