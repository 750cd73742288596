#pragma once
// The Status page of Orlent JVp4000: the positioner's 48 fault bits, current and history, as
// pairs of lamps with the fault names on seven tabs, and the Clear Current / Clear All buttons.
// Its command worker reads command 136 every 3000 ms on the worker's own thread while the page
// is active: paused when the page is left, restarted when it is shown again, stopped for good
// when the page goes. After each pass the page copies the status bytes on the UI thread and
// lights the lamps. Widgets on the UI thread only.

#include <array>
#include <cstdint>

#include "faults/FaultsModel.h"
#include "status/FaultLampRows.h"
#include "ui/PropertyPage.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QLabel;
class QPushButton;
class QTabBar;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::jvp4000 {

inline constexpr std::uint32_t kFaultPollPeriodMs = 3000;

class CQ2Faults final : public kv::ui::PropertyPage, public CHartCmdWorkerUi<CQ2Faults> {
    Q_OBJECT

public:
    explicit CQ2Faults(QWidget* parent = nullptr);
    ~CQ2Faults() override;

    // The worker's notice after a poll pass (WM_USER+5): the lamps only.
    void OnHartCmdDone(std::uintptr_t wParam, std::intptr_t lParam) override;
    // Copies the status bytes and shows the current tab; `showRows` also lays out which rows,
    // names and headers show.
    void ReadStatus(bool showRows);
    // Clear Current Faults (all false) and Clear All Faults (all true); no question is asked.
    void ClearFaults(bool all);

    const FaultsModel& Model() const { return m_model; }
    QTabBar* Tabs() const { return m_tabs; }

protected:
    // The lamps in their colours, the rows hidden, the tabs filled and the poll prepared.
    void OnInitDialog() override;
    // The page's help menu.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The poll runs while the page is shown, pauses while it is not and stops with it.
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;

private:
    void StopPoll();
    void ShowTab(int tab, bool showRows);
    void ShowHeaders(const FaultTabLayout& layout);

    FaultsModel m_model;
    QTabBar* m_tabs;
    std::array<kv::appkit::FaultLampRow, kFaultRows> m_rows{};
    std::array<QLabel*, 6> m_headers{};  // "C" over each column, then "H"
};

}  // namespace kv::jvp4000
