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

constexpr int kPicturePlaceSize = 120;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

kv::appkit::PositionerScaleLook ScaleLook() {
    kv::appkit::PositionerScaleLook look;
    look.caption = kv::appkit::ProgramQText("sQ2MON1") + QStringLiteral(" / ") +
                   kv::appkit::ProgramQText("sQ2MON2") + QStringLiteral(" / ") +
                   kv::appkit::ProgramQText("sQ2MON3");
    return look;
}

}  // namespace

Jvp2MonitorPage::Jvp2MonitorPage(Jvp2Pages& pages, Jvp2MonitorServices& services)
    : kv::appkit::PositionerMonitorPage(ScaleLook()),
      m_pages(pages),
      m_model(std::make_unique<Jvp2MonitorModel>(*this, services)),
      m_pressureLabel(new QLabel(QStringLiteral("Pressure"))),
      m_unitText(new QLabel(QStringLiteral(".."))),
      m_console(CreateJvp2ConsoleBox(this, [this] { RefreshPages(); })) {
    m_pressureLabel->setObjectName(QStringLiteral("pressureLabel"));
    m_unitText->setObjectName(QStringLiteral("pressureUnitText"));
    m_product->setObjectName(QStringLiteral("modelLabel"));
    m_picturePlace->setMinimumSize(kPicturePlaceSize, kPicturePlaceSize);
    LayOutPage(m_console);
}

Jvp2MonitorPage::~Jvp2MonitorPage() = default;

void Jvp2MonitorPage::AddValueRows(QFormLayout& form) {
    form.addRow(QStringLiteral("mA"), m_signalMa);
    auto* pressure = new QHBoxLayout();
    pressure->addWidget(m_pressure, 1);
    pressure->addWidget(m_unitText);
    form.addRow(m_pressureLabel, pressure);
}

void Jvp2MonitorPage::StartModel() {
    (void)m_model->OnInitDialog();
}

void Jvp2MonitorPage::OnSetupWizardClicked() {
    m_model->OnSetupWizard();
}

void Jvp2MonitorPage::OnScaleSetpoint(double value) {
    m_model->SetManualSetpoint(static_cast<float>(value));
}

void Jvp2MonitorPage::BuildPageMenu(QMenu& menu) {
    BuildToolsMenu(menu);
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
    SetPageWaitCursor(on);
}

void Jvp2MonitorPage::ShowModelText(const std::string& text) {
    m_product->SetCaption(Text(text));
}

void Jvp2MonitorPage::ShowDevicePicture() {
    m_picture.ShowBitmap(m_picturePlace, CDevicePictureDlg::kPictureBitmap, 0, 0);
    // The place holds the whole picture, however large it is.
    m_picturePlace->setMinimumSize(
        m_picture.size().expandedTo(QSize(kPicturePlaceSize, kPicturePlaceSize)));
    m_pictureWindow = std::make_unique<CDevicePictureDlg>(this);
    m_pictureWindow->show();
}

void Jvp2MonitorPage::CloseDevicePicture() {
    m_pictureWindow.reset();
}

void Jvp2MonitorPage::ShowIdentity(const Jvp2Identity& identity) {
    ShowIdentityTexts(
        {identity.tag, identity.descriptor, identity.message, identity.date, identity.assembly});
    if (GetSheet() != nullptr) {
        GetSheet()->setWindowTitle(Text(identity.caption));
    }
    for (std::size_t i = 0; i < identity.markers.size(); ++i) {
        const kv::appkit::MonitorMarker& marker = identity.markers[i];
        ShowScaleMarker(static_cast<int>(i), marker.enabled, marker.value,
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
    ShowLiveValues({readouts.position, readouts.setpoint, readouts.signalPercent, readouts.signalMa,
                    readouts.pressure, readouts.positionValue, readouts.setpointValue,
                    readouts.signalSetpointValue});
}

void Jvp2MonitorPage::ClearReadouts() {
    ClearLiveValues();
}

void Jvp2MonitorPage::ShowStatus(const std::string& text, bool moreStatus) {
    ShowDeviceStatus(text, moreStatus);
}

void Jvp2MonitorPage::ShowModeLook(const Jvp2ModeLook& look) {
    kv::appkit::ShowSheetMode(m_pages.Sheet(), look.text, look.colour);
    if (look.drag != Jvp2ModeLook::Drag::Unchanged) {
        SetScaleDragging(look.drag == Jvp2ModeLook::Drag::On);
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
    return Started() && m_pages.Sheet() != nullptr;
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
        page->ChangeRightAxisUnit();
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
