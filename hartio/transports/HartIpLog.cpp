#include "transports/HartIpLog.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "kv/platform/Clock.h"
#include "kv/platform/DebugOutput.h"
#include "server/EventLog.h"
#include "server/FrameDump.h"

namespace kv::hartio {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct HartIpFileCloser {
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
    std::unique_ptr<std::FILE, HartIpFileCloser> file(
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
    const std::size_t shown = std::min(maskFrom, bytes.size());
    std::string text = FormatFrameDump(head, bytes.first(shown), false);
    // Each hidden byte keeps its place in the dump, in front of the line end.
    std::string hidden;
    for (std::size_t i = shown; i < bytes.size(); ++i) {
        hidden += " **";
    }
    text.insert(text.size() - kLineEnd.size(), hidden);
    return text;
}

}  // namespace kv::hartio
