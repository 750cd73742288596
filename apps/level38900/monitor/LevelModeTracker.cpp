/*
 * Follows the device's mode for a monitor page and keeps three values between cycles: the mode
 * shown, the last stable mode and the count of lost cycles. Check feeds each poll result through
 * JudgePollCycle and, when the cycle allows it, compares "Device Mode" with the shown mode, tells
 * the host of a change and calls Show. Reset sends its commands and then goes through the same
 * Check.
 */
#include "monitor/LevelModeTracker.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "controller/ControllerMonitorModel.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelMonitorModel.h"
#include "monitor/LevelValues.h"
#include "settings/FrameworkLog.h"
#include "sheet/ShellState.h"
#include "ui/WaitCursor.h"

namespace kv::level38900 {

namespace level_mode_tracker {

constexpr int kTrackerNoSub = -1;
constexpr int kTrackerCmdReset = 42;
constexpr int kTrackerCmdReadMode = 249;

}  // namespace level_mode_tracker

// The member bodies live in this source file, so a further Host type needs its own explicit
// instantiation at the end, or its users fail to link.
template <class Host>
LevelModeTracker<Host>::LevelModeTracker(Host& host, int shownMode, std::function<void()> leftSetup)
    : m_host(host), m_leftSetup(std::move(leftSetup)), m_shownMode(shownMode) {}

template <class Host>
void LevelModeTracker<Host>::Show(int mode) {
    if (!m_host.SheetReady()) {
        return;
    }
    const std::optional<LevelModeLook> look = LevelModeLookOf(mode);
    if (!look) {
        return;
    }
    m_host.ShowModeDisplay(LevelModeText(*look), look->lampColour, look->lampOff);
    m_shownMode = mode;
    if (look->stable) {
        m_lastStableMode = mode;
    }
}

// Before the sheet is ready the cycle counts as handled and the lost count stays untouched.
template <class Host>
int LevelModeTracker<Host>::Check(int status, int rspWord) {
    if (!m_host.SheetReady()) {
        return 1;
    }
    const PollJudgement judgement =
        JudgePollCycle(status, rspWord, kv::appkit::Shell().launch.connectionState, m_lostCount);
    m_lostCount = judgement.count;
    if (judgement.declareLost) {
        Show(kModeCommLost);
    }
    if (!judgement.compareMode) {
        return judgement.handled ? 1 : 0;
    }
    const int mode = kv::pallas::DeviceByte("Device Mode");
    if (mode == m_shownMode) {
        return 1;
    }
    const kv::ui::HostWaitCursor cursor(m_host);
    // Set before the host is called, so that ShownMode() already gives the new mode there. It also
    // covers a value Show does not know: 7, say, is recorded once and the next cycle finds no
    // difference.
    m_shownMode = mode;
    if (mode == kLevelModeManual || mode == kLevelModeNormal) {
        // The last stable mode is compared, not the one just shown: setup, failsafe, normal still
        // counts as leaving setup, because failsafe did not replace it.
        if (m_lastStableMode == kLevelModeSetup) {
            m_host.DeviceLeftSetup();
            if (m_leftSetup) {
                m_leftSetup();
            }
        }
        m_lastStableMode = mode;
    } else if (mode == kLevelModeFailsafe) {
        m_host.DeviceInFailsafe();
    }
    Show(mode);
    return 1;
}

// The order matters: the pause gives the device time after 42, and 249 fetches the mode before
// Check compares it. If a command throws, the rest is skipped, `afterCheck` included.
template <class Host>
void LevelModeTracker<Host>::Reset(const char* logName,
                                   const std::function<void(CmdCtrlBlock&)>& afterCheck) {
    using namespace level_mode_tracker;
    if (LevelMessageBox(std::string(kv::rc::ProgramText("sLev1")), MB_OKCANCEL | MB_ICONWARNING) !=
        IDOK) {
        return;
    }
    const kv::ui::HostWaitCursor cursor(m_host);
    CmdCtrlBlock block(true, 1, 0);
    try {
        CHartDevice* device = CHartDevice::GetInstance(false);
        device->SendHartCmd(kTrackerCmdReset, &block, kTrackerNoSub);
        kv::platform::Sleep(static_cast<std::uint32_t>(kResetPause.count()));
        device->SendHartCmd(kTrackerCmdReadMode, &block, kTrackerNoSub);
        Check(block.m_Status, block.m_RspWord);
        if (afterCheck) {
            afterCheck(block);
        }
    } catch (CKvHartException& error) {
        // The block is declared outside the try so that the status of the failed command can still
        // be read here.
        const std::string text =
            CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd);
        kv::devframework::FrameworkLog(kLogError, "%s: %s", logName, text.c_str());
        LevelMessageBox(text, MB_OK | MB_ICONERROR);
        error.SetReported(true);
    }
}

// The two monitor pages' hosts.
template class LevelModeTracker<LevelMonitorHost>;
template class LevelModeTracker<ControllerMonitorHost>;

}  // namespace kv::level38900
