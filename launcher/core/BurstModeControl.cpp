/*
 * Finds the burst choice that fits a device and writes a new one to it. Both Preselect and Apply
 * first set the polling address in the bound parameters and on the server, then call MuxCommand(0)
 * and ConnectAndIdentify. Command data travels through m_bound and m_own: a field is set before
 * the command that writes it and read after the command that fetches it. A device error only
 * brings up a message, while a failed server call throws and leaves the remaining steps undone.
 */
#include "core/BurstModeControl.h"

#include <string>

#include "connections/MuxParameters.h"
#include "core/DeviceList.h"
#include "core/DeviceListGuards.h"
#include "core/HartLine.h"
#include "core/LauncherParameters.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"

namespace kv::launcher {
namespace {

using kv::devframework::kDeviceIdMask;
using kv::devframework::kIdentifyCommand;

// Burst command numbers by choice; the Off choice names command 1, as the device keeps one.
constexpr int kBurstCommands[] = {1, 1, 2, 3, 9, 33};
constexpr int kMuxIdentifyCommand = 106;
constexpr int kWriteBurstCommand = 108;
constexpr int kWriteBurstMode = 109;

void Tell(const char* symbol) {
    kv::platform::GetNotifier().MessageBox(std::string(LauncherText(symbol)), "",
                                           MB_OK | MB_ICONWARNING);
}

}  // namespace

int BurstChoiceForMode(int burstMode) {
    // Starts at Cmd1 because the Off entry also holds command 1; starting at 0 would show a device
    // bursting command 1 as Off. Mode 9 gives choice 4, and mode 0 or an unlisted command gives
    // Off.
    for (int choice = static_cast<int>(BurstChoice::Cmd1);
         choice <= static_cast<int>(BurstChoice::Cmd33); ++choice) {
        if (kBurstCommands[choice] == burstMode) {
            return choice;
        }
    }
    return static_cast<int>(BurstChoice::Off);
}

std::optional<int> BurstCommandForChoice(int choice) {
    // Covers kNoBurstChoice (-1) as well as numbers past the table: 5 gives command 33, 6 gives
    // nothing.
    if (choice < 0 || choice >= static_cast<int>(std::size(kBurstCommands))) {
        return std::nullopt;
    }
    return kBurstCommands[choice];
}

BurstModeControl::BurstModeControl(IKVHartIO& server, LauncherSettings& settings,
                                   kv::devframework::MuxParameters& bound, LauncherParameters& own)
    : m_server(server), m_settings(settings), m_bound(bound), m_own(own) {}

void BurstModeControl::ConnectAndIdentify() {
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(m_server.Connect(&error, &status), "Connect");
    // A failed connection and an error reported by the device get the same message, and command 0
    // is sent in both cases.
    if (error != 0 || ConnectResponseCode(status) != 0) {
        Tell(text::kDeviceStatusError);
    }
    CmdCtrlBlock block(1, 1);
    KvThrowIfFailed(m_server.HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
}

BurstPreselection BurstModeControl::Preselect(const RowAddress& address, std::uint32_t deviceId) {
    BurstPreselection pre;
    // On a multiplexer the device is not asked, and the answer keeps its defaults: no choice and
    // revision 6.
    if (m_settings.muxOn) {
        Tell(text::kNoBurstOnMux);
        m_settings.burstSeen = false;
        return pre;
    }
    // Outside modem mode the dialog starts with Off, without any server call.
    if (m_settings.lineMode != LineMode::Modem) {
        m_settings.burstSeen = false;
        pre.choice = static_cast<int>(BurstChoice::Off);
        return pre;
    }
    std::int32_t mode = 0;
    KvThrowIfFailed(m_server.IsBurstMode(&mode), "IsBurstMode");
    if (mode > 0) {
        std::int32_t burstingId = 0;
        KvThrowIfFailed(m_server.GetBurstingDeviceID(&burstingId), "GetBurstingDeviceID");
        // The burst seen on the line may come from another device. Mode 3 from a different id
        // becomes 0 here, so the dialog shows Off for the selected device.
        const bool same = (static_cast<std::uint32_t>(burstingId) & kDeviceIdMask) ==
                          (deviceId & kDeviceIdMask);
        m_settings.burstSeen = same;
        mode = same ? mode : 0;
    }
    m_bound.PollingAddress = static_cast<std::uint8_t>(address.pollingAddress);
    KvThrowIfFailed(m_server.SetPollingAddress(address.pollingAddress), "SetPollingAddress");
    KvThrowIfFailed(m_server.MuxCommand(0), "MuxCommand");
    ConnectAndIdentify();
    // Read only after the identification, since the answer to command 0 carries the command
    // revision.
    pre.commandRevision = m_own.CmdRev;
    pre.choice = BurstChoiceForMode(mode);
    return pre;
}

bool BurstModeControl::Apply(const RowAddress& a, int choice) {
    // The menu greys the item for level 0, but whatever reaches this point must not write.
    if (!UserLevelAllows(kBurstModeCommand, m_settings)) {
        kv::platform::GetNotifier().MessageBox(kLevelRefusedText, "", MB_OK | MB_ICONWARNING);
        return false;
    }
    m_bound.PollingAddress = static_cast<std::uint8_t>(a.pollingAddress);
    KvThrowIfFailed(m_server.SetPollingAddress(a.pollingAddress), "SetPollingAddress");
    // On a multiplexer line commands 0 and 106 go out between MuxCommand(1) and MuxCommand(0). If
    // that connection reports an error they are left out, and the device is still tried below.
    if (m_settings.lineMode == LineMode::Multiplexer) {
        m_bound.SubNode = static_cast<std::uint8_t>(a.subNode);
        m_bound.MuxNode = static_cast<std::uint8_t>(a.node);
        m_bound.Loop = static_cast<std::uint8_t>(a.loop);
        KvThrowIfFailed(m_server.SetMuxAddress(a.node, a.subNode, a.loop), "SetMuxAddress");
        KvThrowIfFailed(m_server.MuxCommand(1), "MuxCommand");
        std::int16_t error = 0;
        std::int16_t status = 0;
        KvThrowIfFailed(m_server.Connect(&error, &status), "Connect");
        if (error == 0) {
            CmdCtrlBlock block(1, 1);
            KvThrowIfFailed(m_server.HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
            KvThrowIfFailed(m_server.HartCmd(kMuxIdentifyCommand, &block), "HartCmd(106)");
        }
    }
    KvThrowIfFailed(m_server.MuxCommand(0), "MuxCommand");
    ConnectAndIdentify();

    const std::optional<int> command = BurstCommandForChoice(choice);
    // By now the device has been connected and identified, but nothing has been written; true
    // means that the user was not refused, not that a setting changed.
    if (!command) {
        return true;
    }
    CmdCtrlBlock block(1, 1);
    // Off sends command 109 alone, so the device's burst command is not rewritten.
    if (choice == static_cast<int>(BurstChoice::Off)) {
        m_own.BurstMode = 0;
    } else {
        // The burst command is written before the mode is switched on, so that the device does not
        // start bursting with its previous command. Choice 4 sends 9 with command 108, then mode 1
        // with command 109.
        m_own.BurstCmd = static_cast<std::uint8_t>(*command);
        m_own.BurstMode = 1;
        KvThrowIfFailed(m_server.HartCmd(kWriteBurstCommand, &block), "HartCmd(108)");
    }
    KvThrowIfFailed(m_server.HartCmd(kWriteBurstMode, &block), "HartCmd(109)");
    return true;
}

}  // namespace kv::launcher
