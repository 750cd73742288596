#pragma once
// The Alerts page's device work without widgets: the read cycle (command 161 for the twenty
// alert states and the global flags, then one detail read per listed alert under the HART lock;
// a failed read is shown in an error box and empties the list, which is not shown as live), the
// alert list as plain rows that keep their ticks across cycles, and Clear Alerts (command 157
// for each ticked row, last row first). The page implements AlertsView and fills its grid from
// Rows(). UI thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "status/AlertTable.h"

namespace kv::pallas {

// Row colours as 0xRRGGBB: black text on red for an active alert, on white otherwise.
inline constexpr std::uint32_t kAlertActiveBackground = 0xFF0000;
inline constexpr std::uint32_t kAlertBackground = 0xFFFFFF;
inline constexpr std::uint32_t kAlertTextColour = 0x000000;

struct AlertRow {
    int alert = 0;
    bool ticked = false;
    AlertState state;
    std::string start;  // "date time"
    std::string name;
    std::string stop;  // empty unless the alert occurred and is no longer active
    std::string description;
    std::uint32_t background = kAlertBackground;
};

class AlertsView {
public:
    virtual ~AlertsView() = default;
    // The global lamps: an alert occurred, an alert is active.
    virtual void ShowGlobalStatus(bool occurred, bool active) = 0;
    virtual void ShowRows(const std::vector<AlertRow>& rows) = 0;
    // "Re Select" and "Select All" (and, when false, "Clear Alerts" too).
    virtual void EnableSelection(bool enable) = 0;
    // Timer 1 of the read cycle: stopped while a cycle runs, then armed for the next.
    virtual void SetReadTimer(bool running) = 0;
};

class AlertsModel {
public:
    explicit AlertsModel(AlertsView& view);

    void ReadCycle();
    void ClearAlerts();
    void SetTicked(std::size_t row, bool ticked);
    void TickAll(bool ticked);
    bool AnyTicked() const;
    const std::vector<AlertRow>& Rows() const { return m_rows; }

private:
    // Each returns false when a read failed (its box was shown).
    bool ReadAlerts();
    bool ReadAlertStatus();
    bool UpdateAlertRow(int alert, AlertState state);

    AlertsView& m_view;
    std::vector<AlertRow> m_rows;
};

}  // namespace kv::pallas
