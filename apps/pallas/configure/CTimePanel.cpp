/*
 * Shows the date, time and uptime that TimeModel supplies in three read-only edits.
 * UpdateFromDevice is the one path for data: it optionally has the model read the device, then
 * copies what Show returns into the edits.
 */
#include "configure/CTimePanel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "configure/PanelWidgets.h"
#include "configure/TimeModel.h"

namespace kv::pallas {

CTimePanel::CTimePanel(QWidget* parent)
    : QWidget(parent),
      m_date(PanelEdit(this, "timeCurrentDate", 0, EditKind::Text)),
      m_time(PanelEdit(this, "timeCurrentTime", 0, EditKind::Text)),
      m_uptime(PanelEdit(this, "timeSystemUptime", 0, EditKind::Text)) {
    setObjectName(QStringLiteral("timePanel"));
    for (QLineEdit* edit : {m_date, m_time, m_uptime}) {
        // Read-only and not disabled, so the text can still be selected and copied.
        edit->setReadOnly(true);
    }
    auto* time = new QGroupBox(QStringLiteral("Time"), this);
    auto* timeForm = new QFormLayout(time);
    timeForm->addRow(QStringLiteral("Current Date"), m_date);
    timeForm->addRow(QStringLiteral("Current Time"), m_time);
    auto* uptime = new QGroupBox(QStringLiteral("Uptime"), this);
    auto* uptimeForm = new QFormLayout(uptime);
    uptimeForm->addRow(QStringLiteral("System Uptime (s)"), m_uptime);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(time);
    layout->addWidget(uptime);
    layout->addStretch();
}

void CTimePanel::UpdateFromDevice(bool read) {
    // With read false, as on a page refresh, the read is skipped and only the display is renewed.
    // When it does run, it must come before Show, or the edits would get the earlier values.
    if (read) {
        TimeModel::ReadFromDevice();
    }
    const TimeEntries e = TimeModel::Show();
    m_date->setText(PanelText(e.date));
    m_time->setText(PanelText(e.time));
    m_uptime->setText(PanelText(e.uptime));
}

}  // namespace kv::pallas
