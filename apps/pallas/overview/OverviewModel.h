#pragma once
// The Overview page's device work without widgets: the synchronisation that brings the device on
// line (connect, identity check, the identity and status reads, the Configure page's read, then
// the sheet's other pages) and the refresh cycle that polls the live values every 3000 ms and
// tells the page, the status row and the trend what it found. The page implements
// OverviewView; tests use a recording view. UI thread only: all HART traffic of the page runs
// here, on the caller's thread.

#include <cstdint>
#include <functional>
#include <string>

#include "hart/LineReturn.h"

namespace kv::pallas {

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kOverviewRed = 0xFF0000;
inline constexpr std::uint32_t kOverviewGreen = 0x00FF00;
inline constexpr std::uint32_t kOverviewYellow = 0xFFFF00;
inline constexpr std::uint32_t kOverviewAmber = 0xC89B57;
// The lamp's unlit colour while synchronising (red component 1): almost black.
inline constexpr std::uint32_t kOverviewSyncUnlit = 0x010000;

inline constexpr int kRefreshTimer = 1;
inline constexpr int kRefreshPeriodMs = 3000;

struct StatusCell {
    std::string text;
    std::uint32_t colour = 0;
    bool operator==(const StatusCell&) const = default;
};

// The wireless status cell from "wireless_mode" and "join_status".
StatusCell JoinStateCell(int wirelessMode, int joinStatus);
// True when the join rule ends in "Operational".
bool JoinedNetwork(int wirelessMode, int joinStatus);
// The device status cell from "global_alert_status".
StatusCell DeviceStatusCell(int globalAlertStatus);
// The failure count above which the status row says "Disconnected", by connection state.
int FailureThreshold(int connectionState);

// The read-outs of a good poll.
struct LiveValues {
    std::string signal, pv, sv, tv;  // "%.2f"
    std::string pvLabel;             // "PV (unit)", "PV (mA)" for an unknown unit
    std::string temperatureLabel;    // "Electronics Temperature (unit)"
    std::string statusText;          // HartStatusText of a nonzero response word, else empty
    bool moreStatus = false;         // the indicator beside the status text
};

class OverviewView {
public:
    virtual ~OverviewView() = default;
    virtual void SetLamp(bool lit) = 0;
    virtual void SetLampColours(std::uint32_t unlit, std::uint32_t lit) = 0;
    virtual void SetLampUnlitColour(std::uint32_t unlit) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Handles pending window events between commands.
    virtual void Pump() = 0;
    virtual void ShowDeviceInfo() = 0;
    virtual void ShowStatusCells(const StatusCell& device, const StatusCell& wireless) = 0;
    virtual void ShowLiveValues(const LiveValues& values) = 0;
    // The line is lost: the read-outs and the status text go blank (nothing stays on show as if
    // it were live).
    virtual void ClearLiveValues() = 0;
    virtual void AddTrendSamples() = 0;
    virtual void EnableSetupWizard(bool enable) = 0;
    // The Configure page's read of the device's configuration.
    virtual void ReadConfiguration() = 0;
    virtual void AddRemainingPages() = 0;
    // The sheet ends; the start-up reads the abandoned flag.
    virtual void EndSheet() = 0;
    virtual void SetRefreshTimer(bool running) = 0;
};

// Runs a page's start for its queued call: a failure that ends it early (a server call refused,
// a request's exception) is logged and told once as "Failure during Connect:", `stopPolling`
// runs, and the program closes as after a failed connect, instead of leaving a sheet that never
// polls. Returns what `synchronize` returns, 1 after such a failure.
int SynchronizeOrCloseProgram(const std::function<int()>& synchronize,
                              const std::function<void()>& stopPolling);

// The start's steps that the programs on this page family take alike.
// Connects the server to the launch's polling address; the connect's error (0: connected). A
// call the server refuses throws.
std::int16_t ConnectServer();
// A refused connect (nonzero `error`) is told in a box and the program closes without a
// question: false then, true for a connect that succeeded.
bool ConnectAccepted(std::int16_t error);
// The device found is not one the program serves: the box says so, the start is marked
// abandoned and `endSheet` ends the sheet.
void AbandonUnservedStart(const std::function<void()>& endSheet);
struct DeviceRevisions {
    std::uint8_t hw = 0;
    std::uint8_t tx = 0;
    std::uint8_t sw = 0;
};
// On line, `lineReturn` keeps the identity of the device the link reached; the shell's revision
// code is set from the device's revisions, which are returned.
DeviceRevisions TakeDeviceIdentity(kv::appkit::LineReturn& lineReturn);

class OverviewModel {
public:
    explicit OverviewModel(OverviewView& view);

    // Brings the device on line; 0 when the page now polls, 1 when the start ended (the
    // connection failed or the device is not one this program serves).
    int Synchronize();
    // Synchronize for the page's queued call: a failure that ends it early (a server call
    // refused, a request's exception) is logged and told once as "Failure during Connect:",
    // and the program closes as after a failed connect, instead of leaving a sheet that never
    // polls. Returns what Synchronize returns, 1 after such a failure.
    int SynchronizeOrClose();
    // One tick of any timer: polls and shows what it found; timer 1 is armed again.
    void OnRefreshTick();

    int FailureCount() const { return m_failures; }
    int Threshold() const { return m_threshold; }
    // "Disconnected" is on show; the first answer after it connects again before values show.
    bool LineLost() const { return m_return.IsLost(); }

private:
    bool ConnectDevice();
    // The identity and status reads; true when every one was answered.
    bool ReadIdentityAndStatus();
    // The first answered tick after "Disconnected": connect again, check that the adapter is
    // the one the start found, and read its identity, status and configuration again; false
    // while that fails (the line stays lost).
    bool TakeReturnedDevice();
    // The count of burst messages the adapter supports, which only its burst configuration read
    // (105) gives: read once for message 0. Unanswered, the count stays what it was.
    void ReadBurstMessageCount();
    void ShowCells();
    LiveValues ReadLiveValues() const;
    void ShowConnectionState(int status);

    OverviewView& m_view;
    int m_threshold;
    int m_failures = 0;
    int m_refreshTick = 0;
    int m_lastStatus = 0;
    int m_lastRspWord = 0;
    kv::appkit::LineReturn m_return;
};

}  // namespace kv::pallas
