#pragma once
// The "Time" tab: the adapter's current date and time and its uptime, read-only, over
// TimeModel. It checks nothing, its apply sends nothing, and it never reports a change.
// UI thread only.

#include <QWidget>

#include "configure/ConfigurePanel.h"

class QLineEdit;

namespace kv::pallas {

class CTimePanel final : public QWidget, public ConfigurePanel {
    Q_OBJECT

public:
    explicit CTimePanel(QWidget* parent = nullptr);

    void UpdateFromDevice(bool read) override;
    bool ApplyToDevice() override { return true; }

    QLineEdit* Date() const { return m_date; }
    QLineEdit* Time() const { return m_time; }
    QLineEdit* Uptime() const { return m_uptime; }

private:
    QLineEdit* m_date;
    QLineEdit* m_time;
    QLineEdit* m_uptime;
};

}  // namespace kv::pallas
