/*
 * Sends commands and collects those that failed. Send hands the outcome to Look, which passes a
 * failure on to Fail; a caller may also enter at Look or Fail with its own block. FailedCommands,
 * FailureText and Report all read that one list, and nothing here empties it, so an object serves
 * a single sequence.
 */
#include "hart/CommandCheck.h"

#include <utility>

#include "hart/NoWaitBlock.h"
#include "hart/TableCommand.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {

CommandCheck::CommandCheck(std::string notTakenText, std::string title)
    : m_notTakenText(std::move(notTakenText)), m_title(std::move(title)) {}

bool CommandCheck::Send(int command, CmdCtrlBlock& block) {
    SendTableCommand(command, block);
    // The block names the command the server ran; a block the server never reached keeps the
    // caller's number.
    if (block.m_Cmd == 0) {
        block.m_Cmd = command;
    }
    return Look(block);
}

bool CommandCheck::Look(const CmdCtrlBlock& block) {
    // Both tests are needed: a block may be answered and still carry a response code that refuses
    // the command.
    if (block.m_Status == kBlockAnswered && block.IsResponseOk()) {
        return true;
    }
    Fail(block);
    return false;
}

void CommandCheck::Fail(const CmdCtrlBlock& block) {
    // Only the numbers are copied, so the caller may reuse the block.
    m_failures.push_back({block.m_Cmd, block.m_Status, block.m_RspWord});
}

std::vector<int> CommandCheck::FailedCommands() const {
    std::vector<int> commands;
    for (const Failure& failure : m_failures) {
        commands.push_back(failure.command);
    }
    return commands;
}

std::string CommandCheck::FailureText() const {
    if (m_failures.empty()) {
        return {};
    }
    std::string text = m_notTakenText;
    for (const Failure& failure : m_failures) {
        text += kv::hartcmds::StringPrintf(
            "\r\n%d: %s", failure.command,
            CmdCtrlBlock::GetStatusText(failure.status, failure.rspWord, failure.command));
    }
    return text;
}

bool CommandCheck::Report() const {
    if (m_failures.empty()) {
        return true;
    }
    (void)kv::platform::GetNotifier().MessageBox(FailureText(), m_title, MB_OK | MB_ICONWARNING);
    return false;
}

}  // namespace kv::appkit
