#pragma once
// The Monitor page of Orlent JVP without widgets: the start that connects, checks the identity,
// selects the server's tables for the device, reads the configuration and lets the sheet add its
// pages; the 250 ms poll tick (the no-wait reads of 3, and 141 with the controller on, at least
// 750 ms apart, their outcome read on a later tick), the mode watch (249 every fifth tick) with
// its failure count, the display of the live values and the mode display with its editing rules.
// Every exchange runs on the UI thread through the process's HART I/O server; the widgets and the
// sheet are behind Jvp1MonitorView (tests record it). A failed server call is thrown as
// KvComError; the page catches it at its event boundary.

#include <chrono>
#include <cstdint>
#include <string>

#include "hart/LineReturn.h"
#include "hart/NoWaitBlock.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "positioner/PositionerMonitor.h"
#include "positioner/PositionerMonitorView.h"
#include "sheet/Jvp1PageHooks.h"

class IKVHartIO;

namespace kv::jvp {

class Jvp1SheetRoutines;
struct Jvp1ModeLook;

inline constexpr char kConnectFailedText[] = "Could not connect to JVP";
inline constexpr char kProductWord[] = "JVP";

// WM_COMMAND ids of the mode commands the Monitor posts itself at start.
inline constexpr int kIdSetNormalMode = 32771;
inline constexpr int kIdSetManualMode = 32772;
inline constexpr int kIdSetDiagnosticMode = 32774;
inline constexpr int kIdSetConfigureMode = 32784;
inline constexpr int kIdSetCalibrateMode = 32829;

using Jvp1Identity = kv::appkit::MonitorIdentityTexts;

struct Jvp1Marker {
    bool visible = false;
    float value = 0.0F;
    std::uint32_t colour = 0;
    friend bool operator==(const Jvp1Marker&, const Jvp1Marker&) = default;
};

struct Jvp1Readouts {
    std::string position, signalPercent, signalMa, setpoint, pressure;
    // The scale: the position and the two setpoints.
    float pos = 0.0F;
    float manualPos = 0.0F;
    float signalSetpoint = 0.0F;
};

class Jvp1MonitorView : public virtual kv::appkit::PositionerMonitorView {
public:
    // The reading-data window while the start runs.
    virtual void ShowDevicePicture() = 0;
    virtual void ShowIdentity(const Jvp1Identity& identity) = 0;
    virtual void ShowMarkers(const Jvp1Marker (&markers)[3]) = 0;
    virtual void ShowReadouts(const Jvp1Readouts& readouts) = 0;
    virtual void SetUnitLabel(const std::string& label) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // The sheet's mode text and lamp.
    virtual void ShowModeLook(const std::string& text, std::uint32_t colour) = 0;
    virtual void SetScaleDrag(bool on) = 0;
    // Asks the main window to close (a device that does not answer).
    virtual void CloseSheet() = 0;
    // Posts a WM_COMMAND id to the page: it runs after the current handler has returned.
    virtual void PostCommand(int id) = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
    virtual Jvp1PageSet Pages() = 0;
    // The sheet's routines once the sheet exists (null before).
    virtual Jvp1SheetRoutines* Routines() = 0;
    virtual void ActivateMonitor() = 0;
};

class Jvp1MonitorModel {
public:
    explicit Jvp1MonitorModel(Jvp1MonitorView& view);

    // The start-up; false when it ended early (no answer, not a JVP, start given up).
    bool OnInitDialog();
    void OnTimer(int id);
    // 0 when the server was busy (status -2), else 1.
    int PollMode();
    void ShowMode(int mode);
    void ShowIdentity();
    void OnSetActive();
    void RestartPollTimer();
    void StopPollTimer();
    // Keeps the mode watch from switching pages (the Setup Wizard's procedures change modes).
    void SuspendModeFollow(bool suspend) { m_followSuspended = suspend; }

    int DisplayedMode() const { return m_displayedMode; }
    int LastMode() const { return m_lastMode; }
    int FailureCount() const { return m_failures; }
    int FailureLimit() const { return m_failureLimit; }
    // The clock tick (kv::platform::GetTickCount) at which the last live read was sent; 0
    // before the first.
    std::uint32_t LastReadTick() const { return m_lastReadTick; }
    // The last live read's exchange has not ended yet. The poll never waits for it; a test that
    // counts the poll's requests does, since a read still under way at the next read's tick
    // makes the server refuse that one (busy), which holds back the mode watch.
    bool LiveReadUnderWay() { return m_readBlock.UnderWay(); }

    // Sends `command` with `block`; throws KvComError for a failed server call.
    static void Send(int command, CmdCtrlBlock& block);

private:
    bool Connect(IKVHartIO& server);
    void ReadStartData();
    void ReadAllConfiguration();
    void ShowFirstMode();
    void ShowUnitLabel();
    void ApplyEditing(const Jvp1ModeLook& look);
    void PollPhase(std::uint32_t now);
    void ShowLiveValues();
    void CountModeFailure(std::int32_t status);
    // The first answered mode read after no communication: connect again, check the identity and
    // read the configuration again; false while that fails (no communication stays shown).
    bool TakeReturnedDevice();
    void FollowMode(int mode);

    Jvp1MonitorView& m_view;
    bool m_initialised = false;
    int m_displayedMode = 0;
    int m_lastMode = 0;
    int m_failureLimit = 3;
    int m_shownPresUnits = -1;
    bool m_followSuspended = false;
    // The live reads: no wait, no error box; the IO thread finishes them after HartCmd returns.
    kv::appkit::NoWaitBlock m_readBlock{0, 0};
    int m_phase = 0;
    int m_modeTicks = 0;
    bool m_busy = false;
    std::uint32_t m_lastReadTick = 0;
    bool m_firstTick = true;
    // The mode watch: waits, no error box; its last status counts the failures.
    CmdCtrlBlock m_modeBlock{1, 0};
    kv::appkit::LineReturn m_return;
    int m_failures = 0;
};

}  // namespace kv::jvp
