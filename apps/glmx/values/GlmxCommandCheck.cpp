#include "values/GlmxCommandCheck.h"

#include "hart/NoWaitBlock.h"
#include "hart/TableCommand.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

namespace {

constexpr char kNotTakenText[] = "The GLMX did not carry out these commands:";

}  // namespace

bool GlmxCommandCheck::Send(int command, CmdCtrlBlock& block) {
    kv::appkit::SendTableCommand(command, block);
    // The block names the command the server ran; a block the server never reached keeps the
    // caller's number.
    if (block.m_Cmd == 0) {
        block.m_Cmd = command;
    }
    return Look(block);
}

bool GlmxCommandCheck::Look(const CmdCtrlBlock& block) {
    if (block.m_Status == kv::appkit::kBlockAnswered && block.IsResponseOk()) {
        return true;
    }
    Fail(block);
    return false;
}

void GlmxCommandCheck::Fail(const CmdCtrlBlock& block) {
    m_failures.push_back({block.m_Cmd, block.m_Status, block.m_RspWord});
}

std::vector<int> GlmxCommandCheck::FailedCommands() const {
    std::vector<int> commands;
    for (const Failure& failure : m_failures) {
        commands.push_back(failure.command);
    }
    return commands;
}

std::string GlmxCommandCheck::FailureText() const {
    if (m_failures.empty()) {
        return {};
    }
    std::string text = kNotTakenText;
    for (const Failure& failure : m_failures) {
        text += kv::hartcmds::StringPrintf(
            "\r\n%d: %s", failure.command,
            CmdCtrlBlock::GetStatusText(failure.status, failure.rspWord, failure.command));
    }
    return text;
}

bool GlmxCommandCheck::Report() const {
    if (m_failures.empty()) {
        return true;
    }
    (void)kv::platform::GetNotifier().MessageBox(FailureText(), kProgramTitle,
                                                 MB_OK | MB_ICONWARNING);
    return false;
}

}  // namespace kv::glmx
