#pragma once
// The Monitor page of Orlent JVP II XR without widgets: the start that identifies the positioner
// and finishes the HART link's set-up, the 500 ms poll tick (a no-wait command 3 at most every
// 1500 ms, read on a later tick, and the time-out count), the mode check (249 every fifth tick)
// and the mode display with its editing rules. All traffic goes synchronously through the
// process's HART I/O server on the UI thread; the widgets are behind Jvp2xrMonitorView (tests
// record it). Negative HRESULTs of the server are thrown as KvComError; the page catches them at
// its event boundary.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "hart/LineReturn.h"
#include "hart/NoWaitBlock.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "monitor/MonitorDisplay.h"
#include "positioner/PositionerMonitor.h"
#include "positioner/PositionerMonitorView.h"
#include "setup/RunningProcedure.h"
#include "sheet/Jvp2xrPageHooks.h"

class IKVHartIO;

namespace kv::jvp2xr {

inline constexpr int kMonitorPollTimer = 1;
inline constexpr std::chrono::milliseconds kMonitorPollPeriod{500};
inline constexpr char kConnectFailedText[] = "Could not connect to JVP2XR";

// The running procedure window the mode check cancels when the device falls into a failure
// state in setup mode; the procedure runner fills it.
using kv::appkit::RunningProcedure;

// The Monitor's process-wide values that other pages and the mode commands share. UI thread.
struct MonitorState {
    int pollPeriodMs = static_cast<int>(kMonitorPollPeriod.count());
    bool firstPollPending = true;
    std::uint32_t lastPollTick = 0;
    bool skipNextPoll = false;
    int modeCheckTicks = 0;
    int marginalPower = 0;
    int shownMarginalPower = 0;
    // Guards the mode check against re-entry while a HART exchange pumps messages; the live
    // tuning of the Calibrate page takes it as well.
    bool modeCheckBusy = false;
    float setpointSignal = 0.0F;
    float setpointPercent = 0.0F;
    float pressureSlope = 0.004F;
    float pressureOffset = 0.0F;
    bool wizardActive = false;
    RunningProcedure* runningProcedure = nullptr;
};
MonitorState& Monitor();
void ResetMonitorState();
// The pressure slope and offset of the Monitor's state for a HART pressure unit code (bar, kPa,
// anything else psi).
void SetPressureScaling(std::uint8_t presUnits);

using kv::appkit::MonitorMarker;

struct MonitorIdentity : kv::appkit::MonitorIdentityTexts {
    std::string longTag;
    std::string caption;       // of the main sheet
    MonitorMarker markers[3];  // tight shutoff, high and low position limit
};

class Jvp2xrMonitorView : public virtual kv::appkit::PositionerMonitorView {
public:
    virtual void ShowProductName(const std::string& name) = 0;
    // The Long Tag field, and the Pressure 2 and Supply Pressure fields, by firmware.
    virtual void ApplyFirmwareLayout(bool longTag, bool extraPressures) = 0;
    // The device picture in its frame and the picture window while the start runs.
    virtual void ShowDevicePicture(int bitmapId) = 0;
    virtual void ShowIdentity(const MonitorIdentity& identity) = 0;
    // The poll's read-outs with the setpoint shown (%).
    virtual void ShowReadouts(const MonitorReadouts& readouts, float setpointPercent) = 0;
    virtual void SetUnitLabel(const std::string& label) = 0;
    // The sheet's mode text and lamp, and the slider.
    virtual void ShowMode(const MonitorModeLook& look) = 0;
    virtual void AddRemainingPages() = 0;
    // The owner token of the main window (server message window, close requests).
    virtual std::uintptr_t WindowToken() = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
    virtual void AddTrendSample() = 0;
    virtual Jvp2xrPageSet Pages() = 0;
    // The main sheet's page editing by the device's write protection (setup mode).
    virtual void UpdatePagesForMode() = 0;
    // The main sheet's save questions before the device leaves setup mode and before a device
    // data file is saved: 1 to go on, 0 to stop.
    virtual int SaveChanges() = 0;
    virtual int SaveChangesForDataFile() = 0;
    // The main sheet refreshes every page.
    virtual void RefreshPages() = 0;
};

using kv::appkit::ParkBlock;
using kv::appkit::StatusOf;

class Jvp2xrMonitorModel {
public:
    explicit Jvp2xrMonitorModel(Jvp2xrMonitorView& view);
    ~Jvp2xrMonitorModel();
    Jvp2xrMonitorModel(const Jvp2xrMonitorModel&) = delete;
    Jvp2xrMonitorModel& operator=(const Jvp2xrMonitorModel&) = delete;

    // The start-up; false when it ended early (no connection, not a JVP II XR).
    bool OnInitDialog();
    void OnTimer(int id);
    // 0 only when the mode request found the server busy, else 1.
    int CheckDeviceMode();
    void ShowDeviceMode(int code);
    float ExpectedPosition(float signalMa) const;
    void ShowDeviceIdentity();
    void OnSetActive();
    void StartPollTimer();
    void StopPollTimer();
    void SetWizardRunning(bool running) { m_wizardRunning = running; }

    int DisplayMode() const { return m_displayMode; }
    int TimeoutCount() const { return m_timeouts.Timeouts(); }
    int TimeoutLimit() const { return m_timeouts.Limit(); }
    // The lost-communication look is up and the device has not been found again.
    bool LineLost() const { return m_return.IsLost(); }
    int LastMode() const { return m_lastMode; }
    bool FailsafeShown() const { return m_failsafeShown; }
    const CmdCtrlBlock& PollBlock() const { return *m_pollBlock; }
    // The server's IO thread has not yet ended the exchange of the last poll (the Monitor's one
    // read that does not wait).
    bool ReadsUnderWay() const { return !kv::appkit::ExchangeEnded(*m_pollBlock); }

    // Sends `command` with `block`; throws KvComError for a failed server call.
    static void Send(int command, CmdCtrlBlock& block);
    // Sends with a block that waits and shows errors; its status.
    static int SendWaited(int command);

private:
    bool Connect(IKVHartIO& server);
    void ReadIdentity(IKVHartIO& server);
    void ReadStartData();
    // Tag, long tag, message, date, assembly numbers and options, and the identity shown.
    void ReadIdentityTexts();
    // The first answered mode check after the lost look: connect again, check the identity and
    // read the identity texts and the configuration again; false while that fails (the lost
    // look stays).
    bool TakeReturnedDevice();
    void ShowFirstMode();
    void ShowUnitLabel();
    void CountTimeout(int status);
    void ShowPoll(int status);
    void SendPoll();
    void LeaveSetupPages(bool readDevice);
    void ApplyEditing(const MonitorModeLook& look);

    Jvp2xrMonitorView& m_view;
    // The IO thread finishes a poll request after HartCmd returned, so the block lives on the
    // heap and is parked, not freed, while a request may still write into it.
    std::unique_ptr<CmdCtrlBlock> m_pollBlock;
    CmdCtrlBlock m_modeBlock{1, 1};
    kv::appkit::PollTimeouts m_timeouts;
    kv::appkit::LineReturn m_return;
    int m_displayMode = kDisplaySetup;
    bool m_identityReady = false;
    bool m_wizardRunning = false;
    int m_lastMode = 0;
    int m_shownPresUnits = -1;
    bool m_failsafeShown = false;
    bool m_pollSent = false;
    std::uint8_t m_deviceRevision = 0;  // the hardware revision of the connect's identity
};

}  // namespace kv::jvp2xr
