#include "ui/CDevList.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "core/LauncherSettings.h"
#include "core/MuxTypeNames.h"
#include "ui/CMainSheet.h"

using kv::launcher::LineMode;

CDevList::CDevList(kv::launcher::LauncherSettings& settings, CMainSheet* sheet)
    : PropertyPage(QStringLiteral("Connected Devices"), sheet),
      m_settings(settings),
      m_state(new QLabel(this)) {
    setObjectName(QStringLiteral("devListPage"));
    m_state->setObjectName(QStringLiteral("lineStateText"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_state);
    layout->addStretch(1);
}

void CDevList::OnSetActive() {
    ShowLineState();
}

void CDevList::OnReScan() {
    ++m_reScans;
    ShowLineState();
}

void CDevList::ShowLineState() {
    QString line;
    if (m_settings.hartServerMode) {
        line = tr("Devices are reached through the HART server.");
    } else if (m_settings.lineMode == LineMode::Offline) {
        line = tr("Working offline.");
    } else if (m_settings.lineMode == LineMode::Multiplexer) {
        line = tr("Multiplexer %1 on COM%2.")
                   .arg(QString::fromLatin1(kv::launcher::MuxTypeName(m_settings.muxType)))
                   .arg(m_settings.comPort);
    } else {
        line = tr("HART modem on COM%1.").arg(m_settings.comPort);
    }
    m_state->setText(line);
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
