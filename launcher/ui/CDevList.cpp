#include "ui/CDevList.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "core/HartLine.h"
#include "core/LauncherSettings.h"
#include "ui/CMainSheet.h"

using kv::launcher::LineMode;

CDevList::CDevList(kv::launcher::LauncherSettings& settings, CMainSheet* sheet)
    : PropertyPage(QStringLiteral("Connected Devices"), sheet),
      m_settings(settings),
      m_mainSheet(sheet),
      m_state(new QLabel(this)) {
    setObjectName(QStringLiteral("devListPage"));
    m_state->setObjectName(QStringLiteral("lineStateText"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_state);
    layout->addStretch(1);
}

void CDevList::OnSetActive() {
    EnableToolsMenu(true);
    ShowLineState();
}

bool CDevList::OnKillActive() {
    EnableToolsMenu(false);
    return true;
}

void CDevList::EnableToolsMenu(bool enable) {
    // Before the sheet is initialised it has no menu yet; it builds it for its first page.
    if (m_mainSheet->Initialised() && m_mainSheet->ToolsMenu() != nullptr) {
        m_mainSheet->ToolsMenu()->setEnabled(enable);
    }
}

void CDevList::OnReScan() {
    ++m_reScans;
    ShowLineState();
}

void CDevList::ShowLineState() {
    m_state->setText(QString::fromStdString(kv::launcher::LineDescription(m_settings)));
}

void CDevList::UpdateMenuState(QMenu& tools) const {
    for (QAction* action : tools.actions()) {
        const int command = action->data().toInt();
        bool enabled = true;
        if (m_settings.userLevel == 0 &&
            (command == kBurstModeCommand || command == kMuxSetupCommand ||
             command == kMuxResetCommand)) {
            enabled = false;
        }
        if (m_settings.lineMode != LineMode::Multiplexer &&
            (command == kMuxSetupCommand || command == kMuxResetCommand)) {
            enabled = false;
        }
        if (m_settings.lineMode == LineMode::Offline && command == kBurstModeCommand) {
            enabled = false;
        }
        if (command != 0) {
            action->setEnabled(enabled);
        }
    }
}
