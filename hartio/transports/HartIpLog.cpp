#include "transports/HartIpLog.h"

#include <cstdio>
#include <memory>

#include "kv/platform/Clock.h"
#include "kv/platform/DebugOutput.h"
#include "server/EventLog.h"

namespace kv::hartio {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void HartIpLog::Write(std::string_view text) const {
    kv::platform::DebugOutput(text);
    if (!m_enabled) {
        return;
    }
    const std::string line = EventLog::FormatLine(kv::platform::GetLocalTime(), text);
    // Opened and closed for every line, so that other clients and processes append too.
    std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(std::string(kFileName).c_str(), "a"));
    if (file) {
        std::fwrite(line.data(), 1, line.size(), file.get());
    }
}

void HartIpLog::WriteDump(std::string_view head, std::span<const std::uint8_t> bytes,
                          std::size_t maskFrom) const {
    Write(FormatDump(head, bytes, maskFrom));
}

std::string HartIpLog::FormatDump(std::string_view head, std::span<const std::uint8_t> bytes,
                                  std::size_t maskFrom) {
    std::string text(head);
    text.reserve(head.size() + 3 * bytes.size() + 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i >= maskFrom) {
            text += " **";
            continue;
        }
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        text += hex;
    }
    text += "\r\n";
    return text;
}

}  // namespace kv::hartio
