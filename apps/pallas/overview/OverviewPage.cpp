/*
 * Shows the Overview page and serves as the view that OverviewModel drives. OnInitDialog queues
 * the synchronisation; afterwards timer ticks enter the model, which answers through the Show, Set
 * and Clear methods, and these fill the page's widgets or the sheet's lamp and status line.
 * Commands go to the mode routines first and then to the page's own switch, while console lines
 * take a separate path through OnSendCmd. The refresh timer is shared: the model, the mode hooks
 * and the setup wizard button stop or start it, so whoever stops it has to see that it runs again.
 */
#include "overview/OverviewPage.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>
#include <exception>

#include "configure/CSubDeviceScanDlg.h"
#include "console/HartConsole.h"
#include "console/TableConsole.h"
#include "datafile/PallasDataFileUi.h"
#include "device/CHartDevice.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CDebugDlg.h"
#include "dialogs/CDevicePictureDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "hart/HartLock.h"
#include "helpers/CommandRules.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "maintenance/MaintenancePage.h"
#include "overview/BurstTable.h"
#include "overview/OverviewMenu.h"
#include "overview/PallasConsole.h"
#include "report/PallasReport.h"
#include "settings/AboutBox.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"
#include "sheet/MainSheet.h"
#include "sheet/SheetHost.h"
#include "startup/PallasCommon.h"
#include "startup/PallasState.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/ModalRunner.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"
#include "ui/ShownText.h"
#include "workers/HartCmdPasses.h"
#include "sheet/StartupReads.h"

namespace kv::pallas {

namespace {

constexpr int kCellMargin = 4;   // the text keeps this far from the cell's left and right edges
constexpr int kStatusLines = 4;  // the status text's height in lines
constexpr double kDeviceNameScale = 1.5;

// An id apart from kRefreshTimer (1) lets timer 1 be stopped while this one runs. OnTimer ignores
// the id, so a tick of either polls the device in the same way.
constexpr int kBumplessTimer = 3;
constexpr auto kBumplessPeriod = std::chrono::milliseconds{9000};

// The field is made without a parent, like the labels and buttons of the constructor. Placing it
// in the page's layout gives it one, and Qt then deletes it with the page.
QLineEdit* ReadOut() {
    auto* edit = new QLineEdit();
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

// A label that paints itself: one centred line of black text over a gradient from white at the top
// to the cell's colour at the bottom. QLabel's own painting is not called, so an alignment or
// style sheet set on the label would not show.
class StatusCellLabel final : public QLabel {
public:
    StatusCellLabel() {
        setFont(QFont(QStringLiteral("Monospace")));
        setMinimumHeight(fontMetrics().height() * 2);
    }
    void SetCell(const StatusCell& cell) {
        const QColor colour = Colour(cell.colour);
        const QString text = QString::fromStdString(cell.text);
        // The model may hand over the same cell again and again; an unchanged one costs no
        // repaint.
        if (colour == m_colour && text == this->text()) {
            return;
        }
        m_colour = colour;
        setText(text);
        // Needed when only the colour changed: setText gets the same text then and cannot be
        // relied on to repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, m_colour);
        painter.fillRect(rect(), gradient);
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(kCellMargin, 0, -kCellMargin, 0),
                         Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    // Until the first cell arrives the gradient runs from white to white, so the label looks
    // blank.
    QColor m_colour = Qt::white;
};

// The model receives the page while its members are still being set up, so the model's constructor
// may keep the reference but must not call the view through it.
OverviewPage::OverviewPage(std::function<kv::appkit::SheetHost*()> sheet,
                           std::function<void()> readConfiguration)
    : FirstPage(QStringLiteral("Overview"), std::move(sheet), std::move(readConfiguration)),
      m_model(std::make_unique<OverviewModel>(*this)),
      m_longTag(ReadOut()),
      m_signal(ReadOut()),
      m_pv(ReadOut()),
      m_sv(ReadOut()),
      m_tv(ReadOut()),
      m_pvLabel(new QLabel(QStringLiteral("PV (mA)"))),
      m_temperatureLabel(new QLabel(QStringLiteral("Electronics Temperature (degC)"))),
      m_statusText(new QPlainTextEdit()),
      m_moreStatus(new kv::ui::IndicatorLamp()),
      m_deviceCell(new StatusCellLabel()),
      m_wirelessCell(new StatusCellLabel()),
      m_deviceName(new QLabel()),
      m_debug(new QPushButton(QStringLiteral("Debug"))),
      m_subDevices(new QPushButton(QStringLiteral("Sub devices ..."))) {
    FillConsole(PallasConsoleLines());
    m_debug->setObjectName(QStringLiteral("debugButton"));
    connect(m_debug, &QPushButton::clicked, this, [this] { OnCommand(kCmdDebug); });
    m_subDevices->setObjectName(QStringLiteral("subDevicesButton"));
    connect(m_subDevices, &QPushButton::clicked, this, [this] { OnCommand(kCmdSubDevices); });
    connect(m_setupWizard, &QPushButton::clicked, this, [this] {
        // Without a wizard set, the click does nothing and the refresh keeps running.
        if (m_runSetupWizard) {
            kv::ui::RunGuarded("Setup Wizard", [this] {
                StopRefreshTimer();
                // The refresh goes on however the wizard ends, a throw included.
                struct Restart {
                    OverviewPage* page;
                    ~Restart() { page->StartRefreshTimer(); }
                } restart{this};
                // If this throws, `restart` is destroyed as the lambda is left, so the timer
                // already runs again when RunGuarded gets the exception.
                m_runSetupWizard();
            });
        }
    });
    setObjectName(QStringLiteral("overviewPage"));
    // The hooks hold a plain pointer to the page. The page owns the routines, so the pointer stays
    // valid as long as they can use it.
    m_modes = std::make_unique<OverviewModes>(m_modeDevice, ModeRoutineHooks());
    m_deviceCell->setObjectName(QStringLiteral("deviceStatusCell"));
    m_wirelessCell->setObjectName(QStringLiteral("wirelessStatusCell"));
    QFormLayout* identity = IdentityForm(QStringLiteral("Long Tag"), m_longTag);
    auto* live = new QFormLayout();
    live->addRow(QStringLiteral("PV Loop Current (mA)"), m_signal);
    live->addRow(m_pvLabel, m_pv);
    live->addRow(QStringLiteral("Direct Power Voltage (V)"), m_sv);
    live->addRow(m_temperatureLabel, m_tv);
    auto* cells = new QGridLayout();
    cells->addWidget(new QLabel(QStringLiteral("Device Status")), 0, 0);
    cells->addWidget(new QLabel(QStringLiteral("Wireless Status")), 0, 1);
    cells->addWidget(m_deviceCell, 1, 0);
    cells->addWidget(m_wirelessCell, 1, 1);
    // The device's name and picture under the live values.
    m_deviceName->setObjectName(QStringLiteral("deviceNameLabel"));
    QFont nameFont = m_deviceName->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * kDeviceNameScale);
    nameFont.setBold(true);
    m_deviceName->setFont(nameFont);
    m_deviceName->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255)"));
    m_picturePlace->setFixedSize(CDevicePictureDlg::kPictureWidth,
                                 CDevicePictureDlg::kPictureHeight);
    // The identity on the left, the live values on the right, as the page's design has them.
    QHBoxLayout* readOuts = ReadOutsLayout(identity, live, m_deviceName, true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(readOuts);
    layout->addLayout(cells);
    // The device status text, and beside it the lamp that is lit while more status waits.
    m_statusText->setObjectName(QStringLiteral("deviceStatusText"));
    m_statusText->setReadOnly(true);
    m_statusText->setMaximumHeight(m_statusText->fontMetrics().height() * kStatusLines);
    m_moreStatus->setObjectName(QStringLiteral("moreStatusLamp"));
    auto* status = new QHBoxLayout();
    status->addWidget(new QLabel(QStringLiteral("Status")), 0, Qt::AlignTop);
    status->addWidget(m_statusText, 1);
    status->addWidget(m_moreStatus, 0, Qt::AlignTop);
    layout->addLayout(status);
    auto* console = new QHBoxLayout();
    console->addWidget(m_consoleLines, 1);
    console->addWidget(m_sendCmd);
    layout->addLayout(console);
    layout->addWidget(m_response);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_setupWizard);
    buttons->addWidget(m_subDevices);
    buttons->addWidget(m_debug);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
}

// Defined here and not inline because destroying a unique_ptr needs the complete type of what it
// owns, here OverviewModel and OverviewModes.
OverviewPage::~OverviewPage() = default;

// The hooks look things up when they are called, not when they are built. The offline flag is thus
// the current one, and the sheet's routines may be set after the constructor has made the hooks.
ModeHooks OverviewPage::ModeRoutineHooks() {
    ModeHooks hooks;
    hooks.offline = [] { return Shell().offlineMode != 0; };
    // The bumpless transfer refreshes on timer 3; each tick re-arms timer 1 as usual.
    hooks.startBumplessRefresh = [this] {
        StopRefreshTimer();
        SetTimer(kBumplessTimer, kBumplessPeriod);
    };
    hooks.startRefresh = [this] { StartRefreshTimer(); };
    // The sheet's guards answer once they are set; until then nothing is pending.
    hooks.leaveSetupMode = [this] { return m_leaveSetupMode ? m_leaveSetupMode() : 1; };
    hooks.disablePageControls = [this] {
        return m_disablePageControls ? m_disablePageControls() : 1;
    };
    hooks.readWriteProtect = [this] {
        if (m_readWriteProtect) {
            m_readWriteProtect();
        }
    };
    hooks.updateTrendUnits = [] { UpdateTrendPageUnits(); };
    return hooks;
}

// An empty function is allowed: the two guards then answer 1, which lets a mode change go on, and
// the write-protect read is skipped.
void OverviewPage::SetSheetModeRoutines(std::function<int()> leaveSetupMode,
                                        std::function<int()> disablePageControls,
                                        std::function<void()> readWriteProtect) {
    m_leaveSetupMode = std::move(leaveSetupMode);
    m_disablePageControls = std::move(disablePageControls);
    m_readWriteProtect = std::move(readWriteProtect);
}

void OverviewPage::OnInitDialog() {
    // The device's picture shows while the page initialises, before the synchronisation.
    CDevicePictureDlg picture(this);
    picture.setWindowTitle(
        QString::fromStdString(CDevicePictureDlg::TitleFor(Shell().launch.deviceAddress[0])));
    picture.show();
    // Handles the pending paint events now. The picture is hidden again before this method
    // returns, so without this step it might never be drawn.
    Pump();
    m_picture.ShowBitmap(m_picturePlace, CDevicePictureDlg::kPictureBitmap, 0, 0);
    m_deviceName->setText(QString::fromStdString(Shell().deviceName));
    // From here on ShowDeviceInfo fills the page; before this it returns at once.
    m_initialised = true;
    m_debug->hide();
    SendServerMessagesToSheet();
    picture.hide();
    // Queued, so the long run of device reads starts after this method has returned to the event
    // loop, not inside the page's initialisation. With the page as context object, Qt drops the
    // call if the page is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { Synchronize(); }, Qt::QueuedConnection);
}

bool OverviewPage::OnSysCommand(int command) {
    constexpr int kSysCommandMask = 0xFFF0;
    // Windows uses the low four bits of a system command itself, so they are cleared before
    // comparing: 0x0013 is compared as 0x0010. An About id with any of those bits set would never
    // match. False tells the caller that the command was not handled here.
    if ((command & kSysCommandMask) != kSysCmdAbout) {
        return false;
    }
    kv::appkit::CAboutDlg about(kv::devframework::RegisteredApplication().productTitle, this);
    about.DoModal();
    return true;
}

void OverviewPage::Synchronize() {
    // The result can be dropped because SynchronizeOrClose reports an early failure and closes the
    // program itself.
    kv::appkit::RunStartupReads(this, [this] { m_model->SynchronizeOrClose(); });
}

void OverviewPage::OnTimer(int /*id*/) {
    try {
        m_model->OnRefreshTick();
    } catch (const std::exception& error) {
        // The poll's failures are counted from its block. A thrown one goes to the log, not to
        // a box that every tick would raise again, and polling goes on.
        kv::devframework::FrameworkLog(kLogError, "Overview refresh: %s", error.what());
        // The exception may have left the tick before the model armed timer 1 again. Without this
        // call one failed poll could end the refresh for good.
        StartRefreshTimer();
    }
}

void OverviewPage::BuildContextMenu(QMenu& menu) {
    BuildOverviewToolsMenu(menu, false, [this](int id) { OnCommand(id); });
}

void OverviewPage::RunCommand(int id) {
    // The mode routines see the id first, so an id used by both sets would never reach the switch
    // below. Ids known to neither are ignored.
    if (m_modes->RunCommand(id)) {
        return;
    }
    switch (id) {
        case kCmdReportSetup:
            RunPallasReportSetup(this);
            break;
        case kCmdReport:
            RunPallasReport(this);
            break;
        case kCmdSaveData:
            SaveDeviceData();
            break;
        case kCmdReset:
            RunMaintenanceProcedure(Procedure::MasterReset, this, nullptr);
            break;
        case kCmdAbout:
            kv::devframework::ShowAboutBox();
            break;
        case kCmdDebug: {
            CDebugDlg debug(this);
            debug.DoModal();
            break;
        }
        case kCmdSubDevices: {
            CSubDeviceScanDlg scan(this);
            kv::ui::RunModal(scan);
            break;
        }
        case kCmdRestoreData:
        case kCmdBackupNvm:
            RunDataFileCommand(id, *this, Sheet());
            break;
        default:
            break;
    }
}

void OverviewPage::SaveDeviceData() {
    RunDataFileCommand(kCmdSaveData, *this, Sheet());
}

// Builds the questions that a console line may ask. Cancel gives an empty optional, which differs
// from OK on an empty field: that gives an empty string. The functions keep `parent` as a plain
// pointer, so they must not be used after the widget is gone.
ConsolePrompts ConsoleDialogPrompts(QWidget* parent) {
    ConsolePrompts prompts;
    prompts.text = [parent](const std::string& caption, int /*maxLength*/) {
        CInputValueDlg dialog(parent);
        dialog.m_Prompt = caption;
        dialog.SetTextMode(true);
        return dialog.DoModal() == IDOK ? std::optional<std::string>(dialog.m_Text) : std::nullopt;
    };
    prompts.number = [parent](const std::string& caption) {
        CInputValueDlg dialog(parent);
        dialog.m_Prompt = caption;
        dialog.m_ValueType = CInputValueDlg::kIntegerType;
        return dialog.DoModal() == IDOK ? std::optional<long long>(dialog.m_IntValue)
                                        : std::nullopt;
    };
    prompts.tagData = [parent](std::string& tag, std::string& descriptor, int date[3]) {
        return kv::appkit::EditTagData(parent, tag, descriptor, date);
    };
    return prompts;
}

void OverviewPage::OnSendCmd() {
    const kv::appkit::HartConsoleOptions options =
        PallasConsoleOptions(ConsoleDialogPrompts(this), [this] { RefreshSheetPages(); });
    try {
        const auto text =
            kv::appkit::RunConsoleLine(m_consoleLines->currentText().toStdString(), options);
        // A line that returns no text leaves the previous response on show.
        if (text) {
            m_response->setPlainText(QString::fromStdString(*text));
        }
    } catch (const std::exception& error) {
        // A box is fitting here, unlike in OnTimer, since one click on the send button can raise
        // it only once.
        kv::platform::GetNotifier().MessageBox(
            error.what(), kv::devframework::RegisteredApplication().productTitle, MB_OK);
    }
}

void OverviewPage::OnDestroy() {
    // The refresh is stopped before the burst table is reset, so timer 1 starts no further poll on
    // a page that is being taken down.
    StopRefreshTimer();
    ResetBurstTable(0);
}

void OverviewPage::StopRefreshTimer() {
    KillTimer(kRefreshTimer);
}

void OverviewPage::StartRefreshTimer() {
    SetTimer(kRefreshTimer, std::chrono::milliseconds{kRefreshPeriodMs});
}

void OverviewPage::SetRefreshTimer(bool running) {
    running ? StartRefreshTimer() : StopRefreshTimer();
}

void OverviewPage::ShowDeviceInfo() {
    if (!m_initialised) {
        return;
    }
    const std::string tag = ShowIdentity();
    m_longTag->setText(QString::fromStdString(DeviceText("longTag")));
    const ShellState& g = Shell();
    // OnInitDialog showed the name before the device was read, so it is set again with what the
    // shell holds now.
    m_deviceName->setText(QString::fromStdString(g.deviceName));
    ShowSheetTitle(tag);
}

void OverviewPage::SetLamp(bool lit) {
    // The lamp belongs to the sheet, not to this page. While there is no sheet, or it has no lamp,
    // the call is dropped and not made up for later; the colour setters and the status text follow
    // the same rule.
    if (kv::appkit::SheetHost* sheet = Sheet(); sheet != nullptr && sheet->Lamp() != nullptr) {
        sheet->Lamp()->SetLit(lit);
    }
}

void OverviewPage::SetLampColours(std::uint32_t unlit, std::uint32_t lit) {
    if (kv::appkit::SheetHost* sheet = Sheet(); sheet != nullptr && sheet->Lamp() != nullptr) {
        sheet->Lamp()->SetUnlitColor(Colour(unlit));
        sheet->Lamp()->SetLitColor(Colour(lit));
    }
}

void OverviewPage::SetLampUnlitColour(std::uint32_t unlit) {
    if (kv::appkit::SheetHost* sheet = Sheet(); sheet != nullptr && sheet->Lamp() != nullptr) {
        sheet->Lamp()->SetUnlitColor(Colour(unlit));
    }
}

void OverviewPage::SetStatusText(const std::string& text) {
    if (kv::appkit::SheetHost* sheet = Sheet();
        sheet != nullptr && sheet->StatusText() != nullptr) {
        kv::ui::ShowLabelText(*sheet->StatusText(), QString::fromStdString(text));
    }
}

void OverviewPage::ShowStatusCells(const StatusCell& device, const StatusCell& wireless) {
    m_deviceCell->SetCell(device);
    m_wirelessCell->SetCell(wireless);
}

// The values arrive as finished text. `sv` fills the voltage row, whose label is fixed, and `tv`
// the temperature row; the labels of `pv` and `tv` carry the unit and are therefore renewed with
// the values.
void OverviewPage::ShowLiveValues(const LiveValues& values) {
    kv::ui::ShowEditText(*m_signal, QString::fromStdString(values.signal));
    kv::ui::ShowEditText(*m_pv, QString::fromStdString(values.pv));
    kv::ui::ShowEditText(*m_sv, QString::fromStdString(values.sv));
    kv::ui::ShowEditText(*m_tv, QString::fromStdString(values.tv));
    kv::ui::ShowLabelText(*m_pvLabel, QString::fromStdString(values.pvLabel));
    kv::ui::ShowLabelText(*m_temperatureLabel, QString::fromStdString(values.temperatureLabel));
    kv::ui::ShowPlainText(*m_statusText, QString::fromStdString(values.statusText));
    m_moreStatus->SetLit(values.moreStatus);
}

// Only what a poll measures goes blank. The identity, the unit labels and the two status cells
// keep what they show, so whoever reports the lost line has to change the cells through
// ShowStatusCells.
void OverviewPage::ClearLiveValues() {
    for (QLineEdit* edit : {m_signal, m_pv, m_sv, m_tv}) {
        edit->clear();
    }
    m_statusText->clear();
    m_moreStatus->SetLit(false);
}

}  // namespace kv::pallas
