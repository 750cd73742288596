#pragma once
// The device mode as a monitor page of Orlent 38900 follows it: the sheet's mode display, the
// mode check of each poll cycle with its lost-communication count, and the Reset command. The
// Monitor and the Controller Monitor share it over their hosts, which give SheetReady,
// SetWaitCursor, ShowModeDisplay, DeviceLeftSetup and DeviceInFailsafe. UI thread only.

#include <functional>

class CmdCtrlBlock;

namespace kv::level38900 {

template <class Host>
class LevelModeTracker {
public:
    // `shownMode`: the mode taken as shown before the first check. `leftSetup` runs when the
    // device has left setup mode by itself, after the host has been told.
    LevelModeTracker(Host& host, int shownMode, std::function<void()> leftSetup = {});

    // The sheet's mode text and lamp for `mode` (nothing before the sheet is ready or for a value
    // that is not a mode); a stable mode becomes the last stable one.
    void Show(int mode);
    // The mode check of a poll cycle that ended with `status` and `rspWord`: lost communication
    // by the cycle count, then "Device Mode" against the shown mode. 1 when handled, 0 when the
    // cycle is to be ignored.
    int Check(int status, int rspWord);
    // Reset: the question, 42, the pause, 249 and the mode check under the wait cursor, then
    // `afterCheck` with the same block. A failed command is logged under `logName` and shown.
    void Reset(const char* logName, const std::function<void(CmdCtrlBlock&)>& afterCheck = {});

    int ShownMode() const { return m_shownMode; }
    void SetShownMode(int mode) { m_shownMode = mode; }
    int LastStableMode() const { return m_lastStableMode; }
    void SetLastStableMode(int mode) { m_lastStableMode = mode; }
    int LostCount() const { return m_lostCount; }

private:
    Host& m_host;
    std::function<void()> m_leftSetup;
    int m_shownMode;
    int m_lastStableMode = 0;
    int m_lostCount = 0;
};

}  // namespace kv::level38900
