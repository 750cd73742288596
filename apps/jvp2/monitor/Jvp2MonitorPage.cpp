#include "monitor/Jvp2MonitorPage.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/ConsoleBox.h"
#include "console/Jvp2ConsoleBox.h"
#include "dialogs/CBackupNvmDlg.h"
#include "dialogs/CDevicePictureDlg.h"
#include "hart/HartLock.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/MonitorPageParts.h"
#include "sheet/Jvp2Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2Globals.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"

namespace kv::jvp2 {

namespace {

// The label control's look: blue, one and a half times the page's font.
constexpr double kModelSizeFactor = 1.5;
constexpr double kScaleLow = -20.0;
constexpr double kScaleHigh = 180.0;
constexpr QRgb kScaleGreen = 0x00CC00;
constexpr int kSetpointPointer = 0;
constexpr int kSignalSetpointMarker = 3;
constexpr int kPicturePlaceSize = 120;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

Jvp2MonitorPage::Jvp2MonitorPage(Jvp2Pages& pages, Jvp2MonitorServices& services)
    : kv::ui::PropertyPage(QStringLiteral("Monitor")),
      m_pages(pages),
      m_model(std::make_unique<Jvp2MonitorModel>(*this, services)),
      m_tag(kv::appkit::MonitorReadOut("tag")),
      m_descriptor(kv::appkit::MonitorReadOut("descriptor")),
      m_message(kv::appkit::MonitorReadOut("message")),
      m_date(kv::appkit::MonitorReadOut("date")),
      m_assembly(kv::appkit::MonitorReadOut("assemblyNumber")),
      m_position(kv::appkit::MonitorReadOut("position")),
      m_setpoint(kv::appkit::MonitorReadOut("setpoint")),
      m_signalPercent(kv::appkit::MonitorReadOut("signalPercent")),
      m_signalMa(kv::appkit::MonitorReadOut("signalMa")),
      m_pressure(kv::appkit::MonitorReadOut("pressure")),
      m_pressureLabel(new QLabel(QStringLiteral("Pressure"))),
      m_unitText(new QLabel(QStringLiteral(".."))),
      m_status(new QPlainTextEdit()),
      m_statusLamp(new kv::ui::IndicatorLamp()),
      m_modelLabel(new kv::ui::LabelControl()),
      m_scale(new kv::ui::HorizontalScale()),
      m_picturePlace(new QWidget()),
      m_setupWizard(new QPushButton(QStringLiteral("Setup Wizard"))),
      m_console(CreateJvp2ConsoleBox(this, [this] { RefreshPages(); })) {
    setObjectName(QStringLiteral("monitorPage"));
    m_pressureLabel->setObjectName(QStringLiteral("pressureLabel"));
    m_unitText->setObjectName(QStringLiteral("pressureUnitText"));
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setReadOnly(true);
    m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * 4);
    m_statusLamp->setObjectName(QStringLiteral("statusLamp"));
    m_modelLabel->setObjectName(QStringLiteral("modelLabel"));
    m_modelLabel->SetColor(Qt::blue);
    m_modelLabel->SetSizeFactor(kModelSizeFactor);
    m_scale->setObjectName(QStringLiteral("positionScale"));
    m_scale->SetRange(kScaleLow, kScaleHigh);
    m_scale->SetColor(kv::appkit::RgbColour(kScaleGreen));
    m_scale->SetCaption(kv::appkit::ProgramQText("sQ2MON1") + QStringLiteral(" / ") +
                        kv::appkit::ProgramQText("sQ2MON2") + QStringLiteral(" / ") +
                        kv::appkit::ProgramQText("sQ2MON3"));
    m_scale->SetPointersDraggable(false);
    m_picturePlace->setObjectName(QStringLiteral("devicePicturePlace"));
    m_picturePlace->setMinimumSize(kPicturePlaceSize, kPicturePlaceSize);
    m_setupWizard->setObjectName(QStringLiteral("setupWizardButton"));
    connect(m_setupWizard, &QPushButton::clicked, this,
            [this] { kv::ui::RunGuarded("Setup Wizard", [this] { m_model->OnSetupWizard(); }); });
    connect(m_scale, &kv::ui::LinearControl::PointerReleased, this,
            [this](int index, double value) {
                if (index == kSetpointPointer) {
                    kv::ui::RunGuarded("Manual setpoint", [this, value] {
                        m_model->SetManualSetpoint(static_cast<float>(value));
                    });
                }
            });

    auto* product = new QHBoxLayout();
    product->addWidget(m_modelLabel, 1, Qt::AlignVCenter);
    product->addWidget(m_picturePlace);
    auto* right = new QVBoxLayout();
    right->addWidget(ValuesBox());
    right->addLayout(product);
    auto* top = new QHBoxLayout();
    top->addWidget(IdentityBox(), 1);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_setupWizard);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_scale);
    layout->addLayout(buttons);
    layout->addWidget(m_console, 1);
}

Jvp2MonitorPage::~Jvp2MonitorPage() = default;

QWidget* Jvp2MonitorPage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Tag"), m_tag);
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

QWidget* Jvp2MonitorPage::ValuesBox() {
    auto* box = new QGroupBox(QStringLiteral("Values"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Position (%)"), m_position);
    form->addRow(QStringLiteral("Setpoint (%)"), m_setpoint);
    form->addRow(QStringLiteral("Signal (%)"), m_signalPercent);
    form->addRow(QStringLiteral("mA"), m_signalMa);
    auto* pressure = new QHBoxLayout();
    pressure->addWidget(m_pressure, 1);
    pressure->addWidget(m_unitText);
    form->addRow(m_pressureLabel, pressure);
    return box;
}

void Jvp2MonitorPage::OnInitDialog() {
    // The start runs once the sheet has finished its own initialisation.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_started = true;
            kv::ui::RunGuarded("Monitor start", [this] { (void)m_model->OnInitDialog(); });
        },
        Qt::QueuedConnection);
}

void Jvp2MonitorPage::OnSetActive() {
    kv::ui::RunGuarded("Monitor", [this] { m_model->OnSetActive(); });
}

void Jvp2MonitorPage::OnTimer(int /*id*/) {
    kv::ui::RunGuarded("Monitor poll", [this] { m_model->OnTimer(); });
}

void Jvp2MonitorPage::OnDestroy() {
    m_model->StopRefreshTimer();
}

void Jvp2MonitorPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildToolsMenu(menu);
    menu.exec(event->globalPos());
}

void Jvp2MonitorPage::BuildToolsMenu(QMenu& menu) {
    kv::appkit::FillMonitorMenu(menu, m_model->MenuItems(kv::appkit::DetachedTrend() != nullptr),
                                [this](int id) { OnCommand(id); });
}

void Jvp2MonitorPage::OnCommand(int id) {
    kv::ui::RunGuarded("Monitor command", [this, id] { RunCommand(id); });
}

void Jvp2MonitorPage::RunCommand(int id) {
    kv::appkit::MainSheet* sheet = m_pages.Sheet();
    switch (id) {
        case kIdFullOpen:
            m_model->OnFullOpen();
            break;
        case kIdFullClosed:
            m_model->OnFullClosed();
            break;
        case kIdSetToFailPosition:
            m_model->OnSetToFailPosition();
            break;
        case kIdCancelTransfer:
            m_model->OnCancelTransfer();
            break;
        case kIdReset:
            m_model->OnReset();
            break;
        case kIdReportSetup:
            m_model->OnReportSetup();
            break;
        case kIdReport:
            m_model->OnReport();
            break;
        case kIdSaveJvpData:
            m_model->OnSaveJvpData();
            break;
        case kIdRestoreJvpData:
            m_model->OnRestoreJvpData();
            break;
        case kIdBackupNvm:
            RunBackupNvm();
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
        case kIdOperatingMode:
            (void)m_model->OnOperatingMode();
            break;
        case kIdManualMode:
            (void)m_model->OnManualMode();
            break;
        case kIdSetupMode:
            (void)m_model->OnSetupMode();
            break;
        default:
            break;
    }
}

bool Jvp2MonitorPage::OnManualMode() {
    return m_model->OnManualMode();
}

bool Jvp2MonitorPage::OnOperatingMode() {
    return m_model->OnOperatingMode();
}

bool Jvp2MonitorPage::OnSetupMode() {
    return m_model->OnSetupMode();
}

void Jvp2MonitorPage::ShowIdentity() {
    m_model->ShowIdentity();
}

void Jvp2MonitorPage::Pump() {
    (void)kv::appkit::PumpMessages();
}

void Jvp2MonitorPage::SetWaitCursor(bool on) {
    m_waitCursor.Set(on);
}

void Jvp2MonitorPage::ShowModelText(const std::string& text) {
    m_modelLabel->SetCaption(Text(text));
}

void Jvp2MonitorPage::ShowDevicePicture() {
    m_picture.ShowBitmap(m_picturePlace, CDevicePictureDlg::kPictureBitmap, 0, 0);
    m_pictureWindow = std::make_unique<CDevicePictureDlg>(this);
    m_pictureWindow->show();
}

void Jvp2MonitorPage::CloseDevicePicture() {
    m_pictureWindow.reset();
}

void Jvp2MonitorPage::ShowIdentity(const Jvp2Identity& identity) {
    m_tag->setText(Text(identity.tag));
    m_descriptor->setText(Text(identity.descriptor));
    m_message->setText(Text(identity.message));
    m_date->setText(Text(identity.date));
    m_assembly->setText(Text(identity.assembly));
    if (GetSheet() != nullptr) {
        GetSheet()->setWindowTitle(Text(identity.caption));
    }
    for (std::size_t i = 0; i < identity.markers.size(); ++i) {
        const kv::appkit::MonitorMarker& marker = identity.markers[i];
        m_scale->SetMarker(static_cast<int>(i), marker.enabled, marker.value,
                           kv::appkit::RgbColour(marker.colour));
    }
}

void Jvp2MonitorPage::ShowPressureControls(bool shown) {
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pressure), static_cast<QWidget*>(m_pressureLabel),
          static_cast<QWidget*>(m_unitText)}) {
        widget->setVisible(shown);
    }
}

void Jvp2MonitorPage::SetUnitText(const std::string& text) {
    m_unitText->setText(Text(text));
}

void Jvp2MonitorPage::ShowReadouts(const Jvp2Readouts& readouts) {
    m_position->setText(Text(readouts.position));
    m_signalPercent->setText(Text(readouts.signalPercent));
    m_signalMa->setText(Text(readouts.signalMa));
    m_pressure->setText(Text(readouts.pressure));
    m_setpoint->setText(Text(readouts.setpoint));
    m_scale->SetValue(readouts.positionValue);
    m_scale->SetPointer(kSetpointPointer, readouts.setpointValue);
    m_scale->SetMarker(kSignalSetpointMarker, true, readouts.signalSetpointValue,
                       kv::appkit::RgbColour(kScaleGreen));
}

void Jvp2MonitorPage::ShowStatus(const std::string& text, bool moreStatus) {
    m_status->setPlainText(Text(text));
    m_statusLamp->SetLit(moreStatus);
}

void Jvp2MonitorPage::ShowModeLook(const Jvp2ModeLook& look) {
    kv::appkit::ShowSheetMode(m_pages.Sheet(), look.text, look.colour);
    if (look.drag != Jvp2ModeLook::Drag::Unchanged) {
        m_scale->SetPointersDraggable(look.drag == Jvp2ModeLook::Drag::On);
    }
}

void Jvp2MonitorPage::EnableSetupWizard(bool enable) {
    m_setupWizard->setEnabled(enable);
}

void Jvp2MonitorPage::AddRemainingPages() {
    if (kv::appkit::MainSheet* sheet = m_pages.Sheet(); sheet != nullptr) {
        sheet->AddRemainingPages();
    }
}

bool Jvp2MonitorPage::SheetReady() {
    return m_started && m_pages.Sheet() != nullptr;
}

void Jvp2MonitorPage::EndSheet() {
    if (GetSheet() != nullptr) {
        GetSheet()->EndDialog(0);
    }
}

std::uintptr_t Jvp2MonitorPage::WindowToken() {
    return kv::ui::QtNotifier::WindowToken(GetSheet() != nullptr ? GetSheet() : window());
}

void Jvp2MonitorPage::PostSetupMode() {
    QMetaObject::invokeMethod(
        this, [this] { OnCommand(kIdSetupMode); }, Qt::QueuedConnection);
}

void Jvp2MonitorPage::SetTimer(std::chrono::milliseconds period) {
    kv::ui::PropertyPage::SetTimer(kMonitorTimer, period);
}

void Jvp2MonitorPage::KillTimer() {
    kv::ui::PropertyPage::KillTimer(kMonitorTimer);
}

void Jvp2MonitorPage::AddTrendSample() {
    kv::appkit::AddMonitorTrendSample(m_pages.Sheet());
}

void Jvp2MonitorPage::ApplyTrendPressureUnits() {
    if (kv::appkit::CTrendPage* page = kv::appkit::TrendPageInUse(m_pages.Sheet())) {
        page->UpdateTagAndUnits();
    }
}

void Jvp2MonitorPage::ChangeTrendRightAxisUnit() {
    if (kv::appkit::CTrendPage* page = kv::appkit::TrendPageInUse(m_pages.Sheet())) {
        page->SetPressureUnits(Bound<std::uint8_t>("PresUnits"));
    }
}

Jvp2PageSet Jvp2MonitorPage::Pages() {
    return m_pages.Hooks();
}

void Jvp2MonitorPage::EnterSetupMode() {
    if (m_pages.Routines() != nullptr) {
        m_pages.Routines()->EnterSetupMode();
    }
}

int Jvp2MonitorPage::LeaveSetupMode() {
    return m_pages.Routines() != nullptr ? m_pages.Routines()->LeaveSetupMode() : 1;
}

int Jvp2MonitorPage::SaveChanges() {
    return m_pages.Routines() != nullptr ? m_pages.Routines()->SaveChanges() : 1;
}

void Jvp2MonitorPage::RefreshPages() {
    if (kv::appkit::MainSheet* sheet = m_pages.Sheet(); sheet != nullptr) {
        sheet->RefreshPages();
    }
}

void Jvp2MonitorPage::RunBackupNvm() {
    kv::jvp2::RunBackupNvm(this);
}

}  // namespace kv::jvp2
