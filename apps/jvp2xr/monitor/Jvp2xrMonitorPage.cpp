#include "monitor/Jvp2xrMonitorPage.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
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

namespace kv::jvp2xr {

namespace {

constexpr double kProductSizeFactor = 1.5;
constexpr double kScaleLow = -5.0;
constexpr double kScaleHigh = 160.0;
constexpr QRgb kScaleGreen = 0x00CC00;
constexpr int kSetpointPointer = 0;
constexpr int kExpectedMarker = 3;
constexpr int kIdentityMarkers = 3;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

Jvp2xrMonitorPage::Jvp2xrMonitorPage(Jvp2xrPages& pages)
    : kv::ui::PropertyPage(QStringLiteral("Monitor")),
      m_pages(pages),
      m_model(std::make_unique<Jvp2xrMonitorModel>(*this)),
      m_commands(std::make_unique<Jvp2xrMonitorCommands>(*m_model, *this)),
      m_tag(kv::appkit::MonitorReadOut("tag")),
      m_longTag(kv::appkit::MonitorReadOut("longTag")),
      m_longTagLabel(new QLabel(QStringLiteral("Long Tag"))),
      m_descriptor(kv::appkit::MonitorReadOut("descriptor")),
      m_message(kv::appkit::MonitorReadOut("message")),
      m_date(kv::appkit::MonitorReadOut("date")),
      m_assembly(kv::appkit::MonitorReadOut("assemblyNumber")),
      m_position(kv::appkit::MonitorReadOut("position")),
      m_setpoint(kv::appkit::MonitorReadOut("setpoint")),
      m_signalPercent(kv::appkit::MonitorReadOut("signalPercent")),
      m_signalMa(kv::appkit::MonitorReadOut("signalMa")),
      m_pressure(kv::appkit::MonitorReadOut("pressure")),
      m_pressure2(kv::appkit::MonitorReadOut("pressure2")),
      m_pressure2Label(new QLabel(QStringLiteral("Pressure 2"))),
      m_supply(kv::appkit::MonitorReadOut("supplyPressure")),
      m_supplyLabel(new QLabel(QStringLiteral("Supply Pressure"))),
      m_unitLabel(new QLabel()),
      m_status(new QPlainTextEdit()),
      m_statusLamp(new kv::ui::IndicatorLamp()),
      m_product(new kv::ui::LabelControl()),
      m_scale(new kv::ui::HorizontalScale()),
      m_picturePlace(new QWidget()),
      m_setupWizard(new QPushButton(QStringLiteral("Setup Wizard"))),
      m_debug(new QPushButton(QStringLiteral("Debug"))),
      m_consoleLines(new QComboBox()),
      m_sendCmd(new QPushButton(QStringLiteral("Send Cmd"))),
      m_consoleOutput(new QPlainTextEdit()) {
    setObjectName(QStringLiteral("monitorPage"));
    m_unitLabel->setObjectName(QStringLiteral("pressureUnitLabel"));
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setReadOnly(true);
    m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * 4);
    m_statusLamp->setObjectName(QStringLiteral("statusLamp"));
    m_product->setObjectName(QStringLiteral("productLabel"));
    m_product->SetColor(Qt::blue);
    m_product->SetSizeFactor(kProductSizeFactor);
    m_scale->setObjectName(QStringLiteral("positionScale"));
    m_scale->SetRange(kScaleLow, kScaleHigh);
    m_scale->SetColor(kv::appkit::RgbColour(kScaleGreen));
    m_scale->SetCaption(kv::appkit::ProgramQText("sQ2MON1") + QStringLiteral(" / ") +
                        kv::appkit::ProgramQText("sQ2MON2") + QStringLiteral(" / ") +
                        kv::appkit::ProgramQText("sQ2MON3"));
    m_scale->SetPointersDraggable(false);
    m_picturePlace->setObjectName(QStringLiteral("devicePicturePlace"));
    m_picturePlace->setMinimumSize(120, 120);
    m_setupWizard->setObjectName(QStringLiteral("setupWizardButton"));
    m_debug->setObjectName(QStringLiteral("debugButton"));
    connect(m_debug, &QPushButton::clicked, this, [this] {
        CDebugDlg dialog(this);
        dialog.SetReadHook(&Jvp2xrMonitorCommands::ReadDeviceMemory);
        (void)dialog.DoModal();
    });
    connect(m_setupWizard, &QPushButton::clicked, this, [this] {
        kv::ui::RunGuarded("Setup Wizard", [this] { m_commands->OnSetupWizard(); });
    });
    connect(m_scale, &kv::ui::LinearControl::PointerReleased, this, [this](int index, double value) {
        if (index == kSetpointPointer) {
            kv::ui::RunGuarded("Manual setpoint", [this, value] {
                m_commands->SetManualSetpoint(value);
            });
        }
    });

    auto* product = new QHBoxLayout();
    product->addWidget(m_product, 1, Qt::AlignVCenter);
    product->addWidget(m_picturePlace);
    auto* right = new QVBoxLayout();
    right->addWidget(ValuesBox());
    right->addLayout(product);
    auto* top = new QHBoxLayout();
    top->addWidget(IdentityBox(), 1);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_debug);
    buttons->addWidget(m_setupWizard);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_scale);
    layout->addLayout(buttons);
    layout->addWidget(ConsoleBox(), 1);
}

Jvp2xrMonitorPage::~Jvp2xrMonitorPage() = default;

QWidget* Jvp2xrMonitorPage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Tag"), m_tag);
    form->addRow(m_longTagLabel, m_longTag);
    form->addRow(QStringLiteral("Descriptor"), m_descriptor);
    form->addRow(QStringLiteral("Message"), m_message);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Assembly Number"), m_assembly);
    auto* status = new QHBoxLayout();
    status->addWidget(m_status, 1);
    status->addWidget(m_statusLamp, 0, Qt::AlignTop);
    form->addRow(QStringLiteral("Status"), status);
    return box;
}

QWidget* Jvp2xrMonitorPage::ValuesBox() {
    auto* box = new QGroupBox(QStringLiteral("Values"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Position (%)"), m_position);
    form->addRow(QStringLiteral("Setpoint (%)"), m_setpoint);
    form->addRow(QStringLiteral("Signal (%)"), m_signalPercent);
    form->addRow(QStringLiteral("Signal (mA)"), m_signalMa);
    form->addRow(QStringLiteral("Pressure"), m_pressure);
    form->addRow(m_pressure2Label, m_pressure2);
    form->addRow(m_supplyLabel, m_supply);
    form->addRow(QString(), m_unitLabel);
    return box;
}

QWidget* Jvp2xrMonitorPage::ConsoleBox() {
    auto* box = new QGroupBox(QStringLiteral("HART Command"));
    m_consoleLines->setObjectName(QStringLiteral("consoleLines"));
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
        if (text) {
            m_consoleOutput->setPlainText(Text(*text));
        }
    });
}

void Jvp2xrMonitorPage::OnInitDialog() {
    m_debug->hide();
    // The start runs once the sheet has finished its own initialisation.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_started = true;
            kv::ui::RunGuarded("Monitor start", [this] { (void)m_model->OnInitDialog(); });
        },
        Qt::QueuedConnection);
}

void Jvp2xrMonitorPage::OnSetActive() {
    kv::ui::RunGuarded("Monitor", [this] { m_model->OnSetActive(); });
}

void Jvp2xrMonitorPage::OnTimer(int id) {
    kv::ui::RunGuarded("Monitor poll", [this, id] { m_model->OnTimer(id); });
}

void Jvp2xrMonitorPage::OnDestroy() {
    m_model->StopPollTimer();
}

void Jvp2xrMonitorPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildMonitorMenu(menu, false);
    menu.exec(event->globalPos());
}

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

void Jvp2xrMonitorPage::RunCommand(int id) {
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
    switch (id) {
        case kIdFullOpen:
            m_commands->OnFullOpen();
            break;
        case kIdFullClosed:
            m_commands->OnFullClosed();
            break;
        case kIdSetToFailPosition:
            m_commands->OnSetToFailPosition();
            break;
        case kIdCancelTransfer:
            m_commands->OnCancelTransfer();
            break;
        case kIdReset:
            m_commands->OnReset();
            break;
        case kIdReportSetup:
            RunJvp2xrReportSetup(this);
            break;
        case kIdReport:
            RunJvp2xrReport(this);
            break;
        case kIdSaveJvpData:
            m_commands->OnSaveJVPData();
            break;
        case kIdRestoreJvpData:
            m_commands->OnRestoreJVPData();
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
        case kIdDetachTrend:
            if (sheet != nullptr) {
                sheet->DetachTrend();
            }
            break;
        case kIdHelp:
            if (sheet != nullptr) {
                sheet->ShowSheetHelp();
            }
            break;
        default:
            break;
    }
}

bool Jvp2xrMonitorPage::InBumplessTransfer() const {
    return m_model->DisplayMode() == kDisplayTransfer;
}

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

void Jvp2xrMonitorPage::Pump() {
    (void)kv::appkit::PumpMessages();
}

void Jvp2xrMonitorPage::SetWaitCursor(bool on) {
    m_waitCursor.Set(on);
}

void Jvp2xrMonitorPage::ShowProductName(const std::string& name) {
    m_product->SetCaption(Text(name));
}

void Jvp2xrMonitorPage::ApplyFirmwareLayout(bool longTag, bool extraPressures) {
    m_longTag->setVisible(longTag);
    m_longTagLabel->setVisible(longTag);
    for (QWidget* widget : {static_cast<QWidget*>(m_pressure2), static_cast<QWidget*>(m_supply),
                            static_cast<QWidget*>(m_pressure2Label),
                            static_cast<QWidget*>(m_supplyLabel)}) {
        widget->setVisible(extraPressures);
    }
}

void Jvp2xrMonitorPage::ShowDevicePicture(int bitmapId) {
    m_picture.ShowBitmap(m_picturePlace, bitmapId, 0, 0);
    m_pictureWindow = std::make_unique<CDevicePictureDlg>(this);
    m_pictureWindow->show();
}

void Jvp2xrMonitorPage::CloseDevicePicture() {
    m_pictureWindow.reset();
}

void Jvp2xrMonitorPage::ShowIdentity(const MonitorIdentity& identity) {
    m_date->setText(Text(identity.date));
    m_tag->setText(Text(identity.tag));
    m_longTag->setText(Text(identity.longTag));
    m_descriptor->setText(Text(identity.descriptor));
    m_message->setText(Text(identity.message));
    m_assembly->setText(Text(identity.assembly));
    if (GetSheet() != nullptr) {
        GetSheet()->setWindowTitle(Text(identity.caption));
    }
    for (int i = 0; i < kIdentityMarkers; ++i) {
        const MonitorMarker& marker = identity.markers[i];
        m_scale->SetMarker(i, marker.enabled, marker.value, kv::appkit::RgbColour(marker.colour));
    }
}

void Jvp2xrMonitorPage::ShowReadouts(const MonitorReadouts& readouts, float setpointPercent) {
    m_position->setText(Text(readouts.position));
    m_signalPercent->setText(Text(readouts.signalPercent));
    m_signalMa->setText(Text(readouts.signalMa));
    m_pressure->setText(Text(readouts.pressure));
    m_pressure2->setText(Text(readouts.pressure2));
    m_supply->setText(Text(readouts.supply));
    m_setpoint->setText(QString::asprintf("%0.1f", static_cast<double>(setpointPercent)));
    m_scale->SetValue(readouts.positionValue);
    m_scale->SetPointer(kSetpointPointer, setpointPercent);
    m_scale->SetMarker(kExpectedMarker, true, readouts.expectedValue,
                       kv::appkit::RgbColour(kScaleGreen));
}

void Jvp2xrMonitorPage::ShowStatus(const std::string& text, bool moreStatus) {
    m_status->setPlainText(Text(text));
    m_statusLamp->SetLit(moreStatus);
}

void Jvp2xrMonitorPage::SetUnitLabel(const std::string& label) {
    m_unitLabel->setText(Text(label));
}

void Jvp2xrMonitorPage::ShowMode(const MonitorModeLook& look) {
    kv::appkit::ShowSheetMode(m_pages.Sheet(), look.text, look.colour);
    if (look.slider != MonitorModeLook::Slider::Unchanged) {
        m_scale->SetPointersDraggable(look.slider == MonitorModeLook::Slider::Enabled);
    }
}

void Jvp2xrMonitorPage::EnableSetupWizard(bool enable) {
    m_setupWizard->setEnabled(enable);
}

void Jvp2xrMonitorPage::AddRemainingPages() {
    if (kv::appkit::SheetHost* sheet = m_pages.Sheet(); sheet != nullptr) {
        sheet->AddRemainingPages();
    }
}

bool Jvp2xrMonitorPage::SheetReady() {
    return m_started && m_pages.Sheet() != nullptr;
}

void Jvp2xrMonitorPage::EndSheet() {
    if (GetSheet() != nullptr) {
        GetSheet()->EndDialog(0);
    }
}

std::uintptr_t Jvp2xrMonitorPage::WindowToken() {
    return kv::ui::QtNotifier::WindowToken(GetSheet() != nullptr ? GetSheet() : window());
}

void Jvp2xrMonitorPage::SetTimer(int id, std::chrono::milliseconds period) {
    kv::ui::PropertyPage::SetTimer(id, period);
}

void Jvp2xrMonitorPage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

void Jvp2xrMonitorPage::AddTrendSample() {
    if (TrendHooks* trend = Pages().trend) {
        trend->AddSamples();
    }
}

Jvp2xrPageSet Jvp2xrMonitorPage::Pages() {
    return m_pages.Hooks();
}

void Jvp2xrMonitorPage::UpdatePagesForMode() {
    IKVHartIO* server = kv::devframework::ProcessHartIO().Get();
    if (m_pages.Routines() != nullptr && server != nullptr) {
        m_pages.Routines()->UpdatePagesForMode(*server);
    }
}

int Jvp2xrMonitorPage::SaveChanges() {
    return m_pages.Routines() != nullptr ? m_pages.Routines()->SaveChanges() : 1;
}

int Jvp2xrMonitorPage::SaveChangesForDataFile() {
    return m_pages.Routines() != nullptr ? m_pages.Routines()->SaveChangesForDataFile() : 1;
}

void Jvp2xrMonitorPage::RefreshPages() {
    if (kv::appkit::SheetHost* sheet = m_pages.Sheet(); sheet != nullptr) {
        sheet->RefreshPages();
    }
}

}  // namespace kv::jvp2xr
