/*
 * Turns the device's alert states into the row list the page shows, and sends the user's ticks
 * back to the device as clear commands. A cycle runs from ReadCycle through one status read, then
 * alert by alert through UpdateAlertRow, which adds, refreshes or drops a row in m_rows. Requests
 * and replies both pass through named page variables, so an index must be set before its command
 * is sent. The view gets m_rows again at the end of a cycle, a clear or a tick of all rows.
 */
#include "status/AlertsModel.h"

#include <algorithm>
#include <array>
#include <string>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"
#include "startup/PallasStartup.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

constexpr int kReadAlerts = 161;
constexpr int kClearAlert = 157;
// The two bits are tested separately, so a global byte of 0x03 reports both occurred and active.
constexpr std::uint8_t kGlobalOccurred = 0x01;
constexpr std::uint8_t kGlobalActive = 0x02;
constexpr char kSelectFirst[] = "please select at least one Alert before clear Alerts.";
constexpr char kClearQuestion[] = "Do you really want to CLEAR those ALERTS you selected?";

// A variable or canned command of one alert: the name followed by the index in decimal.
std::string Indexed(const char* name, int index) {
    return name + std::to_string(index);
}

std::string DateAndTime(const char* date, const char* time, int alert) {
    return kv::hartcmds::StringPrintf("%s %s", PageText(Indexed(date, alert).c_str()).c_str(),
                                      PageText(Indexed(time, alert).c_str()).c_str());
}

}  // namespace

AlertsModel::AlertsModel(AlertsView& view) : m_view(view) {}

// The timer stops first and is armed again on both ways out, so the next read is timed from the
// end of this one. A failure halfway through the alerts leaves m_rows partly updated, so the whole
// list is dropped, ticks included.
void AlertsModel::ReadCycle() {
    m_view.SetReadTimer(false);
    if (!ReadAlerts()) {
        // The error box said the read failed; a list from before it is not shown as live.
        m_rows.clear();
        m_view.ShowGlobalStatus(false, false);
        m_view.ShowRows(m_rows);
        m_view.EnableSelection(false);
        m_view.SetReadTimer(true);
        return;
    }
    m_view.ShowRows(m_rows);
    m_view.EnableSelection(!m_rows.empty());
    m_view.SetReadTimer(true);
}

bool AlertsModel::ReadAlerts() {
    if (!ReadAlertStatus()) {
        return false;
    }
    // The state bytes are copied before the first detail read, so every row is decided from the
    // same status reply.
    std::array<std::uint8_t, kAlertCount> states{};
    for (int i = 0; i < kAlertCount; ++i) {
        states[static_cast<std::size_t>(i)] = PageByte(Indexed("alert_status", i).c_str());
    }
    SetPageRequest("alert_reserved", 1);
    for (int i = 0; i < kAlertCount; ++i) {
        if (!UpdateAlertRow(i, DecodeAlert(i, states[static_cast<std::size_t>(i)]))) {
            return false;
        }
    }
    return true;
}

bool AlertsModel::ReadAlertStatus() {
    // alert_index0 to alert_index19 each get their own number, so a single command asks for all
    // the states.
    for (int i = 0; i < kAlertCount; ++i) {
        SetPageRequest(Indexed("alert_index", i).c_str(), static_cast<std::uint8_t>(i));
    }
    // A failure is shown in one box and ends the cycle.
    if (!SendShowingFailure([](CmdCtrlBlock& block) {
            CHartDevice::GetInstance(true)->SendHartCmd(kReadAlerts, &block, kNoSubCommand);
        })) {
        return false;
    }
    const std::uint8_t global = PageByte("global_alert_status");
    m_view.ShowGlobalStatus((global & kGlobalOccurred) != 0, (global & kGlobalActive) != 0);
    return true;
}

// New alerts join at the end, so rows stand in order of appearance, not of alert number. A listed
// row keeps its tick because nothing here writes that flag.
bool AlertsModel::UpdateAlertRow(int alert, AlertState state) {
    auto row = std::ranges::find(m_rows, alert, &AlertRow::alert);
    if (!state.active && !state.occurred) {
        if (row != m_rows.end()) {
            m_rows.erase(row);
        }
        return true;
    }
    SetPageRequest("alert_index", static_cast<std::uint8_t>(alert));
    if (!SendShowingFailure([alert](CmdCtrlBlock& block) {
            CHartDevice::GetInstance(true)->SendCannedCmd(
                Indexed("zRead_Alert_Details_", alert).c_str(), &block);
        })) {
        return false;
    }
    // A row is added only after its details were read, so a failed read leaves no blank one.
    // push_back may move the storage, hence the fresh iterator.
    if (row == m_rows.end()) {
        m_rows.push_back({});
        row = std::prev(m_rows.end());
        row->alert = alert;
    }
    row->state = state;
    row->start = DateAndTime("alert_start_date_", "alert_start_time_", alert);
    row->stop = state.occurred && !state.active
                    ? DateAndTime("alert_stop_date_", "alert_stop_time_", alert)
                    : std::string();
    row->name = AlertTable()[static_cast<std::size_t>(alert)].name;
    row->description = AlertDescription(alert, state.active, PageByte("MfgID") == kPallasMfgId);
    row->background = state.active ? kAlertActiveBackground : kAlertBackground;
    return true;
}

void AlertsModel::ClearAlerts() {
    if (!AnyTicked()) {
        ProductMessageBox(kSelectFirst, MB_OK);
        return;
    }
    if (ProductMessageBox(kClearQuestion, MB_ICONQUESTION | MB_YESNO) != IDYES) {
        return;
    }
    // Erasing row r shifts only the rows after it, which were already visited. The test comes
    // before the decrement, so three rows give r = 2, 1, 0 and an empty list skips the loop
    // without the unsigned index wrapping.
    for (std::size_t r = m_rows.size(); r-- > 0;) {
        if (!m_rows[r].ticked) {
            continue;
        }
        SetPageRequest("alert_index", static_cast<std::uint8_t>(m_rows[r].alert));
        const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(kClearAlert, &block, kNoSubCommand);
        // The row goes whatever the outcome; the next cycle lists an alert the device still has.
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(r));
    }
    m_view.ShowRows(m_rows);
}

void AlertsModel::SetTicked(std::size_t row, bool ticked) {
    if (row < m_rows.size()) {
        m_rows[row].ticked = ticked;
    }
}

void AlertsModel::TickAll(bool ticked) {
    for (AlertRow& row : m_rows) {
        row.ticked = ticked;
    }
    m_view.ShowRows(m_rows);
}

bool AlertsModel::AnyTicked() const {
    return std::ranges::any_of(m_rows, &AlertRow::ticked);
}

}  // namespace kv::pallas
