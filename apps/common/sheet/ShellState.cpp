#include "sheet/ShellState.h"

namespace kv::appkit {

namespace {

// The device name the shell starts with, until the start-up names the device.
constexpr char kStartDeviceName[] = "Pallas";

}  // namespace

ShellState::ShellState()
    : deviceName(kStartDeviceName),
      titleBase(TitleBase(kStartDeviceName)),
      parameters(Device202Parameters()),
      muxRecord(MuxRecordOwnParameters()) {}

ShellState& Shell() {
    static ShellState state;
    return state;
}

void ResetShell() {
    ShellState& s = Shell();
    s.launch = {};
    s.prm = {};
    s.settings = {};
    s.offlineMode = 0;
    s.deviceName = kStartDeviceName;
    s.titleBase = TitleBase(kStartDeviceName);
    s.sheetTitle.clear();
    s.startAbandoned = false;
    ClearBoundState(s);
}

}  // namespace kv::appkit
