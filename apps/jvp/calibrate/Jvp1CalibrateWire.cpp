/*
 * Sends HART commands through the shared table sender, a fresh block for each call, and supplies
 * the pause and the warning text that callers combine with the result.
 */
#include "calibrate/Jvp1CalibrateWire.h"

#include "hart/TableCommand.h"
#include "hart/WaitWithMessages.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

bool calwire::SendTaken(int command) {
    CmdCtrlBlock block(1, 1);
    kv::appkit::SendTableCommand(command, block);
    return block.IsResponseOk();
}

void calwire::Wait(std::chrono::milliseconds time) {
    kv::appkit::WaitWithMessages(static_cast<int>(time.count()));
}

std::string calwire::NotTakenText(int command, const char* consequence) {
    // The wording adds the semicolon and the full stop, so `consequence` is a bare clause.
    return "The JVP did not take command " + std::to_string(command) + "; " + consequence + ".";
}

void calwire::TellNotTaken(const std::string& text) {
    (void)kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK | MB_ICONWARNING);
}

}  // namespace kv::jvp
