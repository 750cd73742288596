/*
 * Gathers the commands a write sequence could not get accepted and reports them together. Send
 * passes its reply to Check, which adds a failed one to the list; RefusedText and TellRefused read
 * that list after the last command. Nothing here empties it, so each sequence needs an object of
 * its own.
 */
#include "values/GlmxWriteCheck.h"

#include "hart/TableCommand.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

namespace {

constexpr char kRefusedHeading[] = "The GLMX did not take every value written:";
constexpr char kRefusedClosing[] =
    "The GLMX keeps its own values for these commands. Check the line and the device's mode, "
    "then write again.";

}  // namespace

bool GlmxWriteCheck::Send(int command) {
    // Waits for the reply; the outcome is looked at here, not in a box of the server's.
    CmdCtrlBlock block(1, 0);
    // When this call throws, Check is not reached and the command does not enter the list.
    kv::appkit::SendTableCommand(command, block);
    return Check(command, block);
}

bool GlmxWriteCheck::Check(int command, const CmdCtrlBlock& block) {
    if (block.IsResponseOk()) {
        return true;
    }
    // Codes are copied because the block may be gone when the text is built. A command that fails
    // twice is listed twice.
    m_refused.push_back({command, block.m_Status, block.m_RspWord});
    return false;
}

std::vector<int> GlmxWriteCheck::Refused() const {
    std::vector<int> commands;
    for (const Refusal& refusal : m_refused) {
        commands.push_back(refusal.command);
    }
    return commands;
}

std::string GlmxWriteCheck::RefusedText() const {
    if (m_refused.empty()) {
        return {};
    }
    std::string text = kRefusedHeading;
    for (const Refusal& refusal : m_refused) {
        text += kv::hartcmds::StringPrintf(
            "\r\nCommand %d: %s", refusal.command,
            CmdCtrlBlock::GetStatusText(refusal.status, refusal.rspWord, refusal.command));
    }
    return text + "\r\n" + kRefusedClosing;
}

bool GlmxWriteCheck::TellRefused() const {
    if (m_refused.empty()) {
        return true;
    }
    (void)kv::platform::GetNotifier().MessageBox(RefusedText(), kProgramTitle,
                                                 MB_OK | MB_ICONWARNING);
    return false;
}

}  // namespace kv::glmx
