#pragma once
// The "Event Status" dialog of the event the Event Notification tab shows: which kinds of event
// are pending (three lamps, red when pending), the date and time of the first unacknowledged
// event and the status bits the adapter captured, read-only; "Clear" acknowledges the event
// again. Reads and acknowledges when it is built. UI thread only.

#include <array>

#include <QDialog>

#include "configure/EventModel.h"

class QLineEdit;
class QListWidget;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::pallas {

class CEventStatusDlg final : public QDialog {
    Q_OBJECT

public:
    CEventStatusDlg(EventModel& model, QWidget* parent = nullptr);

    kv::ui::IndicatorLamp* Lamp(int i) const { return m_lamps.at(static_cast<std::size_t>(i)); }
    QListWidget* List(int list) const { return m_lists.at(static_cast<std::size_t>(list)); }
    QLineEdit* Date() const { return m_date; }
    // "Clear": the acknowledge and the summary again, then the dialog closes.
    void OnClear();

private:
    EventModel& m_model;
    std::array<kv::ui::IndicatorLamp*, 3> m_lamps{};
    std::array<QListWidget*, 3> m_lists{};
    QLineEdit* m_date;
    QLineEdit* m_time;
};

}  // namespace kv::pallas
