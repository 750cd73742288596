#include "maintenance/MaintenancePage.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogBase.h"
#include "maintenance/CProcedureStepDlg.h"
#include "maintenance/MaintenanceModel.h"
#include "startup/PallasGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::pallas {

namespace {

struct ProcedureButton {
    int id;
    Procedure procedure;
    const char* text;
    const char* description;
};

constexpr std::array<ProcedureButton, 5> kProcedureButtons{{
    {MaintenancePage::kIdMasterReset, Procedure::MasterReset, "Master Reset",
     "Resets the Adapter"},
    {MaintenancePage::kIdSelfTest, Procedure::SelfTest, "Self Test",
     "Perform a self test on the Adapter"},
    {MaintenancePage::kIdFactoryReset, Procedure::FactoryReset, "Factory Reset",
     "Resets the Adapter back to the factory default configuration "},
    {MaintenancePage::kIdDisconnect, Procedure::Disconnect, "Disconnect device from network",
     "Disconnect a wirelessHART device from this network"},
    {MaintenancePage::kIdAdvertise, Procedure::Advertise, "Advertise to new device",
     "Advertise to new wirelessHART device trying to join this network "},
}};

// The hidden information fields: Tag, Descriptor, Message, Date, Assembly Number.
constexpr std::array<int, 5> kInfoIds{1009, 1010, 1090, 1011, 1107};
constexpr int kProcedureLevel = 2;

QLineEdit* HiddenField(int id) {
    auto* edit = new QLineEdit;
    edit->setObjectName(kv::dialogs::ControlName(id));
    edit->setReadOnly(true);
    edit->hide();
    return edit;
}

}  // namespace

void RunMaintenanceProcedure(Procedure procedure, QWidget* owner, void* userData) {
    CProcedureStepDlg dialog(owner != nullptr ? owner->window() : nullptr);
    dialog.Model().Configure(SetupFor(procedure), userData);
    dialog.DoModal();
}

MaintenancePage::MaintenancePage(QWidget* parent)
    : PropertyPage(QStringLiteral("Maintenance"), parent),
      m_signal(HiddenField(kIdSignal)),
      m_pressureUnits(new QLabel) {
    setObjectName(QStringLiteral("maintenancePage"));
    m_pressureUnits->setObjectName(kv::dialogs::ControlName(kIdPressureUnits));
    m_pressureUnits->hide();
    auto* grid = new QGridLayout;
    int row = 0;
    for (const ProcedureButton& entry : kProcedureButtons) {
        auto* button = new QPushButton(QString::fromUtf8(entry.text));
        button->setObjectName(kv::dialogs::ControlName(entry.id));
        const Procedure procedure = entry.procedure;
        connect(button, &QPushButton::clicked, this, [this, procedure] {
            kv::ui::RunGuarded("Maintenance procedure", [&] { RunProcedure(procedure); });
        });
        grid->addWidget(button, row, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(entry.description).trimmed()), row, 1);
        m_procedures[static_cast<std::size_t>(row)] = button;
        ++row;
    }
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    for (std::size_t i = 0; i < kInfoIds.size(); ++i) {
        m_info[i] = HiddenField(kInfoIds[i]);
        layout->addWidget(m_info[i]);
    }
    layout->addWidget(m_signal);
    layout->addWidget(m_pressureUnits);
    layout->addStretch(1);
}

void MaintenancePage::RunProcedure(Procedure procedure) {
    RunMaintenanceProcedure(procedure, this, SetupFor(procedure).pageAsUserData ? this : nullptr);
}

void MaintenancePage::EnableControls(bool on) {
    m_controlsEnabled = MaintenanceControlsEnabled(on, Pallas().launch.userLevel);
}

void MaintenancePage::RefreshInfoFields() {
    ReadInfoFields();
}

void MaintenancePage::ReadInfoFields() {
    if (!HasWindow()) {
        return;
    }
    ShowInfoFields(m_info);
}

void MaintenancePage::ShowSignal() {
    m_signal->setText(QString::fromStdString(SignalText()));
}

void MaintenancePage::OnInitDialog() {
    if (Pallas().startAbandoned) {
        return;
    }
    RefreshInfoFields();
    EnableControls(m_controlsEnabled);
    // The procedures change the device itself, so they need the user level that the other
    // Maintenance controls need, whatever the write state.
    for (QPushButton* button : m_procedures) {
        button->setEnabled(Pallas().launch.userLevel >= kProcedureLevel);
    }
    ShowSignal();
}

void MaintenancePage::OnSetActive() {
    m_pressureUnits->setText(QString::fromStdString(PressureUnitsText()));
    SetTimer(kMaintenanceTimer, std::chrono::milliseconds{kMaintenanceTimerMs});
}

bool MaintenancePage::OnKillActive() {
    KillTimer(kMaintenanceTimer);
    return true;
}

void MaintenancePage::OnDestroy() {
    KillTimer(kMaintenanceTimer);
}

void MaintenancePage::OnTimer(int id) {
    if (id == kMaintenanceTimer) {
        ShowSignal();
    }
}

void MaintenancePage::BuildToolsMenu(QMenu& tools) {
    FillPageMenu(tools, MaintenanceMenuItems(true, CurrentMaintenanceMenuState(m_controlsEnabled)),
                 [this](int id) { OnCommand(id); });
}

void MaintenancePage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    FillPageMenu(menu, MaintenanceMenuItems(false, CurrentMaintenanceMenuState(m_controlsEnabled)),
                 [this](int id) { OnCommand(id); });
    menu.exec(event->globalPos());
}

void MaintenancePage::OnCommand(int id) {
    kv::ui::RunGuarded("Maintenance command", [this, id] {
        switch (id) {
            case kCmdResetToFactory:
                ResetToFactory();
                break;
            case kCmdMaintenanceUpdateConfigured:
                ForwardToSheet(*this, SheetCommand::UpdateConfiguredData);
                break;
            case kCmdMaintenanceDetachTrend:
                ForwardToSheet(*this, SheetCommand::DetachTrend);
                break;
            case kCmdMaintenanceHelp:
                ForwardToSheet(*this, SheetCommand::Help);
                break;
            default:
                break;
        }
    });
}

}  // namespace kv::pallas
