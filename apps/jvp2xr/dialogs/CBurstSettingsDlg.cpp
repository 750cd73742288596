/*
 * Shows the burst mode, command and four variables as drop-down lists and exchanges them with the
 * caller as list indexes. The constructor builds the lists, OnInitDialog loads them from the
 * public members, and OnOK writes the selections back. The members are written nowhere else here,
 * so closing the dialog another way leaves the caller's values as they were.
 */
#include "dialogs/CBurstSettingsDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "kv/platform/Notifier.h"
#include "settings/CKvHelp.h"

namespace kv::jvp2xr {

namespace {

constexpr const char* kModes[] = {"Off", "On"};
constexpr const char* kCommands[] = {"Cmd1: PV", "Cmd2: % range/current",
                                     "Cmd3: Dyn vars/current", "Cmd9: Device vars w/ status",
                                     "Cmd33: Device variables"};
// The position in the list is the value exchanged with the caller: Position is 0 and Setpoint is
// 4. Inserting or reordering entries changes the meaning of indexes already held.
constexpr const char* kVariables[] = {
    "Position", "P1-P2",       "Supply Pressure", "P2",       "Setpoint",
    "Signal",   "DO1",         "DO2",             "DI",       "Temperature",
    "VoltsInput", "Raw Position", "NUMStroks",    "NUMCycles", "PosRetransmit"};

// The list is created without a parent; it comes to belong to the dialog once the form layout is
// placed in the dialog's own layout.
template <std::size_t N>
QComboBox* DropList(const char* const (&items)[N]) {
    auto* list = new QComboBox();
    for (const char* item : items) {
        list->addItem(QString::fromUtf8(item));
    }
    return list;
}

}  // namespace

CBurstSettingsDlg::CBurstSettingsDlg(QWidget* parent, std::function<void(int topic)> showHelp)
    : kv::dialogs::DialogBase(parent, Frame::WithSystemMenu),
      m_mode(Named(DropList(kModes), kIdBurstMode)),
      m_command(Named(DropList(kCommands), kIdBurstCommand)),
      m_showHelp(std::move(showHelp)) {
    setWindowTitle(QStringLiteral("Burst Settings"));
    setObjectName(QStringLiteral("burstSettingsDialog"));
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Burst Mode"), m_mode);
    form->addRow(QStringLiteral("Burst Command"), m_command);
    for (int i = 0; i < kSlots; ++i) {
        // The ids follow on from kIdFirstSlot, so i = 3 gives 1311 under the label Burst Variable
        // 4.
        m_slots[static_cast<std::size_t>(i)] = Named(DropList(kVariables), kIdFirstSlot + i);
        form->addRow(QStringLiteral("Burst Variable %1").arg(i + 1),
                     m_slots[static_cast<std::size_t>(i)]);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* help = new QPushButton(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpButton"));
    connect(help, &QPushButton::clicked, this, [this] {
        if (m_showHelp) {
            m_showHelp(kHelpTopic);
        } else {
            CKvHelp::Instance()->ShowHelp(kHelpTopic);
        }
    });
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// An index of -1, the members' default, leaves a list with nothing selected.
void CBurstSettingsDlg::OnInitDialog() {
    m_mode->setCurrentIndex(m_burstMode);
    m_command->setCurrentIndex(m_burstCommand);
    for (int i = 0; i < kSlots; ++i) {
        m_slots[static_cast<std::size_t>(i)]->setCurrentIndex(m_burstSlot[static_cast<std::size_t>(i)]);
    }
    const bool editable = m_editable != 0;
    m_mode->setEnabled(editable);
    m_command->setEnabled(editable);
    for (QComboBox* slot : m_slots) {
        slot->setEnabled(editable);
    }
}

// A list still without a selection gives -1 back, so the caller can meet that value after IDOK
// too.
void CBurstSettingsDlg::OnOK() {
    m_burstMode = m_mode->currentIndex();
    m_burstCommand = m_command->currentIndex();
    for (int i = 0; i < kSlots; ++i) {
        m_burstSlot[static_cast<std::size_t>(i)] = m_slots[static_cast<std::size_t>(i)]->currentIndex();
    }
    EndDialog(IDOK);
}

}  // namespace kv::jvp2xr
