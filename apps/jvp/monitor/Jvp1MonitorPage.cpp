#include "monitor/Jvp1MonitorPage.h"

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

constexpr double kProductSizeFactor = 1.5;
constexpr double kScaleLow = -20.0;
constexpr double kScaleHigh = 180.0;
constexpr int kSetpointPointer = 0;
constexpr int kSignalMarker = 3;
constexpr int kLimitMarkers = 3;
constexpr int kStatusLines = 4;

QLineEdit* ReadOut(const char* name) {
    auto* edit = new QLineEdit();
    edit->setReadOnly(true);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QString RcText(const char* name) {
    const std::string_view text = kv::rc::ProgramText(name);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

Jvp1MonitorPage::Jvp1MonitorPage(Jvp1Pages& pages)
    : kv::ui::PropertyPage(QStringLiteral("Monitor")),
      m_pages(pages),
      m_model(std::make_unique<Jvp1MonitorModel>(*this)),
      m_commands(std::make_unique<Jvp1MonitorCommands>(*m_model, *this)),
      m_tag(ReadOut("tag")),
      m_descriptor(ReadOut("descriptor")),
      m_message(ReadOut("message")),
      m_date(ReadOut("date")),
      m_assembly(ReadOut("assemblyNumber")),
      m_position(ReadOut("position")),
      m_signalPercent(ReadOut("signalPercent")),
      m_signalMa(ReadOut("signalMa")),
      m_setpoint(ReadOut("setpoint")),
      m_pressure(ReadOut("pressure")),
      m_unitLabel(new QLabel()),
      m_status(new QPlainTextEdit()),
      m_statusLamp(new kv::ui::IndicatorLamp()),
      m_product(new kv::ui::LabelControl()),
      m_scale(new kv::ui::HorizontalScale()),
      m_picturePlace(new QWidget()),
      m_setupWizard(new QPushButton(QStringLiteral("Setup Wizard"))),
      m_console(new Jvp1ConsoleBox({[this] { RefreshAfterConsoleWrite(); }, {}})) {
    setObjectName(QStringLiteral("monitorPage"));
    m_unitLabel->setObjectName(QStringLiteral("pressureUnitLabel"));
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setReadOnly(true);
    m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * kStatusLines);
    m_statusLamp->setObjectName(QStringLiteral("statusLamp"));
    m_product->setObjectName(QStringLiteral("productLabel"));
    m_product->SetColor(kv::ui::ColorFromColorRef(kProductBlue));
    m_product->SetSizeFactor(kProductSizeFactor);
    m_product->SetCaption(QString::fromUtf8(kProductWord));
    m_scale->setObjectName(QStringLiteral("positionScale"));
    m_scale->SetRange(kScaleLow, kScaleHigh);
    m_scale->SetDecimals(0);
    m_scale->SetColor(kv::ui::ColorFromColorRef(kScaleGreen));
    m_scale->SetCaption(RcText("sQ1MON1") + QStringLiteral(" / ") + RcText("sQ1MON2") +
                        QStringLiteral(" / ") + RcText("sQ1MON3"));
    m_scale->SetPointersDraggable(false);
    m_picturePlace->setObjectName(QStringLiteral("devicePicturePlace"));
    m_setupWizard->setObjectName(QStringLiteral("setupWizardButton"));
    m_console->setObjectName(QStringLiteral("consoleBox"));
    connect(m_setupWizard, &QPushButton::clicked, this,
            kv::ui::Guarded("Setup Wizard", [this] { m_commands->OnSetupWizard(); }));
    connect(m_scale, &kv::ui::LinearControl::PointerReleased, this,
            [this](int index, double value) {
                if (index == kSetpointPointer) {
                    kv::ui::RunGuarded("Manual setpoint", [this, value] {
                        m_commands->OnScaleSetpoint(static_cast<float>(value));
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
    buttons->addWidget(m_setupWizard);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_scale);
    layout->addLayout(buttons);
    layout->addWidget(m_console, 1);
}

Jvp1MonitorPage::~Jvp1MonitorPage() = default;

// After the console wrote the device's texts (17, 18, 19): every page's identity and the
// sheet's caption with the tag.
void Jvp1MonitorPage::RefreshAfterConsoleWrite() {
    if (Jvp1SheetRoutines* routines = m_pages.Routines()) {
        routines->RefreshPages();
    }
    SetCaption(SheetCaptionWithTag());
}

QWidget* Jvp1MonitorPage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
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

QWidget* Jvp1MonitorPage::ValuesBox() {
    auto* box = new QGroupBox(QStringLiteral("Values"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Position (%)"), m_position);
    form->addRow(QStringLiteral("Setpoint (%)"), m_setpoint);
    form->addRow(QStringLiteral("Signal (%)"), m_signalPercent);
    auto* signal = new QHBoxLayout();
    signal->addWidget(m_signalMa, 1);
    signal->addWidget(new QLabel(QStringLiteral("mA")));
    form->addRow(QStringLiteral("Signal"), signal);
    auto* pressure = new QHBoxLayout();
    pressure->addWidget(m_pressure, 1);
    pressure->addWidget(m_unitLabel);
    form->addRow(QStringLiteral("Pressure"), pressure);
    return box;
}

void Jvp1MonitorPage::OnInitDialog() {
    m_picture.ShowBitmap(m_picturePlace, CDevicePictureDlg::kPictureBitmap, 0, 0);
    m_picturePlace->setMinimumSize(m_picture.size());
    // The start runs once the sheet has finished its own initialisation.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_started = true;
            kv::ui::RunGuarded("Monitor start", [this] { (void)m_model->OnInitDialog(); });
        },
        Qt::QueuedConnection);
}

void Jvp1MonitorPage::OnSetActive() {
    kv::ui::RunGuarded("Monitor", [this] { m_model->OnSetActive(); });
}

void Jvp1MonitorPage::OnTimer(int id) {
    kv::ui::RunGuarded("Monitor poll", [this, id] { m_model->OnTimer(id); });
}

void Jvp1MonitorPage::OnDestroy() {
    m_model->StopPollTimer();
}

void Jvp1MonitorPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildMonitorMenu(menu);
    menu.exec(event->globalPos());
}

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
        QAction* action = menu.addAction(RcText(item.symbol));
        action->setObjectName(QStringLiteral("command%1").arg(item.id));
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
    }
}

void Jvp1MonitorPage::OnCommand(int id) {
    kv::ui::RunGuarded("Monitor command", [this, id] { RunCommand(id); });
}

void Jvp1MonitorPage::RunCommand(int id) {
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
    switch (id) {
        case kIdSetNormalMode:
            m_commands->OnSetNormalMode();
            break;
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
        case kIdFullOpen:
            m_commands->OnFullOpen();
            break;
        case kIdFullClosed:
            m_commands->OnFullClosed();
            break;
        case kIdReset:
            m_commands->OnReset();
            break;
        case kIdCancelTransfer:
            m_commands->OnCancelTransfer();
            break;
        case kIdSaveJvpData:
            m_commands->OnSaveJVPData();
            break;
        case kIdRestoreJvpData:
            m_commands->OnRestoreJVPData();
            break;
        case kIdReportSetup:
            ShowNotAvailableYet("Report Setup");
            break;
        case kIdReport:
            ShowNotAvailableYet("The device report");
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
        case kIdAbout:
            (void)kv::platform::GetNotifier().MessageBox(Jvp1().appTitle, std::string(), MB_OK);
            break;
        default:
            break;
    }
}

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

void Jvp1MonitorPage::ShowIdentity() {
    m_model->ShowIdentity();
}

void Jvp1MonitorPage::Pump() {
    (void)kv::appkit::PumpMessages();
}

void Jvp1MonitorPage::SetWaitCursor(bool on) {
    if (on) {
        m_waitCursors.push_back(std::make_unique<kv::ui::WaitCursor>());
    } else if (!m_waitCursors.empty()) {
        m_waitCursors.pop_back();
    }
}

void Jvp1MonitorPage::ShowDevicePicture() {
    m_pictureWindow = std::make_unique<CDevicePictureDlg>(this);
    m_pictureWindow->show();
}

void Jvp1MonitorPage::CloseDevicePicture() {
    m_pictureWindow.reset();
}

void Jvp1MonitorPage::ShowIdentity(const Jvp1Identity& identity) {
    m_date->setText(Text(identity.date));
    m_tag->setText(Text(identity.tag));
    m_descriptor->setText(Text(identity.descriptor));
    m_message->setText(Text(identity.message));
    m_assembly->setText(Text(identity.assembly));
}

void Jvp1MonitorPage::ShowMarkers(const Jvp1Marker (&markers)[3]) {
    for (int i = 0; i < kLimitMarkers; ++i) {
        const Jvp1Marker& marker = markers[i];
        m_scale->SetMarker(i, marker.visible, marker.value,
                           kv::ui::ColorFromColorRef(marker.colour));
    }
}

void Jvp1MonitorPage::ShowReadouts(const Jvp1Readouts& readouts) {
    m_position->setText(Text(readouts.position));
    m_signalPercent->setText(Text(readouts.signalPercent));
    m_signalMa->setText(Text(readouts.signalMa));
    m_setpoint->setText(Text(readouts.setpoint));
    m_pressure->setText(Text(readouts.pressure));
    m_scale->SetValue(readouts.pos);
    m_scale->SetPointer(kSetpointPointer, readouts.manualPos);
    m_scale->SetMarker(kSignalMarker, true, readouts.signalSetpoint,
                       kv::ui::ColorFromColorRef(kScaleGreen));
}

void Jvp1MonitorPage::ShowStatus(const std::string& text, bool moreStatus) {
    m_status->setPlainText(Text(text));
    m_statusLamp->SetLit(moreStatus);
}

void Jvp1MonitorPage::SetUnitLabel(const std::string& label) {
    m_unitLabel->setText(Text(label));
}

void Jvp1MonitorPage::SetCaption(const std::string& caption) {
    if (GetSheet() != nullptr) {
        GetSheet()->setWindowTitle(Text(caption));
    }
}

void Jvp1MonitorPage::ShowModeLook(const std::string& text, std::uint32_t colour) {
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
    if (sheet == nullptr) {
        return;
    }
    if (sheet->StatusText() != nullptr) {
        sheet->StatusText()->setText(Text(text));
    }
    if (sheet->Lamp() != nullptr) {
        sheet->Lamp()->SetUnlitColor(kv::ui::ColorFromColorRef(colour));
        sheet->Lamp()->SetLit(false);
    }
}

void Jvp1MonitorPage::SetScaleDrag(bool on) {
    m_scale->SetPointersDraggable(on);
}

void Jvp1MonitorPage::EnableSetupWizard(bool enable) {
    m_setupWizard->setEnabled(enable);
}

bool Jvp1MonitorPage::SheetReady() {
    return m_started && m_pages.Sheet() != nullptr;
}

void Jvp1MonitorPage::EndSheet() {
    if (GetSheet() != nullptr) {
        GetSheet()->EndDialog(0);
    }
}

void Jvp1MonitorPage::CloseSheet() {
    kv::platform::GetNotifier().RequestClose(
        kv::appkit::MainSheet::kConnectFailed,
        kv::ui::QtNotifier::WindowToken(GetSheet() != nullptr ? GetSheet() : window()));
}

void Jvp1MonitorPage::PostCommand(int id) {
    QMetaObject::invokeMethod(
        this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}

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
