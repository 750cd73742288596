/*
 * Joins the Monitor dialog's widgets to a model and a command object, both owned by the page.
 * Values come in through the view methods, which turn them into Qt types where needed and hand
 * them to the shared page base. Commands go the other way: a menu click or a posted id passes
 * through OnCommand to RunCommand, which calls the command object, the sheet or a shared handler.
 * The mode hooks skip that path and call the command object directly.
 */
#include "monitor/Jvp1MonitorPage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>

#include "console/ConsoleBox.h"
#include "console/Jvp1ConsoleBox.h"
#include "dialogs/CDevicePictureDlg.h"
#include "hart/HartLock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1MonitorDisplay.h"
#include "monitor/Jvp1MonitorMenu.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/Jvp1SheetRoutines.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "trend/TrendGlobals.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"
#include "ui/WaitCursor.h"

namespace kv::jvp {

namespace {

// Must equal the array length in ShowMarkers' signature, since the loop there runs to this number.
constexpr int kLimitMarkers = 3;
// Drops the opaque alpha byte that QColor::rgb() sets: a red look comes back as 0xFFFF0000 and
// goes on as 0xFF0000.
constexpr std::uint32_t kRgbMask = 0xFFFFFF;

// fromStdString reads the bytes as UTF-8.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The command object takes a reference to the model, so the model has to be declared and built
// before it. Both get the page while it is still being constructed; its bases are complete by
// then, but its later members are not.
Jvp1MonitorPage::Jvp1MonitorPage(Jvp1Pages& pages)
    : kv::appkit::PositionerMonitorPage(pages,
                                        {.scale = {.decimals = 0, .captionTexts = "sQ1MON"}}),
      m_pages(pages),
      m_model(std::make_unique<Jvp1MonitorModel>(*this)),
      m_commands(std::make_unique<Jvp1MonitorCommands>(*m_model, *this)),
      m_unitLabel(new QLabel()),
      m_console(new Jvp1ConsoleBox({[this] { RefreshAfterConsoleWrite(); }, {}})) {
    m_unitLabel->setObjectName(QStringLiteral("pressureUnitLabel"));
    m_product->SetCaption(QString::fromUtf8(kProductWord));
    m_console->setObjectName(QStringLiteral("consoleBox"));
    // The hooks point into the model and the command object, and LayOutPage takes them by move, so
    // both callbacks below have to be set before that call.
    auto hooks = kv::appkit::PollingMonitorHooks(*m_model, *m_commands);
    hooks.scaleSetpoint = [this](double value) {
        m_commands->OnScaleSetpoint(static_cast<float>(value));
    };
    hooks.menu = [this](QMenu& menu) { BuildMonitorMenu(menu); };
    LayOutPage(std::move(hooks), m_console);
}

Jvp1MonitorPage::~Jvp1MonitorPage() = default;

// After the console wrote the device's texts (17, 18, 19): every page's identity and the
// sheet's caption with the tag.
void Jvp1MonitorPage::RefreshAfterConsoleWrite() {
    // Without sheet routines the pages are left as they are, but the caption is still renewed.
    if (Jvp1SheetRoutines* routines = m_pages.Routines()) {
        routines->RefreshPages();
    }
    SetCaption(SheetCaptionWithTag());
}

// The value fields belong to the base class; stretch 1 gives them the spare width and leaves the
// unit beside them at its own size. The signal's unit is fixed at mA, while the pressure's is a
// member label because SetUnitLabel changes it later.
void Jvp1MonitorPage::AddValueRows(QFormLayout& form) {
    auto* signal = new QHBoxLayout();
    signal->addWidget(m_signalMa, 1);
    signal->addWidget(new QLabel(QStringLiteral("mA")));
    form.addRow(QStringLiteral("Signal"), signal);
    auto* pressure = new QHBoxLayout();
    pressure->addWidget(m_pressure, 1);
    pressure->addWidget(m_unitLabel);
    form.addRow(QStringLiteral("Pressure"), pressure);
}

void Jvp1MonitorPage::OnInitDialog() {
    ShowPictureInPlace(CDevicePictureDlg::kPictureBitmap);
    kv::appkit::PositionerMonitorPage::OnInitDialog();
}

// The state is a snapshot taken while the menu is built: a mode change afterwards does not alter
// items already added, so a menu has to be built anew to show the right ones enabled.
void Jvp1MonitorPage::BuildMonitorMenu(QMenu& menu) {
    Jvp1MenuState state;
    state.displayedMode = m_model->DisplayedMode();
    state.accessLevel = Jvp1().launch.userLevel;
    state.trendDetached = kv::appkit::DetachedTrend() != nullptr;
    for (const Jvp1MenuItem& item : Jvp1MonitorMenuItems(state)) {
        if (item.id == kMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(kv::appkit::ProgramQText(item.symbol));
        // The id makes the object name findable whatever the caption's language: id 32780 gives
        // "command32780".
        action->setObjectName(QStringLiteral("command%1").arg(item.id));
        action->setEnabled(item.enabled);
        // The id is copied into the lambda because the loop's item is gone when the action fires.
        // Naming the page as context ends the connection when the page is destroyed.
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
    }
}

// Menu clicks and posted ids both enter here, so RunCommand runs inside the guard whichever way a
// command came.
void Jvp1MonitorPage::OnCommand(int id) {
    kv::ui::RunGuarded("Monitor command", [this, id] { RunCommand(id); });
}

void Jvp1MonitorPage::RunCommand(int id) {
    switch (id) {
        case kIdSetNormalMode:
            m_commands->OnSetNormalMode();
            break;
        // The result is of use to callers of the OnSetManualMode hook; a menu command has nobody
        // to give it to.
        case kIdSetManualMode:
            (void)m_commands->OnSetManualMode();
            break;
        case kIdSetConfigureMode:
            m_commands->OnSetConfigureMode();
            break;
        case kIdSetCalibrateMode:
            m_commands->OnSetCalibrateMode();
            break;
        case kIdSetDiagnosticMode:
            m_commands->OnSetDiagnosticMode();
            break;
        case kIdReportSetup:
        case kIdReport:
            m_pages.RunSheetCommand(id);
            break;
        case kIdAbout:
            (void)kv::platform::GetNotifier().MessageBox(Jvp1().appTitle, std::string(), MB_OK);
            break;
        // Ids not handled above go to the shared handler, which is also told this program's own
        // restore id.
        default:
            RunMenuOrSheetCommand(*m_commands, id, kIdRestoreJvpData);
    }
}

// This hook and the four mode hooks after it are not wrapped in RunGuarded, so an exception from
// the command object reaches the caller.
int Jvp1MonitorPage::OnSetManualMode() {
    return m_commands->OnSetManualMode();
}

void Jvp1MonitorPage::OnSetNormalMode() {
    m_commands->OnSetNormalMode();
}

void Jvp1MonitorPage::OnSetConfigureMode() {
    m_commands->OnSetConfigureMode();
}

void Jvp1MonitorPage::OnSetCalibrateMode() {
    m_commands->OnSetCalibrateMode();
}

void Jvp1MonitorPage::OnSetDiagnosticMode() {
    m_commands->OnSetDiagnosticMode();
}

// The hook without arguments asks the model to show the identity; the overload taking a
// Jvp1Identity is the view's side and puts the texts on the page.
void Jvp1MonitorPage::ShowIdentity() {
    m_model->ShowIdentity();
}

void Jvp1MonitorPage::ShowDevicePicture() {
    OpenPictureWindow(std::make_unique<CDevicePictureDlg>(this));
}

void Jvp1MonitorPage::ShowIdentity(const Jvp1Identity& identity) {
    ShowIdentityTexts(identity);
}

// The parameter is a reference to an array of three, so an array of another length does not
// compile. The index doubles as the marker's number on the scale.
void Jvp1MonitorPage::ShowMarkers(const Jvp1Marker (&markers)[3]) {
    for (int i = 0; i < kLimitMarkers; ++i) {
        const Jvp1Marker& marker = markers[i];
        ShowScaleMarker(i, marker.visible, marker.value, kv::ui::ColorFromColorRef(marker.colour));
    }
}

// The eight values are matched by position, not by name, so their order has to follow the type
// that ShowLiveValues takes.
void Jvp1MonitorPage::ShowReadouts(const Jvp1Readouts& readouts) {
    ShowLiveValues({readouts.position, readouts.setpoint, readouts.signalPercent, readouts.signalMa,
                    readouts.pressure, readouts.pos, readouts.manualPos, readouts.signalSetpoint});
}

void Jvp1MonitorPage::SetUnitLabel(const std::string& label) {
    m_unitLabel->setText(Text(label));
}

void Jvp1MonitorPage::SetCaption(const std::string& caption) {
    SetSheetCaption(caption);
}

void Jvp1MonitorPage::ShowModeLook(const std::string& text, std::uint32_t colour) {
    // The look's colour is a COLORREF (0x00BBGGRR).
    ShowModeText(text, kv::ui::ColorFromColorRef(colour).rgb() & kRgbMask);
}

void Jvp1MonitorPage::SetScaleDrag(bool on) {
    SetScaleDragging(on);
}

void Jvp1MonitorPage::CloseSheet() {
    kv::platform::GetNotifier().RequestClose(kv::appkit::MainSheet::kConnectFailed,
                                             MainWindowToken());
}

// The command runs from the event loop after the current handler has returned, not inside this
// call. If the page is destroyed first, Qt drops the queued call.
void Jvp1MonitorPage::PostCommand(int id) {
    QMetaObject::invokeMethod(
        this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}

// The qualified name is needed here and in KillTimer: an unqualified call would find this override
// again and recurse without end.
void Jvp1MonitorPage::SetTimer(int id, std::chrono::milliseconds period) {
    kv::ui::PropertyPage::SetTimer(id, period);
}

void Jvp1MonitorPage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

Jvp1PageSet Jvp1MonitorPage::Pages() {
    return m_pages.Hooks();
}

Jvp1SheetRoutines* Jvp1MonitorPage::Routines() {
    return m_pages.Routines();
}

void Jvp1MonitorPage::ActivateMonitor() {
    m_pages.ActivatePage(Jvp1Page::Monitor);
}

}  // namespace kv::jvp
