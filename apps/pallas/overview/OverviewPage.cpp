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

#include "console/HartConsole.h"
#include "device/CHartDevice.h"
#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "hart/HartLock.h"
#include "helpers/CommandRules.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/MaintenancePage.h"
#include "overview/OverviewMenu.h"
#include "overview/PallasConsole.h"
#include "report/PallasReport.h"
#include "settings/ApplicationRegistry.h"
#include "sheet/MainSheet.h"
#include "sheet/SheetHost.h"
#include "startup/PallasGlobals.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertySheet.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

constexpr int kCellMargin = 4;
constexpr int kBumplessTimer = 3;
constexpr int kBumplessPeriodMs =
    9000;  // the text keeps this far from the cell's left and right edges

QColor Colour(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

std::string DeviceText(const char* name) {
    const CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, false);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

std::uint32_t DeviceNumber(const char* name) {
    const CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, false);
    return variable != nullptr ? static_cast<std::uint32_t>(*variable) : 0;
}

QLineEdit* ReadOut() {
    auto* edit = new QLineEdit();
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

class StatusCellLabel final : public QLabel {
public:
    StatusCellLabel() {
        setFont(QFont(QStringLiteral("Monospace")));
        setMinimumHeight(fontMetrics().height() * 2);
    }
    void SetCell(const StatusCell& cell) {
        m_colour = Colour(cell.colour);
        setText(QString::fromStdString(cell.text));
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
    QColor m_colour = Qt::white;
};

OverviewPage::OverviewPage(std::function<kv::appkit::SheetHost*()> sheet,
                           std::function<void()> readConfiguration)
    : kv::ui::PropertyPage(QStringLiteral("Overview")),
      m_sheet(std::move(sheet)),
      m_readConfiguration(std::move(readConfiguration)),
      m_model(std::make_unique<OverviewModel>(*this)),
      m_tag(ReadOut()),
      m_longTag(ReadOut()),
      m_descriptor(ReadOut()),
      m_message(ReadOut()),
      m_date(ReadOut()),
      m_assembly(ReadOut()),
      m_signal(ReadOut()),
      m_pv(ReadOut()),
      m_sv(ReadOut()),
      m_tv(ReadOut()),
      m_pvLabel(new QLabel(QStringLiteral("PV (mA)"))),
      m_temperatureLabel(new QLabel(QStringLiteral("Electronics Temperature"))),
      m_statusText(new QLabel()),
      m_moreStatus(new QLabel()),
      m_deviceCell(new StatusCellLabel()),
      m_wirelessCell(new StatusCellLabel()),
      m_setupWizard(new QPushButton(QStringLiteral("Setup Wizard"))),
      m_consoleLines(new QComboBox()),
      m_sendCmd(new QPushButton(QStringLiteral("Send Cmd"))),
      m_response(new QPlainTextEdit()) {
    m_consoleLines->setObjectName(QStringLiteral("consoleLines"));
    m_response->setObjectName(QStringLiteral("consoleResponse"));
    m_response->setReadOnly(true);
    for (const std::string& line : PallasConsoleLines()) {
        m_consoleLines->addItem(QString::fromStdString(line));
    }
    connect(m_sendCmd, &QPushButton::clicked, this, [this] { OnSendCmd(); });
    setObjectName(QStringLiteral("overviewPage"));
    m_modes = std::make_unique<OverviewModes>(m_modeDevice, ModeRoutineHooks());
    m_deviceCell->setObjectName(QStringLiteral("deviceStatusCell"));
    m_wirelessCell->setObjectName(QStringLiteral("wirelessStatusCell"));
    auto* identity = new QFormLayout();
    identity->addRow(QStringLiteral("Tag"), m_tag);
    identity->addRow(QStringLiteral("Long Tag"), m_longTag);
    identity->addRow(QStringLiteral("Descriptor"), m_descriptor);
    identity->addRow(QStringLiteral("Message"), m_message);
    identity->addRow(QStringLiteral("Date"), m_date);
    identity->addRow(QStringLiteral("Assembly Number"), m_assembly);
    auto* live = new QFormLayout();
    live->addRow(QStringLiteral("Signal (mA)"), m_signal);
    live->addRow(m_pvLabel, m_pv);
    live->addRow(QStringLiteral("SV"), m_sv);
    live->addRow(m_temperatureLabel, m_tv);
    auto* cells = new QGridLayout();
    cells->addWidget(new QLabel(QStringLiteral("Device Status")), 0, 0);
    cells->addWidget(new QLabel(QStringLiteral("Wireless Status")), 0, 1);
    cells->addWidget(m_deviceCell, 1, 0);
    cells->addWidget(m_wirelessCell, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(identity);
    layout->addLayout(live);
    layout->addLayout(cells);
    layout->addWidget(m_statusText);
    layout->addWidget(m_moreStatus);
    auto* console = new QHBoxLayout();
    console->addWidget(m_consoleLines, 1);
    console->addWidget(m_sendCmd);
    layout->addLayout(console);
    layout->addWidget(m_response);
    layout->addWidget(m_setupWizard, 0, Qt::AlignLeft);
    layout->addStretch();
}

OverviewPage::~OverviewPage() = default;

ModeHooks OverviewPage::ModeRoutineHooks() {
    ModeHooks hooks;
    hooks.offline = [] { return Pallas().offlineMode != 0; };
    // The bumpless transfer refreshes on timer 3; each tick re-arms timer 1 as usual.
    hooks.startBumplessRefresh = [this] {
        StopRefreshTimer();
        SetTimer(kBumplessTimer, std::chrono::milliseconds{kBumplessPeriodMs});
    };
    hooks.startRefresh = [this] { StartRefreshTimer(); };
    hooks.updateTrendUnits = [] {
        if (kv::appkit::CTrendPage* trend = kv::appkit::CurrentTrendPage(); trend != nullptr) {
            trend->UpdateTagAndUnits();
        }
    };
    return hooks;
}

void OverviewPage::OnInitDialog() {
    m_initialised = true;
    QMetaObject::invokeMethod(
        this, [this] { Synchronize(); }, Qt::QueuedConnection);
}

void OverviewPage::Synchronize() {
    // An exception must not leave the queued call: it is told to the user and ends the start.
    std::string failure;
    try {
        m_model->Synchronize();
        return;
    } catch (const CKvDbException& error) {
        failure = error.GetErrorMessage();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    kv::platform::GetNotifier().MessageBox(
        failure, kv::devframework::RegisteredApplication().productTitle, MB_OK | MB_ICONERROR);
}

void OverviewPage::OnSetActive() {
    ShowDeviceInfo();
}

void OverviewPage::OnTimer(int /*id*/) {
    try {
        m_model->OnRefreshTick();
    } catch (const std::exception&) {
        // The poll's failures are counted from its block; a thrown one only re-arms the timer.
        StartRefreshTimer();
    }
}

void OverviewPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildOverviewToolsMenu(menu, false, [this](int id) { OnCommand(id); });
    menu.exec(event->globalPos());
}

void OverviewPage::OnCommand(int id) {
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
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
        case kCmdDetachTrend:
            if (sheet != nullptr) {
                sheet->DetachTrend();
            }
            break;
        case kCmdHelp:
            if (sheet != nullptr) {
                sheet->ShowSheetHelp();
            }
            break;
        case kCmdUpdateConfigured:
            if (sheet != nullptr) {
                sheet->UpdateConfiguredData();
            }
            break;
        case kCmdReset:
            RunMaintenanceProcedure(Procedure::MasterReset, this, nullptr);
            break;
        default:
            // Restore runs the data files' routine, which connects here when it is built.
            break;
    }
}

// The notice before the save; the save itself is the device data files' routine.
void OverviewPage::SaveDeviceData() {
    const bool pallas = Pallas().deviceName != "LANCET";
    const std::string text = pallas ? std::string(kv::rc::ProgramText("sAP1"))
                                    : "Saving LANCET memory to a file will take about 20 Seconds.";
    kv::platform::GetNotifier().MessageBox(
        text, kv::devframework::RegisteredApplication().productTitle, MB_OKCANCEL);
}

namespace {

ConsolePrompts DialogPrompts(QWidget* parent) {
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
        CInputTagDataDlg dialog(parent);
        dialog.m_Tag = tag;
        dialog.m_Descriptor = descriptor;
        dialog.m_Day = static_cast<std::uint8_t>(date[0]);
        dialog.m_Month = static_cast<std::uint8_t>(date[1]);
        dialog.m_Year = static_cast<std::uint8_t>(date[2]);
        if (dialog.DoModal() != IDOK) {
            return false;
        }
        tag = dialog.m_Tag;
        descriptor = dialog.m_Descriptor;
        date[0] = dialog.m_Day;
        date[1] = dialog.m_Month;
        date[2] = dialog.m_Year;
        return true;
    };
    return prompts;
}

bool RefreshesPages(int command) {
    return command == 17 || command == 18 || command == 19;
}

}  // namespace

void OverviewPage::OnSendCmd() {
    const ConsolePrompts prompts = DialogPrompts(this);
    kv::appkit::HartConsoleOptions options;
    options.lock = kv::appkit::g_hartLock;
    options.caption = kv::devframework::RegisteredApplication().productTitle;
    options.requestValues = [&prompts](const kv::appkit::ConsoleLine& line, CmdCtrlBlock& block) {
        return PallasConsoleRequest(line, block, prompts);
    };
    options.send = [](const kv::appkit::ConsoleLine& line, CmdCtrlBlock& block) {
        CHartDevice::GetInstance(true)->SendHartCmd(line.command, &block, line.subCommand);
    };
    options.afterAnswer = [this](const kv::appkit::ConsoleLine& line) {
        kv::devframework::PostProcessCommandData(line.command);
        if (kv::appkit::SheetHost* sheet = m_sheet();
            sheet != nullptr && RefreshesPages(line.command)) {
            sheet->RefreshPages();
        }
    };
    options.formatResponse = [](const kv::appkit::ConsoleLine& line, const CmdCtrlBlock&) {
        return PallasConsoleResponse(line);
    };
    try {
        const auto text =
            kv::appkit::RunConsoleLine(m_consoleLines->currentText().toStdString(), options);
        if (text) {
            m_response->setPlainText(QString::fromStdString(*text));
        }
    } catch (const std::exception& error) {
        kv::platform::GetNotifier().MessageBox(
            error.what(), kv::devframework::RegisteredApplication().productTitle, MB_OK);
    }
}

void OverviewPage::OnDestroy() {
    StopRefreshTimer();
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
    const std::string tag = DeviceText("Tag");
    m_date->setText(QString::fromStdString(DeviceText("Date")));
    m_tag->setText(QString::fromStdString(tag));
    m_longTag->setText(QString::fromStdString(DeviceText("longTag")));
    m_descriptor->setText(QString::fromStdString(DeviceText("Descriptor")));
    m_message->setText(QString::fromStdString(DeviceText("Message")));
    m_assembly->setText(QString::number(DeviceNumber("AssyNumber")));
    const PallasGlobals& g = Pallas();
    std::string title = g.sheetTitle + tag;
    if (g.offlineMode != 0 && g.sheetTitle.find(" - Offline ") == std::string::npos) {
        title = g.sheetTitle + " " + tag + " (Offline)";
    }
    if (GetSheet() != nullptr) {
        GetSheet()->setWindowTitle(QString::fromStdString(title));
    }
}

void OverviewPage::SetLamp(bool lit) {
    if (kv::appkit::SheetHost* sheet = m_sheet(); sheet != nullptr && sheet->Lamp() != nullptr) {
        sheet->Lamp()->SetLit(lit);
    }
}

void OverviewPage::SetLampColours(std::uint32_t unlit, std::uint32_t lit) {
    if (kv::appkit::SheetHost* sheet = m_sheet(); sheet != nullptr && sheet->Lamp() != nullptr) {
        sheet->Lamp()->SetUnlitColor(Colour(unlit));
        sheet->Lamp()->SetLitColor(Colour(lit));
    }
}

void OverviewPage::SetLampUnlitColour(std::uint32_t unlit) {
    if (kv::appkit::SheetHost* sheet = m_sheet(); sheet != nullptr && sheet->Lamp() != nullptr) {
        sheet->Lamp()->SetUnlitColor(Colour(unlit));
    }
}

void OverviewPage::SetStatusText(const std::string& text) {
    if (kv::appkit::SheetHost* sheet = m_sheet();
        sheet != nullptr && sheet->StatusText() != nullptr) {
        sheet->StatusText()->setText(QString::fromStdString(text));
    }
}

void OverviewPage::Pump() {
    kv::appkit::PumpMessages();
}

void OverviewPage::ShowStatusCells(const StatusCell& device, const StatusCell& wireless) {
    m_deviceCell->SetCell(device);
    m_wirelessCell->SetCell(wireless);
}

void OverviewPage::ShowLiveValues(const LiveValues& values) {
    m_signal->setText(QString::fromStdString(values.signal));
    m_pv->setText(QString::fromStdString(values.pv));
    m_sv->setText(QString::fromStdString(values.sv));
    m_tv->setText(QString::fromStdString(values.tv));
    m_pvLabel->setText(QString::fromStdString(values.pvLabel));
    m_temperatureLabel->setText(QString::fromStdString(values.temperatureLabel));
    m_statusText->setText(QString::fromStdString(values.statusText));
    m_moreStatus->setText(values.moreStatus ? QStringLiteral("More status available") : QString());
}

void OverviewPage::AddTrendSamples() {
    if (kv::appkit::CTrendPage* trend = kv::appkit::CurrentTrendPage(); trend != nullptr) {
        trend->AddSamples();
    }
}

void OverviewPage::EnableSetupWizard(bool enable) {
    m_setupWizard->setEnabled(enable);
}

void OverviewPage::ReadConfiguration() {
    if (m_readConfiguration) {
        m_readConfiguration();
    }
}

void OverviewPage::AddRemainingPages() {
    if (kv::appkit::SheetHost* sheet = m_sheet(); sheet != nullptr) {
        sheet->AddRemainingPages();
    }
}

void OverviewPage::EndSheet() {
    if (GetSheet() != nullptr) {
        GetSheet()->EndDialog(0);
    }
}

}  // namespace kv::pallas
