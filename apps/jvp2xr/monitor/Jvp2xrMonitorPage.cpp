/*
 * Puts the Monitor page on screen with Qt widgets and joins them to a model and a command object,
 * both built with a reference to the page. Control runs both ways: button, menu and setpoint
 * actions go to the command object, while the model reports back through the view overrides, which
 * write to the widgets or hand on to the base page and the main sheet. The menu and the mode
 * queries read the model's current display mode instead of keeping a copy. Console lines and menu
 * commands run inside RunGuarded, the boundary where exceptions from the device traffic stop.
 */
#include "monitor/Jvp2xrMonitorPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "configure/Jvp2xrCurveDialogs.h"
#include "dialogs/CDebugDlg.h"
#include "dialogs/CDevicePictureDlg.h"
#include "hart/HartLock.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrConsole.h"
#include "positioner/MonitorPageParts.h"
#include "report/Jvp2xrReport.h"
#include "settings/CKvHelp.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "sheet/SheetHost.h"
#include "startup/Jvp2xrGlobals.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"
#include "ui/ShownText.h"

namespace kv::jvp2xr {

namespace {

constexpr int kPicturePlaceSize = 120;

// fromStdString reads the bytes as UTF-8, so a text in another code page has to be converted
// before it gets here.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// Members are initialised in the order the class declares them, so m_model has to be declared
// before m_commands, whose initialiser dereferences it.
Jvp2xrMonitorPage::Jvp2xrMonitorPage(Jvp2xrPages& pages)
    : kv::appkit::PositionerMonitorPage(
          pages, {.scale = {.low = -5.0, .high = 160.0, .captionTexts = "sQ2MON"},
                  .picturePlaceSize = kPicturePlaceSize}),
      m_pages(pages),
      m_model(std::make_unique<Jvp2xrMonitorModel>(*this)),
      m_commands(std::make_unique<Jvp2xrMonitorCommands>(*m_model, *this)),
      m_longTag(kv::appkit::MonitorReadOut("longTag")),
      m_longTagLabel(new QLabel(QStringLiteral("Long Tag"))),
      m_pressure2(kv::appkit::MonitorReadOut("pressure2")),
      m_pressure2Label(new QLabel(QStringLiteral("Pressure 2"))),
      m_supply(kv::appkit::MonitorReadOut("supplyPressure")),
      m_supplyLabel(new QLabel(QStringLiteral("Supply Pressure"))),
      m_unitLabel(new QLabel()),
      m_debug(new QPushButton(QStringLiteral("Debug"))),
      m_consoleLines(new QComboBox()),
      m_sendCmd(new QPushButton(QStringLiteral("Send Cmd"))),
      m_consoleOutput(new QPlainTextEdit()) {
    m_unitLabel->setObjectName(QStringLiteral("pressureUnitLabel"));
    AddOwnValueFields({m_pressure2, m_supply});
    m_debug->setObjectName(QStringLiteral("debugButton"));
    connect(m_debug, &QPushButton::clicked, this, [this] {
        CDebugDlg dialog(this);
        dialog.SetReadHook(&Jvp2xrMonitorCommands::ReadDeviceMemory);
        (void)dialog.DoModal();
    });
    // The polling hooks come first and the page's own setpoint and menu handlers are then set on
    // them. Both must be in place before the hooks are moved into LayOutPage; later changes to the
    // local object would not reach the page.
    auto hooks = kv::appkit::PollingMonitorHooks(*m_model, *m_commands);
    hooks.scaleSetpoint = [this](double value) { m_commands->SetManualSetpoint(value); };
    hooks.menu = [this](QMenu& menu) { BuildMonitorMenu(menu, false); };
    // Called from this constructor's body because the page's own widgets exist by now and virtual
    // calls resolve to this class's overrides. From the base constructor neither would hold.
    LayOutPage(std::move(hooks), ConsoleBox(), {m_debug});
}

// Defaulted here, where the model and command types are complete, as deleting the objects made
// with make_unique requires.
Jvp2xrMonitorPage::~Jvp2xrMonitorPage() = default;

// The row takes a label widget the page keeps, not a string, so that ApplyFirmwareLayout can hide
// caption and field together.
void Jvp2xrMonitorPage::AddIdentityRows(QFormLayout& form) {
    form.addRow(m_longTagLabel, m_longTag);
}

void Jvp2xrMonitorPage::AddValueRows(QFormLayout& form) {
    form.addRow(QStringLiteral("Signal (mA)"), m_signalMa);
    form.addRow(QStringLiteral("Pressure"), m_pressure);
    form.addRow(m_pressure2Label, m_pressure2);
    form.addRow(m_supplyLabel, m_supply);
    // The empty caption puts the unit in the field column, beneath the pressure values.
    form.addRow(QString(), m_unitLabel);
}

// The box is returned without a parent, so the caller has to place it in a layout or under a
// parent for Qt to own and delete it. The layouts inside make the combo box, button and output its
// children.
QWidget* Jvp2xrMonitorPage::ConsoleBox() {
    auto* box = new QGroupBox(QStringLiteral("HART Command"));
    m_consoleLines->setObjectName(QStringLiteral("consoleLines"));
    // The combo box is left non-editable, so the text OnSendCmd reads is one of these lines, or
    // empty if there are none.
    for (const std::string& line : Jvp2xrConsoleLines()) {
        m_consoleLines->addItem(Text(line));
    }
    m_sendCmd->setObjectName(QStringLiteral("sendCmdButton"));
    m_consoleOutput->setObjectName(QStringLiteral("consoleOutput"));
    m_consoleOutput->setReadOnly(true);
    connect(m_sendCmd, &QPushButton::clicked, this, [this] { OnSendCmd(); });
    auto* row = new QHBoxLayout();
    row->addWidget(m_consoleLines, 1);
    row->addWidget(m_sendCmd);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(row);
    layout->addWidget(m_consoleOutput, 1);
    return box;
}

// Runs the selected console line with hooks filled afresh for the click, through which the line
// can open dialogs, refresh the pages or show the custom curve.
void Jvp2xrMonitorPage::OnSendCmd() {
    Jvp2xrConsoleHooks hooks;
    kv::appkit::SetConsoleDialogs(hooks, this);
    hooks.refreshPages = [this] { RefreshPages(); };
    hooks.showCustomCurve = [this] {
        (void)RunCustomCharacterization(Jvp2xr().boundValues.Custom, false, this,
                                        [](int topic) { CKvHelp::Instance()->ShowHelp(topic); });
    };
    kv::ui::RunGuarded("Send Cmd", [&] {
        const auto text = RunJvp2xrConsoleLine(m_consoleLines->currentText().toStdString(), hooks);
        // A line that gives no text leaves the previous output standing.
        if (text) {
            m_consoleOutput->setPlainText(Text(*text));
        }
    });
}

void Jvp2xrMonitorPage::OnInitDialog() {
    m_debug->hide();
    kv::appkit::PositionerMonitorPage::OnInitDialog();
}

// Collects the state anew on each call, so the entries follow the current mode, access level and
// connection. The hook set in the constructor passes false for menuBar. A chosen entry comes back
// through OnCommand with its id.
void Jvp2xrMonitorPage::BuildMonitorMenu(QMenu& menu, bool menuBar) {
    const Jvp2xrGlobals& g = Jvp2xr();
    MonitorMenuState state;
    state.displayMode = m_model->DisplayMode();
    state.accessLevel = g.launch.userLevel;
    state.offline = IsOffline();
    state.menuBar = menuBar;
    state.writeProtect = BoundByte("WriteProtect") != 0;
    state.firmwareNumber = g.firmwareNumber;
    state.connectionState = g.frameworkGlobals.ConnectionState;
    state.cmdRev = BoundByte("CmdRev");
    state.trendDetached = kv::appkit::DetachedTrend() != nullptr;
    kv::appkit::FillMonitorMenu(menu, MonitorMenuItems(state), [this](int id) { OnCommand(id); });
}

void Jvp2xrMonitorPage::OnCommand(int id) {
    kv::ui::RunGuarded("Monitor command", [this, id] { RunCommand(id); });
}

// Handles the commands particular to this page and passes every other id to the shared handler.
// The sheet pointer is null when the page has no sheet or the sheet is not a MainSheet, and the
// configured-data update then does nothing.
void Jvp2xrMonitorPage::RunCommand(int id) {
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
    switch (id) {
        case kIdSetToFailPosition:
            m_commands->OnSetToFailPosition();
            break;
        case kIdReportSetup:
            RunJvp2xrReportSetup(this);
            break;
        case kIdReport:
            RunJvp2xrReport(this);
            break;
        case kIdBackupNvm:
            m_commands->OnBackupNvm();
            break;
        case kIdChangeHartRev:
            m_commands->OnChangeHARTRev();
            break;
        case kIdUpdateConfiguredData:
            if (sheet != nullptr) {
                sheet->UpdateConfiguredData();
            }
            break;
        default:
            RunMenuOrSheetCommand(*m_commands, id, kIdRestoreJvpData);
    }
}

bool Jvp2xrMonitorPage::InBumplessTransfer() const {
    return m_model->DisplayMode() == kDisplayTransfer;
}

// The command's result is dropped, so a caller of the page cannot tell from here whether manual
// mode was reached.
void Jvp2xrMonitorPage::OnManualMode() {
    (void)m_commands->OnManualMode();
}

void Jvp2xrMonitorPage::OnNormalMode() {
    m_commands->OnNormalMode();
}

void Jvp2xrMonitorPage::OnSetupMode() {
    m_commands->OnSetupMode();
}

void Jvp2xrMonitorPage::ShowDeviceIdentity() {
    m_model->ShowDeviceIdentity();
}

void Jvp2xrMonitorPage::SetManualSetpoint(float percent) {
    m_commands->SetManualSetpoint(percent);
}

void Jvp2xrMonitorPage::ShowProductName(const std::string& name) {
    m_product->SetCaption(Text(name));
}

// The two flags act independently: with longTag true and extraPressures false, the Long Tag row
// shows while Pressure 2 and Supply Pressure disappear with their captions.
void Jvp2xrMonitorPage::ApplyFirmwareLayout(bool longTag, bool extraPressures) {
    m_longTag->setVisible(longTag);
    m_longTagLabel->setVisible(longTag);
    // The casts give the braced list one element type; with mixed widget classes it could not be
    // deduced.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pressure2), static_cast<QWidget*>(m_supply),
          static_cast<QWidget*>(m_pressure2Label), static_cast<QWidget*>(m_supplyLabel)}) {
        widget->setVisible(extraPressures);
    }
}

void Jvp2xrMonitorPage::ShowDevicePicture(int bitmapId) {
    ShowPictureInPlace(bitmapId);
    OpenPictureWindow(std::make_unique<CDevicePictureDlg>(this));
}

void Jvp2xrMonitorPage::ShowIdentity(const MonitorIdentity& identity) {
    ShowIdentityTexts(identity);
    kv::ui::ShowEditText(*m_longTag, Text(identity.longTag));
    SetSheetCaption(identity.caption);
    ShowLimitMarkers(identity.markers);
}

// The setpoint is passed twice, as text with one decimal and as the unrounded number: 12.34 reads
// "12.3" while the number stays 12.34. Pressure 2 and supply are written even while their fields
// are hidden.
void Jvp2xrMonitorPage::ShowReadouts(const MonitorReadouts& readouts, float setpointPercent) {
    ShowLiveValues({readouts.position,
                    QString::asprintf("%0.1f", static_cast<double>(setpointPercent)).toStdString(),
                    readouts.signalPercent, readouts.signalMa, readouts.pressure,
                    readouts.positionValue, setpointPercent, readouts.expectedValue});
    kv::ui::ShowEditText(*m_pressure2, Text(readouts.pressure2));
    kv::ui::ShowEditText(*m_supply, Text(readouts.supply));
}

void Jvp2xrMonitorPage::SetUnitLabel(const std::string& label) {
    m_unitLabel->setText(Text(label));
}

void Jvp2xrMonitorPage::ShowMode(const MonitorModeLook& look) {
    ShowModeText(look.text, look.colour);
    // Unchanged leaves dragging as it was; otherwise Enabled turns it on and any other value turns
    // it off.
    if (look.slider != MonitorModeLook::Slider::Unchanged) {
        SetScaleDragging(look.slider == MonitorModeLook::Slider::Enabled);
    }
}

void Jvp2xrMonitorPage::AddRemainingPages() {
    AddSheetPages();
}

std::uintptr_t Jvp2xrMonitorPage::WindowToken() {
    return MainWindowToken();
}

// The qualified name is needed: a plain SetTimer would find this override again and recurse
// without end. The same holds for KillTimer.
void Jvp2xrMonitorPage::SetTimer(int id, std::chrono::milliseconds period) {
    kv::ui::PropertyPage::SetTimer(id, period);
}

void Jvp2xrMonitorPage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

// Without a trend page the sample is skipped.
void Jvp2xrMonitorPage::AddTrendSample() {
    if (TrendHooks* trend = Pages().trend) {
        trend->AddSamples();
    }
}

Jvp2xrPageSet Jvp2xrMonitorPage::Pages() {
    return m_pages.Hooks();
}

// Needs both the sheet's routines and a HART server; if either is missing, page editing stays as
// it is.
void Jvp2xrMonitorPage::UpdatePagesForMode() {
    IKVHartIO* server = kv::devframework::ProcessHartIO().Get();
    if (m_pages.Routines() != nullptr && server != nullptr) {
        m_pages.Routines()->UpdatePagesForMode(*server);
    }
}

// With no sheet routines there is nobody to ask, so the answer is 1, go on, and the mode change is
// not held up. SaveChangesForDataFile falls back the same way.
int Jvp2xrMonitorPage::SaveChanges() {
    return m_pages.Routines() != nullptr ? m_pages.Routines()->SaveChanges() : 1;
}

int Jvp2xrMonitorPage::SaveChangesForDataFile() {
    return m_pages.Routines() != nullptr ? m_pages.Routines()->SaveChangesForDataFile() : 1;
}

void Jvp2xrMonitorPage::RefreshPages() {
    RefreshSheetPages();
}

}  // namespace kv::jvp2xr
