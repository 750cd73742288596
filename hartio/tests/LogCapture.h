#pragma once
// Collects every line of the debug output (event log, client logs) for its lifetime.

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kv/platform/DebugOutput.h"

namespace kv::hartio::test {

class LogCapture {
public:
    LogCapture()
        : m_previous(kv::platform::SetDebugSink([this](std::string_view text) {
              std::lock_guard guard(m_mutex);
              m_lines.emplace_back(text);
          })) {}
    ~LogCapture() { kv::platform::SetDebugSink(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard guard(m_mutex);
        return m_lines;
    }
    // True when a line is exactly `line`.
    bool Has(std::string_view line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // True when a line starts with `head`.
    bool HasStart(std::string_view head) const {
        const auto lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [head](const std::string& line) { return line.starts_with(head); });
    }

private:
    kv::platform::DebugSink m_previous;
    mutable std::mutex m_mutex;  // guards m_lines
    std::vector<std::string> m_lines;
};

}  // namespace kv::hartio::test
