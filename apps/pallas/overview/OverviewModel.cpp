/*
 * Starts the session with the device and then keeps the page current by polling. Synchronize
 * connects unless offline, checks and records the identity, reads status and configuration, sizes
 * the burst table and only then starts the refresh timer; each later tick reads live values and
 * hands the outcome to ShowConnectionState. The helpers here read the device object's variables by
 * name, so a command has to be sent before its values are shown. m_lastStatus and m_lastRspWord
 * carry the latest outcome to the display, and m_return remembers a lost line until the adapter is
 * accepted again.
 */
#include "overview/OverviewModel.h"

#include <cstdio>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "hart/HartStatusText.h"
#include "helpers/CommandRules.h"
#include "io/CHartIoLinkBase.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "overview/BurstTable.h"
#include "report/UnitCodeTable.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"
#include "startup/PallasCommon.h"
#include "startup/PallasStartup.h"
#include "startup/PallasState.h"
#include "status/PageValues.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

namespace df = kv::devframework;

constexpr char kConnectFailed[] = "Could not connect to JVP2XR";
constexpr char kSyncFailed[] = "Failure during Connect:\n";
constexpr char kSynchronizing[] = "Synchronizing with device";
constexpr char kDisconnected[] = "Disconnected";
constexpr char kJoinNetwork[] = "Join Network";
constexpr char kActiveSearch[] = "Active search";

constexpr int kConnectFailedClose = 101;

constexpr int kJoinSearching = 16;  // below: still searching
constexpr int kJoinJoining = 1024;  // below: still joining

constexpr int kReadLiveValues = 3;
constexpr int kReadWirelessState = 161;
constexpr int kExtendedRead = 31;
constexpr int kRefreshSubCommand = 769;
constexpr int kRefreshSlowEvery = 10;
constexpr int kIdentitySubCommand = 779;
constexpr int kLastReadCommand = 165;

constexpr int kMoreStatusBit = 0x10;
constexpr int kStatusByteMask = 0xFF;
constexpr int kWordMask = 0xFFFF;
constexpr int kRevisionHwFactor = 10000;
constexpr int kRevisionTxFactor = 100;

constexpr int kThresholdSnapOn = 7;
constexpr int kThresholdMux = 5;
constexpr int kThresholdOther = 3;

// The block's outcomes that count as a failing poll: host-side failures other than server busy.
constexpr int kStatusFailed = -1;
constexpr int kStatusServerBusy = -2;

// The identity, status and configuration reads after the identity check, and the lamp after each.
struct SyncRead {
    int command;
    int subCommand;
    bool lampAfter;
};
// The order matters: device information is shown once 16 has been read, and the selectors are set
// just before 174. The lamp flags alternate, so the lamp blinks once for every two reads.
constexpr SyncRead kSyncReads[] = {
    {13, kNoSubCommand, false},  {20, kNoSubCommand, true},
    {12, kNoSubCommand, false},  {16, kNoSubCommand, true},
    {15, kNoSubCommand, false},  {170, kNoSubCommand, true},
    {163, kNoSubCommand, false}, {kExtendedRead, kIdentitySubCommand, true},
    {174, kNoSubCommand, false}, {95, kNoSubCommand, true},
    {150, kNoSubCommand, false}, {kLastReadCommand, kNoSubCommand, true},
};
constexpr int kDeviceInfoAfter = 16;
constexpr int kIoSelectorsBefore = 174;

int OverviewNumber(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    return variable != nullptr ? static_cast<int>(static_cast<std::uint32_t>(*variable)) : 0;
}

std::uint8_t Byte(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    return variable != nullptr ? variable->Value(std::uint8_t{}) : std::uint8_t{0};
}

std::string Fixed2(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    const double value = variable != nullptr ? static_cast<float>(*variable) : 0.0;
    char text[64];
    // 64 bytes hold any finite float: the largest has 39 digits before the point, which makes 43
    // characters with sign, point and decimals.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A unit code the table lacks shows as its number.
std::string UnitName(std::uint8_t code) {
    const char* name = UnitNameOf(code);
    return name != nullptr ? name : std::to_string(code);
}

// Sets 0 and also marks the variable initialised, so that it no longer counts as unset; an absent
// variable is skipped.
void SetSelector(const char* name) {
    CKvHartVariable* variable = DeviceValue(name);
    if (variable != nullptr) {
        variable->SetValue(std::uint8_t{0});
        variable->SetInitialized(true);
    }
}

bool IsServed(int mfgId, int deviceType) {
    return (mfgId == kPallasMfgId || mfgId == kLancetMfgId) &&
           (deviceType == kPallasDeviceType || deviceType == kLancetDeviceType);
}

}  // namespace

// The order of the tests decides. An idle mode wins over any join status, and a status below 16 is
// Searching before the failed bit is looked at. With that bit clear, 16 to 1023 is Joining and
// 1024 or more is Operational; with it set, a status from 16 up is Join Failed.
StatusCell JoinStateCell(int wirelessMode, int joinStatus) {
    if (wirelessMode == kWirelessIdle || wirelessMode == kWirelessIdleToo) {
        return {"Idle", kOverviewAmber};
    }
    if (joinStatus < kJoinSearching) {
        return {"Searching", kOverviewAmber};
    }
    if ((joinStatus & kJoinFailedBit) != 0) {
        return {"Join Failed", kOverviewRed};
    }
    if (joinStatus < kJoinJoining) {
        return {"Joining", kOverviewAmber};
    }
    return {"Operational", kOverviewGreen};
}

// Compares the cell's text, so the word has to stay the same as in JoinStateCell.
bool JoinedNetwork(int wirelessMode, int joinStatus) {
    return JoinStateCell(wirelessMode, joinStatus).text == "Operational";
}

StatusCell DeviceStatusCell(int globalAlertStatus) {
    return globalAlertStatus != 0 ? StatusCell{"Alerts", kOverviewRed}
                                  : StatusCell{"Good", kOverviewGreen};
}

int FailureThreshold(int connectionState) {
    switch (connectionState) {
        case df::ConnAmsSnapOn:
            return kThresholdSnapOn;
        case df::ConnMux:
            return kThresholdMux;
        default:
            return kThresholdOther;
    }
}

OverviewModel::OverviewModel(OverviewView& view)
    : m_view(view), m_threshold(FailureThreshold(Shell().launch.connectionState)) {}

int OverviewModel::Synchronize() {
    ShellState& g = Shell();
    if (g.offlineMode == 0 && !ConnectDevice()) {
        return 1;
    }
    if (!IsServed(Byte("MfgID"), Byte("DeviceType"))) {
        AbandonUnservedStart([this] { m_view.EndSheet(); });
        return 1;
    }
    const DeviceRevisions revisions = TakeDeviceIdentity(m_return);
    // Both served identities use the command map of the program's own device type.
    KvThrowIfFailed(df::ProcessHartIO()->SetDeviceType(kPallasDeviceType, revisions.hw,
                                                       revisions.tx, revisions.sw),
                    "SetDeviceType");
    ReadIdentityAndStatus();
    if (g.offlineMode == 0) {
        ReadBurstMessageCount();
    }
    // The count comes from the read just made, or offline from what the device object holds; with
    // no such variable the table becomes empty.
    ResetBurstTable(Byte("number_of_burst_message_supported"));
    if (g.offlineMode == 0) {
        m_view.ReadConfiguration();
    }
    ShowCells();
    m_view.ShowDeviceInfo();
    if (g.launch.userLevel < 2) {
        m_view.EnableSetupWizard(false);
    }
    // The word is the one left by the last read in ReadIdentityAndStatus; the burst read uses a
    // block of its own and does not touch it.
    const bool moreStatus = (m_lastRspWord & kMoreStatusBit) != 0;
    m_view.SetStatusText(moreStatus ? std::string(kv::rc::ProgramText("sQ2MON4")) : std::string());
    m_view.AddRemainingPages();
    // Last, so that no tick polls before the start is complete.
    m_view.SetRefreshTimer(true);
    return 0;
}

// Returns what synchronize returns, or 1 after a failure has been logged and the close requested.
// An exception already marked as reported gets no second box; one that is neither a CKvDbException
// nor a std::exception passes through.
int SynchronizeOrCloseProgram(const std::function<int()>& synchronize,
                              const std::function<void()>& stopPolling) {
    std::string failure;
    bool reported = false;
    try {
        return synchronize();
    } catch (CKvDbException& error) {
        failure = error.GetErrorMessage();
        reported = error.IsReported();
        error.SetReported(true);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    const std::string text = kSyncFailed + failure;
    df::FrameworkLog(kLogError, "%s", text.c_str());
    if (!reported) {
        kv::platform::GetNotifier().MessageBox(text, df::RegisteredApplication().productTitle,
                                               MB_OK | MB_ICONERROR);
    }
    stopPolling();
    kv::platform::GetNotifier().RequestClose(kConnectFailedClose);
    return 1;
}

// Failures come out in two ways: a call that fails throws, while an error the server reports for
// the connection is returned as a nonzero value for ConnectAccepted to judge.
std::int16_t ConnectServer() {
    IKVHartIO* server = df::ProcessHartIO().Get();
    if (server == nullptr) {
        KvThrowIfFailed(E_POINTER, "Connect");
    }
    KvThrowIfFailed(server->SetPollingAddress(Shell().launch.pollingAddress), "SetPollingAddress");
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(server->Connect(&error, &status), "Connect");
    return error;
}

bool ConnectAccepted(std::int16_t error) {
    if (error == 0) {
        return true;
    }
    ShowPageMessage(kConnectFailed);
    // The sheet then closes the program without a question.
    kv::platform::GetNotifier().RequestClose(kConnectFailedClose);
    return false;
}

void AbandonUnservedStart(const std::function<void()>& endSheet) {
    ShowPageMessage(std::string(kv::rc::ProgramText("sHC401")));
    // Set before the sheet ends, so that code running during its end already finds the flag.
    Shell().startAbandoned = true;
    endSheet();
}

// Gives the line's return check the adapter's identity, only when online and linked, and packs the
// revisions in decimal: hw 2, tx 5 and sw 13 give 20000 + 500 + 13 = 20513.
DeviceRevisions TakeDeviceIdentity(kv::appkit::LineReturn& lineReturn) {
    if (const CHartIoLinkBase* link = CHartDevice::GetInstance(true)->GetIoLink();
        link != nullptr && Shell().offlineMode == 0) {
        lineReturn.SetIdentity({link->m_MfgID, link->m_DeviceType, link->m_DeviceID});
    }
    DeviceRevisions revisions;
    revisions.hw = Byte("HWRev");
    revisions.tx = Byte("TxRev");
    revisions.sw = Byte("SWRev");
    Shell().deviceRevisionCode = static_cast<std::uint16_t>(
        revisions.hw * kRevisionHwFactor + revisions.tx * kRevisionTxFactor + revisions.sw);
    return revisions;
}

int OverviewModel::SynchronizeOrClose() {
    return SynchronizeOrCloseProgram([this] { return Synchronize(); },
                                     [this] { m_view.SetRefreshTimer(false); });
}

bool OverviewModel::ConnectDevice() {
    m_view.SetLamp(true);
    m_view.SetStatusText(kSynchronizing);
    m_view.SetLampColours(kOverviewSyncUnlit, kOverviewYellow);
    // The connect holds up this thread, so the lamp and text are let through to the screen first.
    m_view.Pump();
    const std::int16_t error = ConnectServer();
    m_view.SetLamp(false);
    m_view.Pump();
    if (!ConnectAccepted(error)) {
        return false;
    }
    CHartDevice* device = CHartDevice::GetInstance(true);
    device->SetShowErrors(false);
    {
        const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 1, 1);
        device->SendHartCmd(kReadUniqueId, &block, kNoSubCommand);
        m_view.SetLamp(true);
        m_view.Pump();
    }
    df::PostProcessCommandData(kReadUniqueId);
    return true;
}

// A failed read does not stop the sequence; it only turns the result false, and a later good
// answer cannot turn it back. The response word kept at the end is that of the last read, command
// 165.
bool OverviewModel::ReadIdentityAndStatus() {
    CHartDevice* device = CHartDevice::GetInstance(true);
    const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(false, 0, 0);
    bool answered = true;
    for (const SyncRead& read : kSyncReads) {
        if (read.command == kIoSelectorsBefore) {
            SetSelector("io_card");
            SetSelector("io_channel");
        }
        device->SendHartCmd(read.command, &block, read.subCommand);
        answered = answered && block.m_Status == kStatusAnswered;
        m_view.SetLamp(read.lampAfter);
        m_view.Pump();
        if (read.command == kDeviceInfoAfter) {
            m_view.ShowDeviceInfo();
        }
    }
    m_lastRspWord = block.m_RspWord & kWordMask;
    return answered;
}

// Each false leaves the line lost, so the next answered tick tries again. Back comes last for that
// reason: the line is not taken as restored until the identity reads have been answered.
bool OverviewModel::TakeReturnedDevice() {
    const KvComPtr<IKVHartIO> server = df::ProcessHartIO();
    if (!server) {
        return false;
    }
    {
        // This scope ends the lock before ReadIdentityAndStatus takes it itself.
        const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        if (!m_return.CheckReturn(*server)) {
            return false;
        }
    }
    // The adapter may have restarted with other values: its identity, status and configuration
    // are read again before anything of it shows. The tick's own answer stays the one shown.
    const int tickRspWord = m_lastRspWord;
    const bool read = ReadIdentityAndStatus();
    m_lastRspWord = tickRspWord;
    if (!read) {
        return false;
    }
    m_view.ReadConfiguration();
    m_view.ShowDeviceInfo();
    m_return.Back();
    return true;
}

// Selects burst message 0, whose answer also carries the number of messages supported; Synchronize
// sizes the table from it.
void OverviewModel::ReadBurstMessageCount() {
    constexpr int kReadBurstConfiguration = 105;
    SetSelector("burst_message_number");
    const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(false, 0, 0);
    CHartDevice::GetInstance(true)->SendHartCmd(kReadBurstConfiguration, &block, kNoSubCommand);
    m_view.Pump();
}

void OverviewModel::ShowCells() {
    m_view.ShowStatusCells(DeviceStatusCell(OverviewNumber("global_alert_status")),
                           JoinStateCell(Byte("wireless_mode"), OverviewNumber("join_status")));
}

LiveValues OverviewModel::ReadLiveValues() const {
    LiveValues values;
    values.signal = Fixed2("Signal");
    values.pv = Fixed2("PV");
    values.sv = Fixed2("SV");
    values.tv = Fixed2("TV");
    // Without a unit name PV falls back to mA, while the temperature label shows the bare code.
    const char* pvUnit = UnitNameOf(Byte("pv_Units"));
    values.pvLabel = pvUnit != nullptr ? std::string("PV (") + pvUnit + ")" : "PV (mA)";
    values.temperatureLabel = "Electronics Temperature (" + UnitName(Byte("TV Units")) + ")";
    // Status text is given only for an answered poll with a nonzero word; otherwise both status
    // fields keep their initial values.
    if (m_lastStatus == kStatusAnswered && (m_lastRspWord & kWordMask) != 0) {
        values.statusText = kv::appkit::HartStatusText(m_lastRspWord);
        values.moreStatus = (m_lastRspWord & kMoreStatusBit) != 0;
    }
    return values;
}

void OverviewModel::OnRefreshTick() {
    // The timer is off while the tick runs, so ticks cannot overlap if messages are handled during
    // an exchange.
    m_view.SetRefreshTimer(false);
    CHartDevice* device = CHartDevice::GetInstance(true);
    CmdCtrlBlock block(false, 0, 0);
    device->SendHartCmd(kReadLiveValues, &block, kNoSubCommand);
    device->SendHartCmd(kReadWirelessState, &block, kNoSubCommand);
    // Sent on the first tick and every tenth after it; the counter runs from 0 to 9 and wraps.
    if (m_refreshTick == 0) {
        device->SendHartCmd(kExtendedRead, &block, kRefreshSubCommand);
    }
    m_refreshTick = (m_refreshTick + 1) % kRefreshSlowEvery;
    m_lastStatus = block.m_Status;
    m_lastRspWord = block.m_RspWord & kWordMask;
    // The tests run left to right, so the return check is made only for a lost line that has
    // answered.
    if (m_return.IsLost() && m_lastStatus == kStatusAnswered && !TakeReturnedDevice()) {
        // Something answered, but not the adapter the program started with, or its reads
        // failed: the line stays lost.
        m_lastStatus = kStatusFailed;
    }
    const int responseCode = (m_lastRspWord >> kResponseCodeShift) & kStatusByteMask;
    // An answer with a nonzero response code leaves the old values on the page but is still passed
    // on below as answered.
    if (m_lastStatus == kStatusAnswered && responseCode == 0) {
        m_view.ShowLiveValues(ReadLiveValues());
        m_view.AddTrendSamples();
        ShowCells();
    }
    ShowConnectionState(m_lastStatus);
    m_view.SetRefreshTimer(true);
}

void OverviewModel::ShowConnectionState(int status) {
    // With a threshold of 3, failures one to three change nothing on the page and the fourth shows
    // Disconnected; further ones repeat the text and lamp but do not clear the values again.
    if (status == kStatusFailed || status < kStatusServerBusy) {
        ++m_failures;
        if (m_failures > m_threshold) {
            if (!m_return.IsLost()) {
                m_return.SetLost();
                m_view.ClearLiveValues();
            }
            m_view.SetStatusText(kDisconnected);
            m_view.SetLampUnlitColour(kOverviewRed);
            m_view.SetLamp(false);
        }
        return;
    }
    const bool joined = JoinedNetwork(Byte("wireless_mode"), OverviewNumber("join_status"));
    m_view.SetStatusText(joined ? kJoinNetwork : kActiveSearch);
    m_view.SetLampUnlitColour(joined ? kOverviewGreen : kOverviewYellow);
    m_view.SetLamp(false);
    // A busy server or a status of 0 proves nothing either way, so the count of failures stands.
    if (status != kStatusServerBusy && status != 0) {
        m_failures = 0;
    }
}

}  // namespace kv::pallas
