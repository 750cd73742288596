/*
 * Puts the Monitor page on screen and acts as the view that its MonitorModel drives. Timer ticks
 * go from the page to the model, and the model answers through view calls such as ShowReadouts and
 * ShowMode, which only fill widgets and the sheet's lamp and status label. User commands from the
 * wizard button and from both menus meet in RunCommand, which offers them to the shared mode
 * routines before handling the page's own. The start is queued from OnInitDialog and needs
 * m_initialised set first, because SheetReady and ShowDeviceInfo refuse work until then. The
 * factory at the end ties the page to the sheet's other pages and to the set-up task runner.
 */
#include "monitor/MonitorPage.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "datafile/JvpDataFileUi.h"
#include "device/CHartDevice.h"
#include "dialogs/CDevicePictureDlg.h"
#include "dialogs/JvpDialogHelp.h"
#include "hart/HartLock.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/CustomCurveView.h"
#include "monitor/JvpConsole.h"
#include "monitor/MonitorModeHooks.h"
#include "overview/OverviewPage.h"
#include "report/JvpReport.h"
#include "sheet/JvpSheet.h"
#include "sheet/MainSheet.h"
#include "sheet/SheetHost.h"
#include "sheet/ShellState.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"
#include "ui/ShownText.h"
#include "workers/HartCmdPasses.h"
#include "sheet/StartupReads.h"

namespace kv::jvp4000 {

namespace {

constexpr double kDeviceNameScale = 1.5;
// The scale covers the same -5..160 percent that the manual setpoint accepts, so a pointer
// position within the scale is also a setpoint the model takes. Change both ranges together.
constexpr double kScaleLow = -5.0;
constexpr double kScaleHigh = 160.0;
// Pointer slots on the scale: ShowReadouts moves the manual one to the manual setpoint and the
// signal one to the signal setpoint. The marker slots below are a separate numbering, which is why
// both start at 0.
constexpr int kManualPointer = 0;
constexpr int kSignalPointer = 1;
constexpr int kTightShutoffMarker = 0;
constexpr int kUpperLimitMarker = 1;
constexpr int kLowerLimitMarker = 2;
constexpr QRgb kScaleGreen = 0x00CC00;
constexpr int kResetCommand = 42;

// Splits a 0xRRGGBB value into its channels; the missing alpha byte does no harm because
// QColor::fromRgb ignores it and gives an opaque colour. For example, 0xFFFF00 becomes red 255,
// green 255, blue 0.
QColor Colour(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

}  // namespace

// The model and the mode routines are created in the initialiser list, and ModeRoutineHooks
// already dereferences m_model and passes m_routines. Members are initialised in the order the
// class declares them, not the order written here, so m_routines and m_model have to be declared
// ahead of m_modes.
MonitorPage::MonitorPage(std::function<kv::appkit::SheetHost*()> sheet,
                         std::function<void()> readConfiguration,
                         std::function<JvpSheetRoutines*()> routines)
    : FirstPage(QStringLiteral("Monitor"), std::move(sheet), std::move(readConfiguration)),
      m_routines(std::move(routines)),
      m_model(std::make_unique<MonitorModel>(*this)),
      m_modes(std::make_unique<kv::pallas::OverviewModes>(m_modeDevice, ModeRoutineHooks())),
      m_position(kv::pallas::NamedReadOut("position")),
      m_setpoint(kv::pallas::NamedReadOut("setpoint")),
      m_signalSetpoint(kv::pallas::NamedReadOut("signalSetpoint")),
      m_signal(kv::pallas::NamedReadOut("signal")),
      m_status(kv::pallas::NamedReadOut("statusText")),
      m_moreStatus(new kv::ui::IndicatorLamp()),
      m_scale(new kv::ui::HorizontalScale()),
      m_deviceName(new kv::ui::LabelControl()),
      m_pressure(kv::pallas::NamedReadOut("pressure")),
      m_pressure2(kv::pallas::NamedReadOut("pressure2")),
      m_supply(kv::pallas::NamedReadOut("supplyPressure")),
      m_unitLabel(new QLabel()) {
    setObjectName(QStringLiteral("monitorPage"));
    m_moreStatus->setObjectName(QStringLiteral("moreStatusLamp"));
    m_scale->setObjectName(QStringLiteral("positionScale"));
    m_scale->SetRange(kScaleLow, kScaleHigh);
    m_scale->SetColor(Colour(kScaleGreen));
    m_scale->SetCaption(QString::fromUtf8(kv::rc::ProgramText("sS2MON1").data()));
    // The pointers start locked. They can be dragged only after ShowMode gets a look whose
    // setpoint is Enabled.
    m_scale->SetPointersDraggable(false);
    // The button sends the same command id as a menu would, so the wizard has a single entry.
    connect(m_setupWizard, &QPushButton::clicked, this, [this] { OnCommand(kCmdSetupWizard); });
    m_deviceName->setObjectName(QStringLiteral("deviceNameLabel"));
    m_deviceName->SetColor(Qt::blue);
    m_deviceName->SetSizeFactor(kDeviceNameScale);
    const auto picture = JvpDevicePictureOptions();
    // A starting size only: OnInitDialog enlarges the place once the bitmap is loaded and its real
    // size is known.
    m_picturePlace->setFixedSize(picture.placeholderSize);
    m_unitLabel->setObjectName(QStringLiteral("pressureUnitLabel"));

    QFormLayout* identity = IdentityForm();
    auto* live = new QFormLayout();
    live->addRow(QStringLiteral("Position (%)"), m_position);
    live->addRow(QStringLiteral("Setpoint (%)"), m_setpoint);
    live->addRow(QStringLiteral("Signal (%)"), m_signalSetpoint);
    live->addRow(QStringLiteral("Signal (mA)"), m_signal);
    auto* status = new QHBoxLayout();
    status->addWidget(m_status, 1);
    status->addWidget(m_moreStatus);
    live->addRow(QStringLiteral("Status"), status);
    QHBoxLayout* readOuts = ReadOutsLayout(identity, live, m_deviceName, false);
    FillConsole(JvpConsoleLines());
    auto* console = new QHBoxLayout();
    console->addWidget(m_consoleLines, 1);
    console->addWidget(m_sendCmd);
    console->addWidget(m_setupWizard);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(readOuts);
    layout->addWidget(m_scale);
    layout->addLayout(console);
    layout->addWidget(m_response, 1);
    // These read-outs are in no layout, so nothing else would give them a parent: without
    // setParent they would be ownerless top-level widgets. The explicit hide keeps them out of
    // sight when the page itself is shown, while ShowReadouts and SetUnitLabel go on filling them.
    for (QWidget* hidden : {static_cast<QWidget*>(m_pressure), static_cast<QWidget*>(m_pressure2),
                            static_cast<QWidget*>(m_supply), static_cast<QWidget*>(m_unitLabel)}) {
        hidden->setParent(this);
        hidden->hide();
    }
}

MonitorPage::~MonitorPage() = default;

// Replaces the wizard and hands the model the new pointer at once, because the model holds only a
// raw pointer and the previous wizard is destroyed by the assignment. The marginal-power flag is
// passed as a function, so the wizard sees its value at the time of asking, not at creation.
void MonitorPage::SetWizardRunner(WizardRunnerHooks runner) {
    m_wizard = std::make_unique<JvpSetupWizard>(
        this, [this] { return m_model->MarginalPower(); }, std::move(runner));
    m_model->SetRunnerSource(m_wizard.get());
}

// Called while the constructor is still initialising members: it may use only m_model, m_routines
// and the page's address.
kv::pallas::ModeHooks MonitorPage::ModeRoutineHooks() {
    return MonitorModeHooks(*m_model, *this, m_routines);
}

void MonitorPage::OnInitDialog() {
    // The device's picture shows while the page initialises, before the start.
    kv::pallas::CDevicePictureDlg picture(JvpDevicePictureOptions(), this);
    picture.show();
    // Lets the picture window paint before the rest of the initialisation occupies the UI thread.
    Pump();
    m_picture.ShowBitmap(m_picturePlace, JvpDevicePictureOptions().bitmapId, 0, 0);
    // A larger picture would be cut at the placeholder's edge: the placeholder grows to it.
    if (!m_picture.Bitmap().isNull()) {
        // expandedTo takes the larger value of each dimension separately: a 200x150 place and a
        // 260x120 bitmap give 260x150, so the place never shrinks.
        m_picturePlace->setFixedSize(
            JvpDevicePictureOptions().placeholderSize.expandedTo(m_picture.Bitmap().size()));
    }
    m_deviceName->SetCaption(QString::fromStdString(kv::appkit::Shell().deviceName));
    // Has to precede the queued start, whose mode displays and device info are dropped while this
    // is false.
    m_initialised = true;
    SendServerMessagesToSheet();
    picture.hide();
    // Queued so that OnInitDialog returns before the device traffic begins. With the page as
    // context object, Qt drops the call if the page is destroyed before it is delivered.
    QMetaObject::invokeMethod(
        this,
        [this] {
            kv::appkit::RunStartupReads(this, [this] { m_model->SynchronizeOrClose(); });
            // Set a second time because the start may have changed the device name held by the
            // shell.
            m_deviceName->SetCaption(QString::fromStdString(kv::appkit::Shell().deviceName));
        },
        Qt::QueuedConnection);
}

void MonitorPage::BuildContextMenu(QMenu& menu) {
    BuildMonitorMenu(menu, MenuState(false), [this](int id) { OnCommand(id); });
}

void MonitorPage::BuildToolsMenu(QMenu& tools) {
    BuildMonitorMenu(tools, MenuState(true), [this](int id) { OnCommand(id); });
}

// Takes a fresh snapshot for each menu built, so the items follow the current mode, user level and
// write protection. `tools` tells the builder which of the two menus it is filling.
MonitorMenuState MonitorPage::MenuState(bool tools) const {
    const kv::appkit::ShellState& g = kv::appkit::Shell();
    MonitorMenuState state;
    state.displayMode = m_model->DisplayMode();
    state.userLevel = g.launch.userLevel;
    state.offline = g.offlineMode != 0;
    state.trendDetached = kv::appkit::DetachedTrend() != nullptr;
    state.tools = tools;
    // The store is reached through a const reference here, and the cast allows the call to Value;
    // nothing is written. Any nonzero byte counts as protected.
    state.writeProtect = const_cast<kv::appkit::BoundParameterStore&>(g.parameters)
                             .Value<std::uint8_t>("WriteProtect") != 0;
    return state;
}

// The mode routines see each id first, and a true result ends the command; only ids they decline
// reach the switch. Ids unknown to both are ignored.
void MonitorPage::RunCommand(int id) {
    // Setting the hold does not finish the command: the same id still goes on to the mode
    // routines. It comes first because their true result returns from here.
    if (id == kCmdCancelTransfer) {
        // The next mode-change tick only restarts the poll.
        m_model->SetHold();
    }
    if (m_modes->RunCommand(id)) {
        return;
    }
    switch (id) {
        case kCmdSetupWizard:
            // Without hooks from SetWizardRunner a wizard with empty ones is made on first use, so
            // the dereference below always has an object.
            if (!m_wizard) {
                SetWizardRunner({});
            }
            m_model->OnSetupWizard(*m_wizard);
            break;
        case kv::pallas::kCmdReset: {
            const QCursor wait(Qt::WaitCursor);
            QApplication::setOverrideCursor(wait);
            CmdCtrlBlock block(false, 1, 1);
            CHartDevice::GetInstance(true)->SendHartCmd(kResetCommand, &block, -1);
            QApplication::restoreOverrideCursor();
            break;
        }
        case kv::pallas::kCmdSaveData:
            SaveDeviceDataFile(JvpDataFileUiHooks(this));
            break;
        case kv::pallas::kCmdRestoreData:
            OnRestoreData();
            break;
        case kv::pallas::kCmdReport:
            RunJvpReport(this);
            break;
        case kv::pallas::kCmdReportSetup:
            RunJvpReportSetup(this);
            break;
        default:
            break;
    }
}

// Runs the line chosen or typed in the console box. The response box is replaced only when the
// console returns a text; with none, the previous answer stays on show.
void MonitorPage::OnSendCmd() {
    JvpConsoleHooks hooks;
    hooks.prompts = kv::pallas::ConsoleDialogPrompts(this);
    hooks.refreshPages = [this] { RefreshPages(); };
    hooks.showCurve = [this] { ShowCustomCurveReadOnly(this); };
    kv::ui::RunGuarded("Send Cmd", [&] {
        const auto text = RunJvpConsoleLine(m_consoleLines->currentText().toStdString(), hooks);
        if (text) {
            m_response->setPlainText(QString::fromStdString(*text));
        }
    });
}

void MonitorPage::OnTimer(int id) {
    m_model->OnTimer(id);
}

void MonitorPage::OnDestroy() {
    StopRefreshTimer();
}

// SetTimer arms a single tick, so this starts the poll but does not keep it going; the timer has
// to be armed again after each tick.
void MonitorPage::StartRefreshTimer() {
    SetTimer(kPollTimer, kPollTick);
}

void MonitorPage::StopRefreshTimer() {
    KillTimer(kPollTimer);
}

void MonitorPage::ShowDeviceInfo() {
    if (!m_initialised) {
        return;
    }
    ShowSheetTitle(ShowIdentity());
    // Tight shutoff needs a value of exactly 1, whereas the two limits below accept any nonzero
    // one: a stored 2 would show a limit marker but no tight shutoff marker.
    m_scale->SetMarker(kTightShutoffMarker, kv::pallas::DeviceNumber("Tight Shutoff Enabled") == 1.0,
                       kv::pallas::DeviceNumber("Tight Shut Off"), Qt::blue);
    m_scale->SetMarker(kUpperLimitMarker, kv::pallas::DeviceNumber("Position Limits Enabled Upper") != 0.0,
                       kv::pallas::DeviceNumber("Position Limits Upper"), Qt::red);
    m_scale->SetMarker(kLowerLimitMarker, kv::pallas::DeviceNumber("Position Limits Enabled Lower") != 0.0,
                       kv::pallas::DeviceNumber("Position Limits Lower"), Qt::red);
}

// The text fields take the strings the model has already formatted, while the scale takes the
// separate float values, so nothing is parsed back from text. The table holds pointers into
// `readouts` and must not outlive this call.
void MonitorPage::ShowReadouts(const MonitorReadouts& readouts) {
    const std::pair<QLineEdit*, const std::string*> shown[] = {
        {m_position, &readouts.position},   {m_setpoint, &readouts.setpoint},
        {m_signalSetpoint, &readouts.signalSetpoint}, {m_signal, &readouts.signal},
        {m_pressure, &readouts.pressure},   {m_pressure2, &readouts.pressure2},
        {m_supply, &readouts.supply},       {m_status, &readouts.statusText},
    };
    for (const auto& [edit, text] : shown) {
        kv::ui::ShowEditText(*edit, QString::fromStdString(*text));
    }
    m_moreStatus->SetLit(readouts.moreStatus);
    m_scale->SetValue(readouts.positionValue);
    m_scale->SetPointer(kManualPointer, readouts.manualSetpointValue);
    m_scale->SetPointer(kSignalPointer, readouts.signalSetpointValue);
}

void MonitorPage::ClearReadouts() {
    for (QLineEdit* edit :
         {m_position, m_setpoint, m_signalSetpoint, m_signal, m_pressure, m_pressure2, m_supply}) {
        edit->clear();
    }
    m_status->clear();
    m_moreStatus->SetLit(false);
}

void MonitorPage::ShowMode(int /*code*/, const ModeLook& look) {
    if (kv::appkit::SheetHost* sheet = Sheet(); sheet != nullptr) {
        // This is the sheet's own status label, not the page's m_status field. The label and the
        // lamp are checked separately, as a sheet may lack either.
        if (sheet->StatusText() != nullptr) {
            kv::ui::ShowLabelText(*sheet->StatusText(), QString::fromStdString(look.text));
        }
        if (sheet->Lamp() != nullptr) {
            // The lamp serves as a plain colour patch: the mode's colour is set as the unlit
            // colour and the lamp is kept unlit, so that colour is the one seen.
            sheet->Lamp()->SetUnlitColor(Colour(look.colour));
            sheet->Lamp()->SetLit(false);
        }
    }
    // Unchanged keeps whatever the previous mode allowed; only Enabled and Disabled touch the
    // pointers.
    if (look.setpoint != ModeLook::Setpoint::Unchanged) {
        m_scale->SetPointersDraggable(look.setpoint == ModeLook::Setpoint::Enabled);
    }
    m_setupWizard->setEnabled(look.wizardEnabled);
}

void MonitorPage::SetStatusText(const std::string& text) {
    m_status->setText(QString::fromStdString(text));
}

void MonitorPage::SetUnitLabel(const std::string& label) {
    m_unitLabel->setText(QString::fromStdString(label));
}

bool MonitorPage::SheetReady() {
    return m_initialised && Sheet() != nullptr;
}

// Implements the view's call with the page's own timers. The base class has to be named, since an
// unqualified call would find this method again and recurse without end.
void MonitorPage::SetTimer(int id, std::chrono::milliseconds delay) {
    kv::ui::PropertyPage::SetTimer(id, delay);
}

void MonitorPage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

// Restores a data file, with a follow-up that brings the screen in line: the report data is read
// first, then the pages are refreshed, the edit pages reloaded, and this page activated again.
void MonitorPage::OnRestoreData() {
    JvpDataFileHooks hooks = JvpDataFileUiHooks(this);
    hooks.refreshAfterRestore = [this] {
        ReadJvpReportData();
        RefreshPages();
        // Two separate cases: the page was built without a routines function, or the function has
        // no routines to give at the moment. Both skip the reload.
        if (m_routines != nullptr && m_routines() != nullptr) {
            m_routines()->ReloadEditPages();
        }
        OnSetActive();
    };
    OnRestoreJvpData(hooks);
}

void MonitorPage::RefreshPages() {
    RefreshSheetPages();
}

// Asks for the routines at each call instead of keeping the pointer, so a missing sheet part
// simply makes this do nothing. EnterSetupPages is its counterpart.
void MonitorPage::LeaveSetupPages() {
    if (m_routines != nullptr && m_routines() != nullptr) {
        m_routines()->DisablePageControls();
    }
}

void MonitorPage::EnterSetupPages() {
    if (m_routines != nullptr && m_routines() != nullptr) {
        m_routines()->EnablePageControls();
    }
}

void MonitorPage::UpdateTrendUnits() {
    UpdateTrendPageUnits();
}

// Returns a page without a parent, so the caller has to take ownership. The lambdas hold `pages`
// by reference and ask it at each call: the sheet may come into being after the page, but `pages`
// must outlive it.
kv::ui::PropertyPage* MakeMonitorPage(JvpPages& pages) {
    auto* page = new MonitorPage([&pages] { return pages.Sheet(); },
                                 [&pages] { pages.ReadConfiguration(); },
                                 [&pages] { return pages.Routines(); });
    // Hands out the address of an object the page owns, and the menu function below holds the page
    // itself, so neither may be used once the page is destroyed.
    pages.SetMonitorModes(&page->Modes());
    pages.SetMonitorMenu([page](QMenu& tools) { page->BuildToolsMenu(tools); });
    // The Setup Wizard's choices run in the program's set-up task runner.
    page->SetWizardRunner({[page, &pages](const WizardRequest& request) {
                               RunJvpSetup(page, pages, WizardSetupRequest(request));
                           },
                           JvpRunnerOpen, CancelOpenJvpRun});
    return page;
}

}  // namespace kv::jvp4000
