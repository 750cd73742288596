/*
 * Sends write commands one by one, gathers their outcomes in one check, and undoes the bound
 * variables of a refused command from the snapshot taken beforehand.
 */
#include "sheet/GlmxWriteSequence.h"

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

GlmxBoundSnapshot::GlmxBoundSnapshot() : BoundSnapshot(Glmx().parameters, {}) {}

GlmxBoundSnapshot::GlmxBoundSnapshot(std::initializer_list<std::string_view> names)
    : BoundSnapshot(Glmx().parameters, names) {}

bool SendPuttingBack(GlmxCommandCheck& check, int command, const GlmxBoundSnapshot& before,
                     std::initializer_list<std::string_view> sent) {
    // Made anew for each call, so nothing from an earlier command's block carries over.
    CmdCtrlBlock block(1, 1);
    if (check.Send(command, block)) {
        return true;
    }
    // Only this command's variables go back; those of commands already taken keep their new
    // values.
    for (const std::string_view variable : sent) {
        before.Restore(variable);
    }
    return false;
}

bool GlmxWriteSequence::Send(int command, std::initializer_list<std::string_view> sent) {
    return SendPuttingBack(m_check, command, m_before, sent);
}

void GlmxWriteSequence::Pause(std::uint32_t ms) {
    kv::platform::Sleep(ms);
}

bool GlmxWriteSequence::Finish() const {
    return m_check.Report();
}

std::vector<int> GlmxWriteSequence::Refused() const {
    return m_check.FailedCommands();
}

}  // namespace kv::glmx
