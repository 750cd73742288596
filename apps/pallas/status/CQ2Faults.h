#pragma once
// The Status page: the adapter's status bits on eight tabs of 36 slots (two lamps and a label
// each) and the configuration change counter, over StatusModel. While it is the active page its
// timer 1 reads the device every 9000 ms; ticks that arrive while it is not are ignored.
// UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "status/StatusBits.h"
#include "status/StatusModel.h"
#include "ui/PropertyPage.h"

class QLabel;
class QMenu;
class QTabBar;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::pallas {

inline constexpr int kStatusRefreshTimer = 1;
inline constexpr int kStatusRefreshPeriodMs = 9000;

class CQ2Faults final : public kv::ui::PropertyPage, public StatusView {
    Q_OBJECT

public:
    // `offlineDeviceStatus` as for StatusModel.
    explicit CQ2Faults(std::function<std::uint8_t()> offlineDeviceStatus);
    ~CQ2Faults() override;

    StatusModel& Model() { return *m_model; }
    // The sheet's Tools menu while this page is active: the single item Help.
    void BuildToolsMenu(QMenu& tools);
    // Runs one refresh as a tick of timer 1 would.
    void OnRefreshTimer() { OnTimer(kStatusRefreshTimer); }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Slot {
        kv::ui::IndicatorLamp* lamp;
        kv::ui::IndicatorLamp* secondLamp;
        QLabel* label;
    };

    // StatusView
    void LayoutCurrentTab(bool fullMode) override;
    void ShowChangeCount(int count) override;
    void ShowSlot(Slot& slot, bool shown);

    std::unique_ptr<StatusModel> m_model;
    bool m_inactive = false;
    QTabBar* m_tabs;
    std::array<Slot, kStatusSlots> m_slots{};
    std::array<QLabel*, 6> m_headings{};  // "C" over each column, then "H"
    QLabel* m_counter;
};

}  // namespace kv::pallas
