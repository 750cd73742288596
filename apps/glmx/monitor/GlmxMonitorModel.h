#pragma once
// The Monitor page of Orlent GLMX without widgets: the start that connects, checks that the
// transmitter is a GLMX, selects the server's tables for its revisions, reads the whole
// configuration and lets the sheet add its pages; the 750 ms tick that shows the last poll and
// sends the next command 3 without waiting, or reads the mode (160) every third tick and follows
// a changed mode with the sheet's page sets; the device marked lost after repeated time-outs; the
// mode's text and lamp on the sheet; the mode commands (each confirmed by reading the mode), the
// device reset and the items of the Tools and context menu. The start's and the commands' HART
// commands wait on the UI thread; the poll and mode reads are no-wait requests whose blocks the
// server's IO thread fills later, read on a later tick. The widgets are behind GlmxMonitorView
// (tests record it). Negative HRESULTs of the server are thrown as KvComError. UI thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hart/LineReturn.h"
#include "hart/NoWaitBlock.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "positioner/PositionerMonitor.h"
#include "sheet/GlmxPageHooks.h"
#include "sheet/GlmxTagData.h"

namespace kv::glmx {

inline constexpr int kMonitorPollTimer = 1;
inline constexpr std::chrono::milliseconds kMonitorPollPeriod{750};
// A no-wait read still without an outcome this long after it went out is over for the Monitor:
// a modem's reply comes within a tick, two leave a slow multiplexer or OPC line its reply.
inline constexpr std::chrono::milliseconds kMonitorReadLimit = 2 * kMonitorPollPeriod;
inline constexpr char kConnectFailedText[] = "Could not connect to GLMX";
inline constexpr char kDeviceName[] = "GLMX";
// The device picture in the Monitor and the picture window at start.
inline constexpr int kDevicePictureBitmap = 130;
// The mode shown while the transmitter does not answer; 8 while a procedure runs.
inline constexpr int kProcedureMode = 8;
inline constexpr int kNoCommMode = 100;
// The Monitor's commands: the mode commands (the last three a start in a mode other than
// Operating or Manual posts to itself), Reset, the data files, help, and the sheet's report and
// trend commands of its menu.
inline constexpr int kCmdSetNormalMode = 32771;
inline constexpr int kCmdSetManualMode = 32772;
inline constexpr int kCmdSaveGlmxData = 32773;
inline constexpr int kCmdSetDiagnosticMode = 32774;
inline constexpr int kCmdRestoreGlmxData = 32775;
inline constexpr int kCmdReset = 32778;
inline constexpr int kCmdReport = 32780;
inline constexpr int kCmdMonitorHelp = 32783;
inline constexpr int kCmdSetConfigureMode = 32784;
inline constexpr int kCmdDetachTrend = 32824;
inline constexpr int kCmdSetCalibrateMode = 32829;
inline constexpr int kCmdReportSetup = 32950;
inline constexpr int kMonitorHelpContext = 76;

// What the sheet's mode text and lamp show for a mode.
struct GlmxModeLook {
    std::string text;
    std::uint32_t lampColour = 0;  // COLORREF 0x00BBGGRR
    bool lampOff = false;          // the lamp goes dark (lost transmitter)
    bool setsLastMode = false;     // the mode's page set is in force from now on
    friend bool operator==(const GlmxModeLook&, const GlmxModeLook&) = default;
};
// Nothing for a value that is not a shown mode (3 to 8, 100).
std::optional<GlmxModeLook> GlmxModeLookOf(int mode);

// The Monitor's Tools menu and context menu by the bound Mode: Reset and the data files only in
// Operating and Manual mode, Restore only in Manual mode, Detach Trend while the trend is in the
// sheet.
std::vector<kv::appkit::MonitorMenuItem> GlmxMonitorMenuItems(int mode, bool trendDetached);

struct GlmxMonitorIdentity : GlmxTagData {
    std::string caption;  // of the main sheet
    friend bool operator==(const GlmxMonitorIdentity&, const GlmxMonitorIdentity&) = default;
};

// The level scale: its range and the units shown beside the level.
struct GlmxLevelScale {
    float lower = 0.0f;
    float upper = 0.0f;
    std::string units;  // "(" + unit name + ")"
};

class GlmxMonitorView {
public:
    virtual ~GlmxMonitorView() = default;
    // The picture window over the page while the start reads the device.
    virtual void ShowPictureWindow(bool show) = 0;
    virtual void Pump() = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void ShowDeviceName(const std::string& name) = 0;
    // The owner token of the main window (close requests).
    virtual std::uintptr_t WindowToken() = 0;
    // Ends the main sheet at once with `result` (a device the program does not serve).
    virtual void EndSheet(int result) = 0;
    // The sheet is initialised: the mode display and the mode watch wait for it.
    virtual bool SheetReady() = 0;
    virtual void ShowIdentity(const GlmxMonitorIdentity& identity) = 0;
    virtual void AddPages() = 0;
    virtual void AddControllerPages() = 0;
    // Posts a menu command to the page, handled once the start has returned.
    virtual void PostCommand(int id) = 0;
    virtual void ShowStatus(const std::string& text, bool moreStatus) = 0;
    virtual void SetLevelScale(const GlmxLevelScale& scale) = 0;
    // The poll's level and loop current (mA); the scale's pointer follows the level.
    virtual void ShowReadouts(float level, float signal) = 0;
    // Communication is lost: the level, the loop current and the status text go blank (nothing
    // stays on show as if it were live).
    virtual void ClearReadouts() = 0;
    virtual void ShowDevicePicture(int bitmapId) = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
    // The trend page (the detached one when open) takes a sample.
    virtual void AddTrendSample() = 0;
    // The sheet's mode text and lamp.
    virtual void ShowMode(const GlmxModeLook& look) = 0;
    // The page set of `lastMode` (5, 6 or 7) is left without a question: its pages show the
    // device's values (read first when `readDevice`: the transmitter left the mode by itself)
    // and go read-only.
    virtual void DropModePages(int lastMode, bool readDevice) = 0;
    // The page set of `mode` (5, 6 or 7) is entered.
    virtual void EnterModePages(int mode) = 0;
    // The page set of `mode` (5, 6 or 7) is left with the question about changed pages: 0 when
    // the user cancelled or a value was refused (the mode stays).
    virtual int LeaveModePages(int mode) = 0;
    virtual void RefreshControllerPages() = 0;
    // The sheet's report and trend commands of the Monitor's menu.
    virtual void RunSheetCommand(int id) = 0;
    virtual void ShowHelp(int context) = 0;
};

class GlmxMonitorModel {
public:
    explicit GlmxMonitorModel(GlmxMonitorView& view);
    ~GlmxMonitorModel();
    GlmxMonitorModel(const GlmxMonitorModel&) = delete;
    GlmxMonitorModel& operator=(const GlmxMonitorModel&) = delete;

    // The start-up; false when it ended early (start aborted, no connection, not a GLMX).
    bool OnInitDialog();
    // A tick of the poll timer (its id is not examined).
    void OnTimer();
    // The mode watch: 0 only when the mode read found the server busy or still under way.
    int WatchMode();
    // Shows a device mode on the sheet; nothing before the sheet is initialised.
    void SetDeviceModePages(int mode);
    // The identity fields and the sheet's caption; false before the start has run.
    bool ShowIdentity();
    // After a restore: the identity, the readings, the level units and the level scale from the
    // restored values.
    void ShowRestoredValues();
    // A level chosen on the scale: the loop current is fixed at the current of that level (40).
    void OnLevelScaleChanged(float level);
    void StartPolling();
    void StopPolling();

    // The mode commands; each true when the transmitter is in its mode afterwards. Each waits for
    // its commands on the UI thread and confirms the mode with up to 20 reads of 160.
    bool OnSetManualMode();
    bool OnSetNormalMode();
    bool OnSetConfigureMode();
    bool OnSetCalibrateMode();
    bool OnSetDiagnosticMode();
    // Resets the transmitter after asking, switches the fixed current off and shows its mode.
    void OnReset();
    // The transmitter runs a procedure (mode 8): the page set of the shown mode is dropped.
    void ShowProcedureMode();
    // A command of the Monitor's menu or one it posted to itself; false for one it does not know.
    bool OnCommand(int id);

    int ShownMode() const { return m_shownMode; }
    int LastMode() const { return m_lastMode; }
    int LostDeviceLimit() const { return m_timeouts.Limit(); }
    int TimeoutCount() const { return m_timeouts.Timeouts(); }
    // Communication Lost was shown and the transmitter has not been read again since.
    bool LineLost() const { return m_return.IsLost(); }
    // The statuses of the no-wait poll and mode reads (0 while one is under way).
    std::int32_t PollStatus() { return m_pollBlock.Status(); }
    std::int32_t ModeStatus() { return m_modeBlock.Status(); }
    // The server's IO thread has not yet ended the exchange of the last poll or mode read.
    bool ReadsUnderWay() { return m_pollBlock.UnderWay() || m_modeBlock.UnderWay(); }

private:
    bool Connect();
    void ReadConfiguration();
    // The identity, configuration and controller reads of the start, with `block`; true when
    // every one was answered.
    bool ReadDeviceValues(CmdCtrlBlock& block);
    // The controller option and, when fitted, the controller's reads, each through `send`.
    void ReadControllerOption(const std::function<void(int)>& send);
    // The first answered mode read after Communication Lost: connect again, check that the
    // transmitter is the one the start found, and read its configuration again; false while that
    // fails (Communication Lost stays shown).
    bool TakeReturnedDevice();
    void ShowPoll();
    static void SendNoWait(int command, kv::appkit::NoWaitBlock& block);
    struct PageSetMode;
    bool SetPageSetMode(const PageSetMode& mode);
    bool LeaveShownPageSet();
    // Up to 20 mode reads until `mode` (offline, where the server leaves it, the bound Mode is
    // set first); false after the box `notTaken` when the transmitter never reported it.
    static bool ConfirmMode(int mode, const char* notTaken, CmdCtrlBlock& block);
    void ShowLevelScale(const std::string& units);

    GlmxMonitorView& m_view;
    // The server writes into these after HartCmd returned: a block still pending when the page
    // goes, or when a request that has had a whole tick without an outcome is sent again, is
    // parked, not freed.
    kv::appkit::NoWaitBlock m_pollBlock{0, 0};
    kv::appkit::NoWaitBlock m_modeBlock{0, 0};
    int m_shownMode = 0;
    int m_lastMode = 0;
    bool m_initialised = false;
    bool m_firstTick = true;
    int m_tickCounter = 0;
    bool m_tickBusy = false;
    // Time-outs of the mode read in a row, against the lost-device limit.
    kv::appkit::PollTimeouts m_timeouts;
    kv::appkit::LineReturn m_return;
};

}  // namespace kv::glmx
