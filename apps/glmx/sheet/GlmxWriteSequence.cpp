#include "sheet/GlmxWriteSequence.h"

#include <cstring>

#include "hart/TableCommand.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

GlmxBoundSnapshot::GlmxBoundSnapshot(std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        const std::uint8_t* bytes = BoundBytes(name);
        const std::size_t width = Glmx().parameters.Width(name);
        m_bytes[std::string(name)] = std::vector<std::uint8_t>(bytes, bytes + width);
    }
}

bool GlmxBoundSnapshot::Holds(std::string_view name) const {
    return m_bytes.find(name) != m_bytes.end();
}

void GlmxBoundSnapshot::Restore(std::string_view name) const {
    const auto it = m_bytes.find(name);
    if (it != m_bytes.end()) {
        std::memcpy(BoundBytes(name), it->second.data(), it->second.size());
    }
}

bool GlmxWriteSequence::Send(int command, const char* name,
                             std::initializer_list<std::string_view> sent) {
    CmdCtrlBlock block(1, 1);
    kv::appkit::SendTableCommand(command, block);
    if (block.IsResponseOk()) {
        return true;
    }
    m_refused.push_back(
        {command, kv::hartcmds::StringPrintf(
                      "%d %s: %s", command, name,
                      CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, command))});
    for (const std::string_view variable : sent) {
        m_before.Restore(variable);
    }
    return false;
}

void GlmxWriteSequence::Pause(std::uint32_t ms) {
    kv::platform::Sleep(ms);
}

bool GlmxWriteSequence::Finish() const {
    if (m_refused.empty()) {
        return true;
    }
    std::string text(kv::rc::ProgramText("sGlmxNotTaken"));
    for (const Refusal& refusal : m_refused) {
        text += "\r\n" + refusal.text;
    }
    (void)kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK | MB_ICONWARNING);
    return false;
}

std::vector<int> GlmxWriteSequence::Refused() const {
    std::vector<int> commands;
    for (const Refusal& refusal : m_refused) {
        commands.push_back(refusal.command);
    }
    return commands;
}

}  // namespace kv::glmx
