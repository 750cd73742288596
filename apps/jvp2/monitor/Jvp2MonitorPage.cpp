/*
 * Connects the Monitor's widgets with Jvp2MonitorModel in both directions. Start, activation,
 * timer and scale events reach the model through the hooks the constructor fills in, and the model
 * answers through the Jvp2MonitorView overrides, which set widgets or go on to the sheet, its
 * pages and the trend. Menu picks and the posted setup-mode command share one guarded dispatcher.
 * The page keeps no device state of its own, so what it shows is decided in the model.
 */
#include "monitor/Jvp2MonitorPage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>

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

}  // namespace

// Members are built in declaration order, so the model gets this view while the label and console
// pointers are still unset. Its constructor may keep the reference but must not call the view.
Jvp2MonitorPage::Jvp2MonitorPage(Jvp2Pages& pages, Jvp2MonitorServices& services)
    : kv::appkit::PositionerMonitorPage(
          pages, {.scale = {.captionTexts = "sQ2MON"}, .picturePlaceSize = kPicturePlaceSize}),
      m_pages(pages),
      m_model(std::make_unique<Jvp2MonitorModel>(*this, services)),
      m_pressureLabel(new QLabel(QStringLiteral("Pressure"))),
      m_unitText(new QLabel(QStringLiteral(".."))),
      m_console(CreateJvp2ConsoleBox(this, [this] { RefreshPages(); })) {
    m_pressureLabel->setObjectName(QStringLiteral("pressureLabel"));
    m_unitText->setObjectName(QStringLiteral("pressureUnitText"));
    m_product->setObjectName(QStringLiteral("modelLabel"));
    // The hooks look up m_model when they run, not now. OnInitDialog's answer is dropped: a start
    // that ended early leaves the page open.
    kv::appkit::PositionerMonitorHooks hooks;
    hooks.start = [this] { (void)m_model->OnInitDialog(); };
    hooks.setActive = [this] { m_model->OnSetActive(); };
    // The id can be ignored because SetTimer below starts kMonitorTimer alone.
    hooks.timer = [this](int /*id*/) { m_model->OnTimer(); };
    hooks.stop = [this] { m_model->StopRefreshTimer(); };
    hooks.setupWizard = [this] { m_model->OnSetupWizard(); };
    hooks.scaleSetpoint = [this](double value) {
        m_model->SetManualSetpoint(static_cast<float>(value));
    };
    hooks.menu = [this](QMenu& menu) { BuildToolsMenu(menu); };
    // Laying out from this constructor's body matters: only here do virtual calls reach this
    // class's AddValueRows, and the labels it places already exist.
    LayOutPage(std::move(hooks), m_console);
}

Jvp2MonitorPage::~Jvp2MonitorPage() = default;

// The pressure row gets its label as a widget, not as text, so that ShowPressureControls can hide
// it together with the read-out and the unit. Stretch 1 gives the row's spare width to the
// read-out.
void Jvp2MonitorPage::AddValueRows(QFormLayout& form) {
    form.addRow(QStringLiteral("mA"), m_signalMa);
    auto* pressure = new QHBoxLayout();
    pressure->addWidget(m_pressure, 1);
    pressure->addWidget(m_unitText);
    form.addRow(m_pressureLabel, pressure);
}

// The entries are asked from the model on each build, so their greying matches the state at that
// moment. Picks return through OnCommand and so stay inside its guard.
void Jvp2MonitorPage::BuildToolsMenu(QMenu& menu) {
    kv::appkit::FillMonitorMenu(menu, m_model->MenuItems(kv::appkit::DetachedTrend() != nullptr),
                                [this](int id) { OnCommand(id); });
}

// The boundary for exceptions: a KvComError thrown by a command ends in RunGuarded instead of
// passing into Qt's event loop.
void Jvp2MonitorPage::OnCommand(int id) {
    kv::ui::RunGuarded("Monitor command", [this, id] { RunCommand(id); });
}

void Jvp2MonitorPage::RunCommand(int id) {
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
        // The one command the page runs itself; it is the same routine that the model reaches
        // through the view.
        case kIdBackupNvm:
            RunBackupNvm();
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
        // An id without a case above belongs to the sheet; the sheet's answer is not looked at.
        default:
            (void)RunSheetCommand(id);
            break;
    }
}

// These three serve callers outside the menu. They skip OnCommand's guard, so an exception from
// the model reaches the caller, and they pass on the answer that RunCommand drops.
bool Jvp2MonitorPage::OnManualMode() {
    return m_model->OnManualMode();
}

bool Jvp2MonitorPage::OnOperatingMode() {
    return m_model->OnOperatingMode();
}

bool Jvp2MonitorPage::OnSetupMode() {
    return m_model->OnSetupMode();
}

// The overload without arguments is the request to the model; the one taking a Jvp2Identity is the
// view call that fills the widgets.
void Jvp2MonitorPage::ShowIdentity() {
    m_model->ShowIdentity();
}

void Jvp2MonitorPage::ShowModelText(const std::string& text) {
    m_product->SetCaption(QString::fromStdString(text));
}

void Jvp2MonitorPage::ShowDevicePicture() {
    ShowPictureInPlace(CDevicePictureDlg::kPictureBitmap);
    // Ownership of the dialog moves to the base page here; no pointer is kept in this class.
    OpenPictureWindow(std::make_unique<CDevicePictureDlg>(this));
}

void Jvp2MonitorPage::ShowIdentity(const Jvp2Identity& identity) {
    // The base page takes the MonitorIdentityTexts part; the caption and the markers are what
    // Jvp2Identity adds, so they are set separately.
    ShowIdentityTexts(identity);
    SetSheetCaption(identity.caption);
    ShowLimitMarkers(identity.markers);
}

void Jvp2MonitorPage::ShowPressureControls(bool shown) {
    // The casts give the list one element type; with three different pointer types it could not be
    // deduced.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pressure), static_cast<QWidget*>(m_pressureLabel),
          static_cast<QWidget*>(m_unitText)}) {
        widget->setVisible(shown);
    }
}

void Jvp2MonitorPage::SetUnitText(const std::string& text) {
    m_unitText->setText(QString::fromStdString(text));
}

void Jvp2MonitorPage::ShowReadouts(const Jvp2Readouts& readouts) {
    // The braces fill the base page's values by position. Keep the order in step with that type:
    // two swapped fields of the same type would still compile.
    ShowLiveValues({readouts.position, readouts.setpoint, readouts.signalPercent, readouts.signalMa,
                    readouts.pressure, readouts.positionValue, readouts.setpointValue,
                    readouts.signalSetpointValue});
}

void Jvp2MonitorPage::ShowModeLook(const Jvp2ModeLook& look) {
    ShowModeText(look.text, look.colour);
    // Unchanged leaves dragging as the last On or Off set it. For example, On followed by a look
    // with Unchanged changes text and colour while the setpoint can still be dragged.
    if (look.drag != Jvp2ModeLook::Drag::Unchanged) {
        SetScaleDragging(look.drag == Jvp2ModeLook::Drag::On);
    }
}

void Jvp2MonitorPage::AddRemainingPages() {
    AddSheetPages();
}

std::uintptr_t Jvp2MonitorPage::WindowToken() {
    return MainWindowToken();
}

void Jvp2MonitorPage::PostSetupMode() {
    // The queued call runs only after the current handler has returned to the message loop. With
    // the page as context object, Qt drops the call if the page is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { OnCommand(kIdSetupMode); }, Qt::QueuedConnection);
}

void Jvp2MonitorPage::SetTimer(std::chrono::milliseconds period) {
    // The qualified name is needed because this class's one-argument SetTimer hides the base's;
    // KillTimer below is the same case.
    kv::ui::PropertyPage::SetTimer(kMonitorTimer, period);
}

void Jvp2MonitorPage::KillTimer() {
    kv::ui::PropertyPage::KillTimer(kMonitorTimer);
}

void Jvp2MonitorPage::AddTrendSample() {
    kv::appkit::AddMonitorTrendSample(m_pages.Sheet());
}

void Jvp2MonitorPage::ApplyTrendPressureUnits() {
    // Null means that no trend page is in use, and then there is nothing to update.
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
    // Without sheet routines the answer is 1, go on, so a missing sheet never holds up a mode
    // change; SaveChanges follows the same rule.
    return m_pages.Routines() != nullptr ? m_pages.Routines()->LeaveSetupMode() : 1;
}

int Jvp2MonitorPage::SaveChanges() {
    return m_pages.Routines() != nullptr ? m_pages.Routines()->SaveChanges() : 1;
}

void Jvp2MonitorPage::RefreshPages() {
    RefreshSheetPages();
}

void Jvp2MonitorPage::RunBackupNvm() {
    // Qualified to reach the free function, which the member of the same name hides.
    kv::jvp2::RunBackupNvm(this);
}

}  // namespace kv::jvp2
