#pragma once
// The "Event Notification" tab: per event number the watched sub-device, the mode, the retry,
// debounce and maximum update times in seconds and the three event-mask check lists, over
// EventModel; "Status" opens the Event Status dialog of the selected event. Switching events
// stores the shown one into its variables first. UI thread only.

#include <array>
#include <functional>

#include <QWidget>

#include "configure/ConfigurePanel.h"
#include "configure/EventModel.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv::pallas {

class CEventNotificationPanel final : public QWidget, public ConfigurePanel {
    Q_OBJECT

public:
    explicit CEventNotificationPanel(std::function<void(bool)> reportChange,
                                     QWidget* parent = nullptr);

    EventModel& Model() { return m_model; }
    void InitPanel() override;
    // Read: the summaries first; refresh: the variables only.
    void UpdateFromDevice(bool read) override;
    bool ApplyToDevice() override;
    bool ApplyAllToDevice() override;

    // The event combo's change: the shown event is stored, event `event` is shown.
    void SelectEvent(int event);
    EventFields Fields() const;
    int CurrentEvent() const { return m_current; }
    QListWidget* List(int list) const { return m_lists.at(static_cast<std::size_t>(list)); }
    QComboBox* SubDevice() const { return m_subDevice; }
    // Opens the Event Status dialog of the selected event.
    void OnStatus();

private:
    void ShowFields(const EventFields& fields);
    void ShowEventZero();
    void Changed();

    EventModel m_model;
    std::function<void(bool)> m_reportChange;
    QComboBox* m_event;
    QComboBox* m_subDevice;
    QComboBox* m_mode;
    std::array<QLineEdit*, 3> m_times{};
    std::array<QListWidget*, 3> m_lists{};
    QPushButton* m_status;
    int m_current = 0;
    bool m_showing = false;
};

}  // namespace kv::pallas
