#include "sheet/GlmxWriteSequence.h"

#include <cstring>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

GlmxBoundSnapshot::GlmxBoundSnapshot(std::initializer_list<std::string_view> names) {
    Take(names);
}

void GlmxBoundSnapshot::Take(std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        const std::uint8_t* bytes = BoundBytes(name);
        const std::size_t width = Glmx().parameters.Width(name);
        m_bytes[std::string(name)] = std::vector<std::uint8_t>(bytes, bytes + width);
    }
}

bool GlmxBoundSnapshot::Holds(std::string_view name) const {
    return m_bytes.find(name) != m_bytes.end();
}

bool GlmxBoundSnapshot::Changed(std::string_view name) const {
    const auto it = m_bytes.find(name);
    return it != m_bytes.end() &&
           std::memcmp(BoundBytes(name), it->second.data(), it->second.size()) != 0;
}

void GlmxBoundSnapshot::Restore(std::string_view name) const {
    const auto it = m_bytes.find(name);
    if (it != m_bytes.end()) {
        std::memcpy(BoundBytes(name), it->second.data(), it->second.size());
    }
}

bool SendPuttingBack(GlmxCommandCheck& check, int command, const GlmxBoundSnapshot& before,
                     std::initializer_list<std::string_view> sent) {
    CmdCtrlBlock block(1, 1);
    if (check.Send(command, block)) {
        return true;
    }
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
